/*
 * Keeps a process-wide set of marked scene indices; a scene is ready when its index is valid and
 * not marked.
 */
#include "app/frame/scenes.h"

#include <set>

#include "platform/engine.h"

namespace nb::app {

namespace {

std::set<int>& stand_ins() {
  static std::set<int> indices;
  return indices;
}

}  // namespace

bool scene_ready(const Engine& engine, int index) {
  return const_cast<Engine&>(engine).scenes().valid(index) && !stand_ins().count(index);
}

void mark_stand_in(int index) {
  stand_ins().insert(index);
}

}  // namespace nb::app
