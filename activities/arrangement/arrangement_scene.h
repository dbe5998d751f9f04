// The arrangement scene: its menu of two modes and the activity, built in one place.
#pragma once

#include "platform/runtime.h"

namespace nb::activities {

void build_arrangement_scene(Engine& engine, Object& root);

}  // namespace nb::activities
