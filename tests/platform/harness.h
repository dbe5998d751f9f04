// A tiny world for runtime tests: an engine, its headless driver, and a scene built by the test.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/headless/driver.h"
#include "platform/runtime.h"

namespace nb::test {

// Records what happens to it, so tests can assert on order and timing.
class Probe : public ComponentOf<Probe> {
 public:
  std::vector<std::string>* journal = nullptr;
  std::string label = "probe";

  void note(const std::string& what) {
    if (journal)
      journal->push_back(label + ":" + what + "@" + std::to_string(engine().frame_count()));
  }
  void ping() { note("ping"); }
  void pong() { note("pong"); }
  void on_create() override { note("create"); }
  void on_start() override { note("start"); }
  void on_remove() override { note("remove"); }
  const Operations& operations() const override {
    static const Operations ops =
        Operations::of<Probe>({{"ping", &Probe::ping}, {"pong", &Probe::pong}});
    return ops;
  }
  std::string_view type_name() const override { return "Probe"; }
};

struct World {
  Engine engine;
  HeadlessDriver driver{engine};

  // Registers scenes and opens the first one.
  explicit World(std::vector<std::pair<std::string, SceneBuilder>> scenes = {}) {
    if (scenes.empty()) scenes.push_back({"Empty", [](Engine&, Object& root) { canvas(root); }});
    for (auto& [name, builder] : scenes) engine.scenes().add(name, builder);
    engine.load_scene(0);
    driver.step();
  }

  static Object& canvas(Object& root) {
    Object& c = root.add_child("Canvas");
    c.add<Canvas>();
    c.add<CanvasScaler>();
    return c;
  }
  Object& canvas() { return *engine.scene_root().child(0); }

  // Lines of the trace of one kind ("log", "sound", ...), without their time stamps.
  std::vector<std::string> trace(const std::string& kind) const {
    std::vector<std::string> out;
    for (auto& line : const_cast<Engine&>(engine).trace().lines()) {
      const auto space = line.find(' ');
      const std::string rest = line.substr(space + 1);
      if (rest.rfind(kind + " ", 0) == 0) out.push_back(rest.substr(kind.size() + 1));
    }
    return out;
  }
};

}  // namespace nb::test
