// The one random source of the game. Seeded once, so a run is reproducible from its seed; its
// draws do not depend on the standard library's distribution algorithms.
#pragma once

#include <cstdint>
#include <random>

namespace nb {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : m_engine(seed) {}

  void reseed(std::uint64_t seed) { m_engine.seed(seed); }
  // Uniform integer in [lo, hi); returns lo when the range is empty.
  int range(int lo, int hi);
  // Uniform float in [0, 1).
  float value();

 private:
  std::mt19937_64 m_engine;
};

}  // namespace nb
