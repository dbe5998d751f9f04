#include "activities/framework/layouts.h"

#include <cmath>

namespace nb::activities {

namespace {

// A row of `n` centred on y.
void row(std::vector<Vec2>& out, int n, float y) {
  for (int i = 0; i < n; ++i) out.push_back({static_cast<float>(i) - (n - 1) / 2.f, y});
}

}  // namespace

std::vector<Vec2> group_layout(int count, float spacing) {
  std::vector<Vec2> unit;
  switch (count) {
    case 1:
      unit = {{0, 0}};
      break;
    case 2:
      row(unit, 2, 0);
      break;
    case 3:
      row(unit, 3, 0);
      break;
    case 4:
      row(unit, 2, -0.5f), row(unit, 2, 0.5f);
      break;
    case 5: {
      // The five of a die: a square with one in the middle.
      const float d = std::sqrt(0.5f);
      unit = {{-d, -d}, {d, -d}, {0, 0}, {-d, d}, {d, d}};
      break;
    }
    case 6:
      row(unit, 3, -0.5f), row(unit, 3, 0.5f);
      break;
    case 7:
      row(unit, 4, -0.5f), row(unit, 3, 0.5f);
      break;
    case 8:
      row(unit, 4, -0.5f), row(unit, 4, 0.5f);
      break;
    case 9:
      row(unit, 3, -1), row(unit, 3, 0), row(unit, 3, 1);
      break;
    default:
      break;
  }
  for (Vec2& p : unit) p = p * spacing;
  return unit;
}

}  // namespace nb::activities
