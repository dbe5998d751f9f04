// Layouts of one to nine pictures, arranged in the patterns children learn to see at a glance
// (the four and nine of a die, rows that split into twos and threes), centred on the origin. Rows
// lie a whole spacing apart, so pictures no larger than the spacing never overlap.
#pragma once

#include <vector>

#include "platform/math.h"

namespace nb::activities {

// Centres of `count` pictures (1 to 9), `spacing` apart from their nearest neighbours.
std::vector<Vec2> group_layout(int count, float spacing);

// The same pattern for pictures `item` units wide, spread as far as looks natural but within
// `area`: never closer than the pictures' own size allows, never farther than 1.6 sizes apart or
// `reach` (the size of a picture's tap area), whichever is more. Where a wide area spreads nine
// farther as five over four than in three rows, it takes those.
std::vector<Vec2> fitted_layout(int count, float item, Vec2 area, float reach = 0);

}  // namespace nb::activities
