// Full screen on an X server without a window manager (a kiosk: the game alone on the screen).
// There SDL asks a window manager that is not there to make the window full screen, then draws
// for the display's size while the window keeps its old one, and the right and bottom of the
// picture fall outside it. The window is moved and sized to what SDL believes instead.
#pragma once

#include <SDL.h>

namespace nb::sdl {

// Call after the window was made or its full screen changed: without a window manager on X11, the
// window is placed where SDL thinks it is, at the size SDL draws for. Elsewhere it does nothing.
// True when the window was moved or resized.
bool fit_window_without_manager(SDL_Window* window);

// Where the window was before full screen: SDL forgets it when there is no window manager.
struct WindowPlace {
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  int w = 0;
  int h = 0;
};

// Full screen on or off, the window filling the display or back in its place either way.
void set_full_screen(SDL_Window* window, bool full, WindowPlace& windowed);

}  // namespace nb::sdl
