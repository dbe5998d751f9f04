#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/sdl/frontend.h"

namespace nb::sdl {
namespace {

namespace fs = std::filesystem;

// Watches the frames the window runs, asks for a vibration and a share on the way, then quits.
class Probe : public ComponentOf<Probe> {
 public:
  int frames_before_quit = 6;
  std::vector<double> dts;
  std::vector<Vec2> screens;
  std::string clipboard;
  std::string prefs_path;

  void on_update(double dt) override {
    dts.push_back(dt);
    screens.push_back(engine().screen_size());
    if (dts.size() == 1) prefs_path = engine().prefs().path();
    if (dts.size() == 2) {
      engine().device().vibrate();
      engine().device().share_text("Numbloom", "Come and count with me");
    }
    if (dts.size() == 3) {
      char* text = SDL_GetClipboardText();
      clipboard = text ? text : "";
      SDL_free(text);
    }
    if (static_cast<int>(dts.size()) == frames_before_quit) engine().device().quit();
  }
  std::string_view type_name() const override { return "Probe"; }
};

Probe* g_probe = nullptr;

// SDL's dummy drivers, with the user's data folder at `data_home`; false when there are none.
bool use_dummy_drivers(const fs::path& data_home) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("XDG_DATA_HOME", data_home.c_str(), 1);
  if (SDL_VideoInit("dummy") != 0) return false;
  SDL_VideoQuit();
  return true;
}

// The whole window loop on SDL's dummy video driver: no display, no GL driver loaded.
TEST(Window, RunsFramesOnTheDeviceItProvidesAndQuitsWhenAsked) {
  const fs::path data =
      fs::temp_directory_path() / ("numbloom_window_" + std::to_string(::getpid()));
  fs::create_directories(data);
  if (!use_dummy_drivers(data)) GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();

  Engine engine;
  engine.scenes().add("Probe", [](Engine&, Object& root) {
    Object& o = root.add_child("Probe");
    g_probe = &o.add<Probe>();
  });
  engine.load_scene(0);
  WindowOptions options;
  options.width = 800;
  options.height = 450;
  options.assets_dir = NUMBLOOM_ASSETS;
  EXPECT_EQ(run_window(engine, options), 0);

  ASSERT_NE(g_probe, nullptr);
  ASSERT_EQ(g_probe->dts.size(), 6u);
  for (double dt : g_probe->dts) {
    EXPECT_GT(dt, 0);
    EXPECT_LE(dt, 0.1);
  }
  for (Vec2 s : g_probe->screens) EXPECT_EQ(s, (Vec2{800, 450}));
  EXPECT_EQ(g_probe->clipboard, "Come and count with me");
  EXPECT_EQ(fs::path(g_probe->prefs_path).filename(), "prefs.json");
  EXPECT_EQ(g_probe->prefs_path.rfind(data.string(), 0), 0u) << g_probe->prefs_path;
  const auto& logs = engine.trace().log_lines();
  EXPECT_TRUE(std::any_of(logs.begin(), logs.end(),
                          [](const std::string& l) { return l.rfind("Drawing with", 0) == 0; }));
  // Once the window is gone the engine is back on its headless device.
  EXPECT_EQ(engine.screen_size(), (Vec2{1920, 1080}));
  fs::remove_all(data);
}

// --prefs works in the window too: the store lives where it is told, not in the data folder.
TEST(Window, KeepsThePreferencesInTheFileItIsGiven) {
  const fs::path data =
      fs::temp_directory_path() / ("numbloom_window_prefs_" + std::to_string(::getpid()));
  fs::create_directories(data);
  if (!use_dummy_drivers(data / "home"))
    GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();

  Engine engine;
  engine.scenes().add("Probe", [](Engine&, Object& root) {
    g_probe = &root.add_child("Probe").add<Probe>();
    g_probe->frames_before_quit = 1;
  });
  engine.load_scene(0);
  WindowOptions options;
  options.assets_dir = NUMBLOOM_ASSETS;
  options.prefs_file = (data / "mine.json").string();
  EXPECT_EQ(run_window(engine, options), 0);
  ASSERT_NE(g_probe, nullptr);
  EXPECT_EQ(g_probe->prefs_path, options.prefs_file);
  EXPECT_FALSE(fs::exists(data / "home"));
  fs::remove_all(data);
}

}  // namespace
}  // namespace nb::sdl
