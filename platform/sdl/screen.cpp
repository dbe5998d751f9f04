#include "platform/sdl/screen.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace nb::sdl {

namespace {

// A kernel GPU driver shows itself as a render node (or, for one vendor's driver, its own device
// file). Without either, OpenGL can only be a software rasteriser, and loading it costs memory
// and start-up time for nothing.
bool gpu_present(std::string& why_not) {
#if defined(__EMSCRIPTEN__)
  // A browser page draws through WebGL, which the browser maps onto whatever the device has.
  (void)why_not;
  return true;
#elif defined(__linux__)
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
  why_not = "no GPU found (no render node in /dev/dri)";
  return false;
#else
  (void)why_not;
  return true;
#endif
}

// The OpenGL renderer string of the current context, or empty.
std::string gl_renderer_name() {
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get ? get(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// The same window again, without the OpenGL context that the accelerated renderer left on it.
SDL_Window* remade(SDL_Window* window) {
  const std::string title = SDL_GetWindowTitle(window);
  int x = 0, y = 0, w = 0, h = 0, min_w = 0, min_h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  SDL_GetWindowMinimumSize(window, &min_w, &min_h);
  const Uint32 flags =
      SDL_GetWindowFlags(window) & (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                    SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
  SDL_DestroyWindow(window);
  SDL_Window* fresh = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
  if (fresh && min_w > 0 && min_h > 0) SDL_SetWindowMinimumSize(fresh, min_w, min_h);
  return fresh;
}

}  // namespace

bool software_rasteriser(std::string_view gl_renderer) {
  std::string name(gl_renderer);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* soft : {"llvmpipe", "softpipe", "swrast"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

Screen::~Screen() {
  close();
}

void Screen::close() {
  if (m_renderer) SDL_DestroyRenderer(m_renderer);
  m_renderer = nullptr;
  m_surface = nullptr;
  m_on_surface = false;
}

bool Screen::open_surface(std::string& error) {
  // Left to itself SDL may back the surface with an accelerated renderer, the very thing avoided.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  m_surface = SDL_GetWindowSurface(m_window);
  if (m_surface) m_renderer = SDL_CreateSoftwareRenderer(m_surface);
  if (m_renderer) return m_on_surface = true;
  error = SDL_GetError();
  m_surface = nullptr;
  return false;
}

bool Screen::open(SDL_Window*& window, std::string& choice, std::string& error) {
  close();
  m_window = window;
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool asked_software = asked && std::string_view(asked) == "software";
  std::string why;
  if (asked ? !asked_software : gpu_present(why)) {
    SDL_Renderer* gpu =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (gpu) {
      SDL_RendererInfo info{};
      SDL_GetRendererInfo(gpu, &info);
      const std::string name = info.name ? info.name : "unknown";
      const std::string gl = name.rfind("opengl", 0) == 0 ? gl_renderer_name() : "";
      if (asked || !software_rasteriser(gl)) {
        m_renderer = gpu;
        choice = "Drawing with the " + name + " renderer" + (gl.empty() ? "" : " on " + gl) +
                 (asked ? ", as SDL_RENDER_DRIVER asks" : ": a GPU draws");
        return true;
      }
      why = "the accelerated renderer is " + gl + ", a software rasteriser";
      SDL_DestroyRenderer(gpu);
      window = m_window = remade(window);
      if (!window) {
        error = std::string("cannot open the window again: ") + SDL_GetError();
        return false;
      }
    } else {
      why = std::string("no accelerated renderer (") + SDL_GetError() + ")";
    }
  } else if (asked_software) {
    why = "as SDL_RENDER_DRIVER asks";
  }
  std::string surface_error;
  if (open_surface(surface_error)) {
    choice = "Drawing with the game's own software renderer on the window surface: " + why;
    return true;
  }
  // Some video drivers have no window surface of their own; SDL's software renderer still draws.
  m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (m_renderer) {
    choice = "Drawing with SDL's software renderer: " + why + "; no window surface (" +
             surface_error + ")";
    return true;
  }
  error = SDL_GetError();
  return false;
}

Vec2 Screen::size() const {
  if (m_on_surface)
    return m_surface ? Vec2{static_cast<float>(m_surface->w), static_cast<float>(m_surface->h)}
                     : Vec2{};
  int w = 0, h = 0;
  if (m_renderer) SDL_GetRendererOutputSize(m_renderer, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

bool Screen::refit() {
  if (!m_on_surface) return false;
  // The old surface is gone (a new one may even sit at the same address): always start again.
  if (m_renderer) SDL_DestroyRenderer(m_renderer);
  m_renderer = nullptr;
  m_surface = SDL_GetWindowSurface(m_window);
  if (m_surface) m_renderer = SDL_CreateSoftwareRenderer(m_surface);
  return true;
}

void Screen::present(const std::vector<Rect>& areas) {
  if (!m_renderer) return;
  if (!on_surface()) {
    SDL_RenderPresent(m_renderer);
    return;
  }
  SDL_RenderFlush(m_renderer);
  std::vector<SDL_Rect> rects;
  rects.reserve(areas.size());
  for (const Rect& a : areas)
    rects.push_back({static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(a.w),
                     static_cast<int>(a.h)});
  SDL_UpdateWindowSurfaceRects(m_window, rects.data(), static_cast<int>(rects.size()));
}

}  // namespace nb::sdl
