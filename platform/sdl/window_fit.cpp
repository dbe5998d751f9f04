/*
 * Switches full screen and, on X11 with no window manager, moves and resizes the window directly
 * through Xlib. set_full_screen remembers the windowed place, lets SDL switch, restores that place
 * if nobody else will, and finally calls fit_window_without_manager to bring the real window in
 * line with SDL's figures. Both paths go through x11_of for the display and manager_present for
 * the decision. In builds without X11, the fitting and the restoring drop out and only SDL's own
 * switch remains.
 */
#include "platform/sdl/window_fit.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#endif

namespace nb::sdl {

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)

namespace {

// The few Xlib calls needed, taken from the copy of the library SDL has loaded already: the game
// links no X library of its own, and on Wayland there is nothing to find.
struct Xlib {
  decltype(&XInternAtom) intern_atom = nullptr;
  decltype(&XGetWindowProperty) get_window_property = nullptr;
  decltype(&XFree) free = nullptr;
  decltype(&XGetGeometry) get_geometry = nullptr;
  decltype(&XTranslateCoordinates) translate_coordinates = nullptr;
  decltype(&XMoveResizeWindow) move_resize_window = nullptr;
  decltype(&XFlush) flush = nullptr;
  decltype(&XDefaultRootWindow) default_root_window = nullptr;

  // The lookup runs once and its result is kept even when it failed, so x11_of calls this only
  // after SDL has reported an X11 window.
  static const Xlib* loaded() {
    static const Xlib lib = [] {
      Xlib x;
      // RTLD_NOLOAD gives a handle only if the library is already in the process; it never loads
      // it.
      void* handle = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
      if (!handle) return x;
      auto find = [handle](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
        return fn != nullptr;
      };
      const bool all = find(x.intern_atom, "XInternAtom") &
                       find(x.get_window_property, "XGetWindowProperty") & find(x.free, "XFree") &
                       find(x.get_geometry, "XGetGeometry") &
                       find(x.translate_coordinates, "XTranslateCoordinates") &
                       find(x.move_resize_window, "XMoveResizeWindow") & find(x.flush, "XFlush") &
                       find(x.default_root_window, "XDefaultRootWindow");
      // All or nothing: one missing function empties the table, so testing flush alone below is
      // enough to know that every pointer is set.
      if (!all) x = Xlib{};
      return x;
    }();
    return lib.flush ? &lib : nullptr;
  }
};

// A window manager that follows the desktop conventions names its check window on the root.
bool manager_present(const Xlib& x, Display* display, Window root) {
  // True means the atom is looked up but not created; None shows that no client on this server has
  // ever used the name.
  const Atom check = x.intern_atom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  // Asks for one item of type window. A missing property or one of another type still returns
  // Success, so type and count are checked as well.
  const int status = x.get_window_property(display, root, check, 0, 1, False, XA_WINDOW, &type,
                                           &format, &items, &left, &data);
  const bool present = status == Success && type == XA_WINDOW && items == 1;
  // Xlib allocates the buffer and the caller must release it with XFree, whatever the checks said.
  if (data) x.free(data);
  return present;
}

// The X display and window, when SDL draws on X11 and the library is at hand.
bool x11_of(SDL_Window* window, const Xlib*& x, Display*& display, Window& xwindow) {
  SDL_SysWMinfo info;
  // SDL reads the version from the struct to know its layout, so it must be filled in before the
  // call.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  x = Xlib::loaded();
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return x != nullptr;
}

bool without_manager(SDL_Window* window) {
  const Xlib* x = nullptr;
  Display* display = nullptr;
  Window xwindow = None;
  if (!x11_of(window, x, display, xwindow)) return false;
  return !manager_present(*x, display, x->default_root_window(display));
}

}  // namespace

bool fit_window_without_manager(SDL_Window* window) {
  const Xlib* x = nullptr;
  Display* display = nullptr;
  Window xwindow = None;
  if (!x11_of(window, x, display, xwindow)) return false;
  Window root = None;
  int gx = 0, gy = 0;
  unsigned int width = 0, height = 0, border = 0, depth = 0;
  // Supplies the root window and the real size. The position it gives is relative to the parent
  // window, so the place on the screen is asked for separately below.
  if (!x->get_geometry(display, xwindow, &root, &gx, &gy, &width, &height, &border, &depth))
    return false;
  if (manager_present(*x, display, root)) return false;

  int want_x = 0, want_y = 0, want_w = 0, want_h = 0;
  // What SDL believes: the whole display in full screen, otherwise its own record of the window's
  // place and size.
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0) return false;
    want_x = bounds.x, want_y = bounds.y, want_w = bounds.w, want_h = bounds.h;
  } else {
    SDL_GetWindowPosition(window, &want_x, &want_y);
    SDL_GetWindowSize(window, &want_w, &want_h);
  }
  int at_x = 0, at_y = 0;
  Window child = None;
  // Maps the window's own corner (0, 0) to root coordinates, which can be compared with SDL's
  // screen position.
  x->translate_coordinates(display, xwindow, root, 0, 0, &at_x, &at_y, &child);
  // Already in place: sends no request and reports that nothing changed.
  if (at_x == want_x && at_y == want_y && static_cast<int>(width) == want_w &&
      static_cast<int>(height) == want_h)
    return false;
  x->move_resize_window(display, xwindow, want_x, want_y, static_cast<unsigned>(want_w),
                        static_cast<unsigned>(want_h));
  // Xlib buffers requests; without the flush the move could sit in the buffer until some later
  // call.
  x->flush(display);
  return true;
}

#else

bool fit_window_without_manager(SDL_Window*) {
  return false;
}

static bool without_manager(SDL_Window*) {
  return false;
}

#endif

void set_full_screen(SDL_Window* window, bool full, WindowPlace& windowed) {
  const bool was_full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (full == was_full) return;
  if (full) {
    // Must be read before the switch, while SDL still reports the windowed values.
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    SDL_GetWindowSize(window, &windowed.w, &windowed.h);
  }
  SDL_SetWindowFullscreen(window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // A window manager puts the window back by itself; without one SDL has taken the full-screen
  // size for the window's own.
  if (!full && windowed.w > 0 && without_manager(window)) {
    SDL_SetWindowSize(window, windowed.w, windowed.h);
    SDL_SetWindowPosition(window, windowed.x, windowed.y);
  }
  // Comes last because it copies SDL's figures, which the lines above may just have restored.
  fit_window_without_manager(window);
}

}  // namespace nb::sdl
