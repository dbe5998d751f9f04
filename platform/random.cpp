/*
 * Draws integers and floats straight from the 64-bit engine. The limit is a multiple of the span,
 * so the remainder favours no value.
 */
#include "platform/random.h"

namespace nb {

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
  // Rejection sampling keeps every value equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t draw;
  do {
    draw = m_engine();
  } while (draw >= limit);
  return lo + static_cast<int>(draw % span);
}

float Random::value() {
  // The 24 bits kept fit a float exactly, so the result can't round up to 1.
  return static_cast<float>(m_engine() >> 40) / static_cast<float>(1ull << 24);
}

}  // namespace nb
