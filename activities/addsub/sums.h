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

// The two wrong choices beside `answer`: any two different digits other than it, with no
// preference for digits near it.
std::array<int, 2> other_digits(Random& random, int answer);

// What a controller of these scenes holds of its sum, and how it takes on a new one: the numbers,
// the sum line on the win panel (hidden until read), the debug log, and Old2 for the next draw.
template <class Controller>
void take_sum(Controller& c, const Sum& s, char sign) {
  c.Number_1 = s.Number_1;
  c.Number_2 = s.Number_2;
  c.Ans = s.Ans;
  const std::string line = sum_steps(s, sign).back();
  c.win__itom_text->template get<Text>()->set_text(line);
  c.engine().log(line);
  c.Old2 = c.Number_2;
}

// The voice of a read-out: its numbers 0..9, the sign's word and "equals".
struct SumVoice {
  const std::vector<Clip>* numbers = nullptr;
  const Clip* sign = nullptr;
  const Clip* equal = nullptr;
};

// The end of a win panel, run as a timed sequence of `owner`: `line` is shown empty, the sum is
// read a step at a time, each shown as it is said and each waiting for silence, and 1 s after
// the last clip `next` starts the next question.
Sequence read_sum(Component& owner, Object& line, Sum sum, char sign, SumVoice voice,
                  std::string next);

}  // namespace nb::activities
