#include "activities/addsub/sums.h"

namespace nb::activities {

Sum draw_addition(Random& random, int old2, int lowest_second) {
  for (;;) {
    Sum s;
    s.Number_1 = random.range(1, 10);
    s.Number_2 = random.range(lowest_second, 10);
    s.Ans = s.Number_1 + s.Number_2;
    if (s.Ans >= 1 && s.Ans <= 9 && s.Number_2 != old2) return s;
  }
}

Sum draw_subtraction(Random& random, int old2) {
  for (;;) {
    Sum s;
    s.Number_1 = random.range(1, 10);
    s.Number_2 = random.range(1, 10);
    s.Ans = s.Number_1 - s.Number_2;
    if (s.Number_1 >= s.Number_2 && s.Number_2 != old2) return s;
  }
}

std::array<std::string, 5> sum_steps(const Sum& sum, char sign) {
  std::array<std::string, 5> steps;
  steps[0] = std::to_string(sum.Number_1);
  steps[1] = steps[0] + sign;
  steps[2] = steps[1] + std::to_string(sum.Number_2);
  steps[3] = steps[2] + "=";
  steps[4] = steps[3] + std::to_string(sum.Ans);
  return steps;
}

std::array<ReadStep, 5> read_out(const Sum& sum, char sign, const SumVoice& voice) {
  const auto number = [&voice](int n) {
    return n >= 0 && static_cast<std::size_t>(n) < voice.numbers->size()
               ? (*voice.numbers)[static_cast<std::size_t>(n)]
               : Clip{};
  };
  const auto steps = sum_steps(sum, sign);
  return {{{steps[0], number(sum.Number_1)},
           {steps[1], *voice.sign},
           {steps[2], number(sum.Number_2)},
           {steps[3], *voice.equal},
           {steps[4], number(sum.Ans)}}};
}

}  // namespace nb::activities
