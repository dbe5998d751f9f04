/*
 * Asks the engine's scene list whether a build index is valid.
 */
#include "core/frame/scenes.h"

#include "platform/engine.h"

namespace nb::app {

bool scene_ready(const Engine& engine, int index) {
  return const_cast<Engine&>(engine).scenes().valid(index);
}

}  // namespace nb::app
