#include "platform/sdl/frontend.h"

namespace nb::sdl {

int run_window(Engine& engine, const WindowOptions&) {
  engine.log("The windowed front end is not built yet");
  return 2;
}

bool save_screenshot(Engine&, const std::string&, const std::string&, std::string& error) {
  error = "screenshots need the SDL renderer, which is not built yet";
  return false;
}

}  // namespace nb::sdl
