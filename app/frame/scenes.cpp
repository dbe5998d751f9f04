#include "app/frame/scenes.h"

#include "app/playground/playground.h"
#include "platform/engine.h"

namespace nb::app {

void register_scenes(Engine& engine) {
  auto& scenes = engine.scenes();
  scenes.add("Playground", build_playground);
}

}  // namespace nb::app
