// The practice area's two scenes: the practice menu and the practice test.
#pragma once

#include "platform/runtime.h"

namespace nb::practice {

void build_practice_menu_scene(Engine& engine, Object& root);
void build_practice_test_scene(Engine& engine, Object& root);

}  // namespace nb::practice
