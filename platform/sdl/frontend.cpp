#include "platform/sdl/frontend.h"

#include <SDL_image.h>

#include "platform/sdl/renderer.h"

namespace nb::sdl {

int run_window(Engine& engine, const WindowOptions&) {
  engine.log("The windowed front end is not built yet");
  return 2;
}

bool save_screenshot(Engine& engine, const std::string& assets_dir, const std::string& path, std::string& error) {
  SurfacePtr frame = render_frame(engine, assets_dir, error);
  if (!frame) return false;
  // The window has no alpha either; an RGB file says so.
  SurfacePtr rgb(SDL_ConvertSurfaceFormat(frame.get(), SDL_PIXELFORMAT_RGB24, 0));
  if (!rgb || IMG_SavePNG(rgb.get(), path.c_str()) != 0) {
    error = "cannot save " + path + ": " + IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace nb::sdl
