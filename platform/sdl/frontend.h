// The desktop front end on SDL2: a window that runs the engine's frame loop in real time, and the
// software renderer that also makes headless screenshots.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine.h"

namespace nb::sdl {

struct WindowOptions {
  int width = 1600;
  int height = 900;
  bool fullscreen = false;
  std::string assets_dir;
  std::string prefs_file;  // empty: prefs.json in the user's data folder
  std::string title = "Numbloom";
  // Runs once a frame on the frame loop, after the engine's frame (the notification service).
  std::function<void()> each_frame{};
};

// Opens the window and runs until the player quits. Returns the process exit status.
int run_window(Engine& engine, const WindowOptions& options);

// Draws the engine's current frame with SDL's software renderer at the engine's screen size and
// saves it as a PNG. No display is needed.
bool save_screenshot(Engine& engine, const std::string& assets_dir, const std::string& path,
                     std::string& error);

// Screenshots of one run: every frame is drawn by the same software renderer, so its images are
// decoded and scaled once however many pictures the run takes, and a missing asset is logged once.
class Screenshots {
 public:
  explicit Screenshots(std::string assets_dir);
  ~Screenshots();
  Screenshots(const Screenshots&) = delete;
  Screenshots& operator=(const Screenshots&) = delete;

  // Saves the engine's current frame at its screen size as a PNG; false with `error` if not.
  bool save(Engine& engine, const std::string& path, std::string& error);

 private:
  struct Drawing;
  std::string m_assets;
  std::unique_ptr<Drawing> m_drawing;
};

}  // namespace nb::sdl
