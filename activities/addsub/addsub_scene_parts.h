// Scene content that the addition and subtraction scenes share: the answer slot, whose receiving
// area reaches past its drawn box so that a piece mostly over the box lands, and the sign tiles.
#pragma once

#include <string>

#include "platform/runtime.h"

namespace nb::activities {

// Canvas units: the drawn box, and the square around it where a drop lands.
inline constexpr float kSlotBox = 240;
inline constexpr float kSlotReach = 330;

// A slot centred at `at`: an invisible receiving area with the drawn box inside it.
Object& add_slot(Object& parent, std::string name, Vec2 at);

// A sign tile that takes no touches.
Object& add_sign(Object& parent, std::string name, std::string sprite, Vec2 at, float size);

}  // namespace nb::activities
