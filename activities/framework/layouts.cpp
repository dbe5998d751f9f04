#include "activities/framework/layouts.h"

#include <algorithm>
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
    case 5:
      // Three over two: a die's five would need the room of nine to keep its corners apart.
      row(unit, 3, -0.5f), row(unit, 2, 0.5f);
      break;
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

namespace {

// The rows of another pattern, in unit spacing, for a count whose usual rows a wide area pinches:
// nine as five over four. Empty for the others.
std::vector<Vec2> other_pattern(int count) {
  std::vector<Vec2> unit;
  if (count == 9) row(unit, 5, -0.5f), row(unit, 4, 0.5f);
  return unit;
}

// The spacing that `unit` can take in `area`, up to `most`.
float room_for(const std::vector<Vec2>& unit, float item, Vec2 area, float most) {
  float w = 0, h = 0;
  for (Vec2 p : unit) {
    w = std::max(w, 2 * std::abs(p.x));
    h = std::max(h, 2 * std::abs(p.y));
  }
  float spacing = most;
  if (w > 0) spacing = std::min(spacing, (area.x - item) / w);
  if (h > 0) spacing = std::min(spacing, (area.y - item) / h);
  return spacing;
}

}  // namespace

std::vector<Vec2> fitted_layout(int count, float item, Vec2 area, float reach) {
  const float most = std::max(1.6f * item, reach);
  auto unit = group_layout(count, 1);
  float spacing = room_for(unit, item, area, most);
  if (auto other = other_pattern(count); !other.empty()) {
    if (const float s = room_for(other, item, area, most); s > spacing) {
      unit = std::move(other);
      spacing = s;
    }
  }
  spacing = std::max(spacing, 1.1f * item);
  for (Vec2& p : unit) p = p * spacing;
  return unit;
}

}  // namespace nb::activities
