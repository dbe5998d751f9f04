// Layouts of one to nine pictures, arranged in the patterns children learn to see at a glance
// (the dots of a die, rows that split into twos and threes), centred on the origin.
#pragma once

#include <vector>

#include "platform/math.h"

namespace nb::activities {

// Centres of `count` pictures (1 to 9), `spacing` apart from their nearest neighbours.
std::vector<Vec2> group_layout(int count, float spacing);

}  // namespace nb::activities
