// Scene content that the addition and subtraction scenes share: the answer slot, whose receiving
// area reaches past its drawn box so that a piece mostly over the box lands, and the sign tiles.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime.h"

namespace nb::activities {

// Canvas units: the drawn box, and the square around it where a drop lands.
inline constexpr float kSlotBox = 240;
inline constexpr float kSlotReach = 330;

// A slot centred at `at`: an invisible receiving area with the drawn box inside it.
Object& add_slot(Object& parent, std::string name, Vec2 at);

// The board that a question's pictures or sum stand on; it takes no touches.
Object& add_board(Object& parent, Vec2 at, Vec2 size);

// The three places of the choice row, anchored to the bottom edge `y` from it, `step` apart
// around `x`; named after their list field, "Mcq_Pos[0]" to "Mcq_Pos[2]".
std::vector<ObjRef> add_choice_row(Object& canvas, float x, float y, float step);

// A sign tile that takes no touches.
Object& add_sign(Object& parent, std::string name, std::string sprite, Vec2 at, float size);

}  // namespace nb::activities
