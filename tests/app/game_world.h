// The whole game in a test: the real scene catalogue and assets, started the way the executable
// starts it, driven frame by frame, with its trace read back as timed events.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/catalogue/catalogue.h"
#include "core/frame/scenes.h"
#include "platform/headless/driver.h"
#include "platform/runtime.h"

namespace nb::test {

struct TraceEvent {
  double t = 0;
  std::string kind;
  std::string text;
};

struct GameWorldOptions {
  std::uint64_t seed = 1;
  // Empty: start in the first scene and stay there.
  std::string scene = "Counting";
  // Empty keeps the store in memory.
  std::string prefs_file{};
  Vec2 screen{1920, 1080};
  // A grown-up has accepted the privacy policy before, so no privacy panel covers the home screen.
  bool privacy_accepted = true;
};

class GameWorld {
 public:
  explicit GameWorld(GameWorldOptions options = {}) : engine(Engine::Options{options.seed}) {
    if (auto* device = dynamic_cast<HeadlessDevice*>(&engine.device()))
      device->set_screen_size(options.screen);
    if (!options.prefs_file.empty()) engine.prefs().open(options.prefs_file);
    if (options.privacy_accepted) engine.prefs().set_int("Privacy", 1);
    engine.audio().library().load_index(std::string(NUMBLOOM_ASSETS) + "/audio/index.tsv");
    app::register_scenes(engine);
    // As the executable does: the first scene makes the persistent objects, then the one asked for.
    engine.load_scene(0);
    driver.step();
    if (!options.scene.empty()) {
      engine.load_scene(options.scene);
      driver.step();
    }
  }

  Engine engine;
  HeadlessDriver driver{engine};

  double now() const { return engine.time(); }
  void run_for(double seconds) { driver.run_for(seconds); }
  // Steps until `done` holds; fails the test if it takes longer than `limit` seconds.
  bool run_until(const std::function<bool()>& done, double limit = 30) {
    const double end = now() + limit;
    while (!done()) {
      if (now() > end) {
        ADD_FAILURE() << "condition not reached within " << limit << " s";
        return false;
      }
      driver.step();
    }
    return true;
  }

  Object* find(const std::string& path) const { return engine.find(path); }

  std::vector<TraceEvent> events(double since = 0) const {
    std::vector<TraceEvent> out;
    for (const std::string& line : const_cast<Engine&>(engine).trace().lines()) {
      TraceEvent e;
      const auto space = line.find(' ');
      const auto second = line.find(' ', space + 1);
      e.t = std::stod(line.substr(2, space - 2));
      e.kind = line.substr(space + 1,
                           second == std::string::npos ? std::string::npos : second - space - 1);
      e.text = second == std::string::npos ? "" : line.substr(second + 1);
      if (e.t >= since - 1e-9) out.push_back(std::move(e));
    }
    return out;
  }
  // Times of every event of this kind and text.
  std::vector<double> times(const std::string& kind, const std::string& text,
                            double since = 0) const {
    std::vector<double> out;
    for (auto& e : events(since))
      if (e.kind == kind && e.text == text) out.push_back(e.t);
    return out;
  }
  // Texts of the events of one kind, in order.
  std::vector<std::string> texts(const std::string& kind, double since = 0) const {
    std::vector<std::string> out;
    for (auto& e : events(since))
      if (e.kind == kind) out.push_back(e.text);
    return out;
  }
  // Time of the first such event at or after `since`; -1 if none.
  double first(const std::string& kind, const std::string& text, double since = 0) const {
    auto t = times(kind, text, since);
    return t.empty() ? -1 : t.front();
  }

  double clip_seconds(const std::string& asset) const {
    return const_cast<Engine&>(engine).audio().library().clip(asset, "").seconds;
  }
  double frame() const { return 1.0 / driver.frames_per_second(); }

  // A picture watched frame by frame for `seconds`: how far it swung from `rest` sideways, how
  // deep it blushed (the least green of its image), and where it ended.
  struct Reaction {
    float widest = 0;
    float least_green = 1;
    float end_offset = 0;
    float end_green = 1;
  };
  Reaction watch(const Object& picture, float rest_x, double seconds) {
    Reaction seen;
    const double end = now() + seconds;
    auto look = [&] {
      const float dx = picture.anchored_position().x - rest_x;
      const float green = picture.get<Image>() ? picture.get<Image>()->color.g : 1.f;
      seen.widest = std::max(seen.widest, std::abs(dx));
      seen.least_green = std::min(seen.least_green, green);
      seen.end_offset = dx;
      seen.end_green = green;
    };
    look();
    run_until([&] {
      look();
      return now() >= end;
    });
    return seen;
  }
};

// A preference file of its own in the temporary folder, removed afterwards.
struct TempPrefs {
  std::string path;
  TempPrefs() {
    path = ::testing::TempDir() + "numbloom_prefs_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
    std::remove(path.c_str());
  }
  ~TempPrefs() { std::remove(path.c_str()); }
};

}  // namespace nb::test
