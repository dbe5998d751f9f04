// What the addition and subtraction scenes share: drawing a sum within 9 whose second number
// differs from the last one, the sum line as it grows while it is read aloud, and the read-out.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace nb::activities {

struct Sum {
  int Number_1 = 0;
  int Number_2 = 0;
  int Ans = 0;
};

// First number 1..9, second `lowest_second`..9, result 1..9, second number not `old2`; drawn
// again until it fits, so every such sum is equally likely.
Sum draw_addition(Random& random, int old2, int lowest_second);
// 1 <= second <= first <= 9, second number not `old2`; the result is 0..8.
Sum draw_subtraction(Random& random, int old2);

// The sum line as it grows while it is read: "3", "3+", "3+4", "3+4=", "3+4=7".
std::array<std::string, 5> sum_steps(const Sum& sum, char sign);

// The voice of a read-out: its numbers 0..9, the sign's word and "equals".
struct SumVoice {
  const std::vector<Clip>* numbers = nullptr;
  const Clip* sign = nullptr;
  const Clip* equal = nullptr;
};

// One step of reading the sum aloud: the line as it stands, and what is said as it appears.
struct ReadStep {
  std::string text;
  Clip clip;
};
// The five steps of reading the sum: each number with its own clip, the sign and "equals".
std::array<ReadStep, 5> read_out(const Sum& sum, char sign, const SumVoice& voice);

}  // namespace nb::activities
