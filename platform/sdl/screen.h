// Where the window's frames go, chosen to fit the machine. With a GPU the accelerated renderer
// draws whole frames. Without one (or when the accelerated renderer is itself a software
// rasteriser, as on most machines without a GPU) the game's own software renderer draws straight
// into the window surface and only the rectangles that changed are sent to the display.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace nb::sdl {

// True for the OpenGL renderer names of software rasterisers (llvmpipe, softpipe, swrast).
bool software_rasteriser(std::string_view gl_renderer);

class Screen {
 public:
  Screen() = default;
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Picks how to draw into `window`; `choice` says which way and why, for the log. The window
  // may be made anew (to let go of an OpenGL context that only a software rasteriser backs).
  // False, with `error`, when nothing can draw into it.
  bool open(SDL_Window*& window, std::string& choice, std::string& error);

  SDL_Renderer* renderer() const { return m_renderer; }
  // The window surface the renderer draws on; null off the surface path.
  SDL_Surface* surface() const { return m_on_surface ? m_surface : nullptr; }
  // On the window surface: frames may be shown a few rectangles at a time.
  bool on_surface() const { return m_on_surface; }
  // The drawable size in pixels.
  Vec2 size() const;
  // After the window changed size: the surface path takes the window's new surface and a new
  // renderer on it (null if the window has no surface now). True when renderer() changed.
  bool refit();
  // Shows what was drawn: on the window surface only `areas`, elsewhere the whole frame.
  void present(const std::vector<Rect>& areas);
  // Lets go of the renderer (before the window goes).
  void close();

 private:
  bool open_surface(std::string& error);

  SDL_Window* m_window = nullptr;
  SDL_Surface* m_surface = nullptr;  // owned by the window
  bool m_on_surface = false;
  SDL_Renderer* m_renderer = nullptr;
};

}  // namespace nb::sdl
