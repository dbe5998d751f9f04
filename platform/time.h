// Virtual time. The runtime counts integer ticks so that waits and delays land on exactly the
// frames they should, whatever the frame rate; seconds appear only at the edges.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace nb {

using Tick = std::int64_t;

// Divisible by the common frame rates (30, 50, 60, 100, 120, 144 ...), so their frames are whole.
inline constexpr Tick kTicksPerSecond = 7'200'000;
// A moment that never comes: nothing is due.
inline constexpr Tick kNever = std::numeric_limits<Tick>::max();

constexpr Tick ticks_from_seconds(double seconds) {
  return seconds <= 0 ? 0 : static_cast<Tick>(seconds * kTicksPerSecond + 0.5);
}
constexpr double seconds_from_ticks(Tick ticks) {
  return static_cast<double>(ticks) / kTicksPerSecond;
}

}  // namespace nb
