/*
 * Draws sums made of single digits, picks the wrong choices for an answer, and reads a sum aloud
 * while its text grows. Both draws retry until a sum fits, and read_sum pairs each text from
 * sum_steps with one clip before it calls the next question by name.
 */
#include "activities/addsub/sums.h"

#include <algorithm>

#include "activities/framework/question_loop.h"
#include "core/audio/audio_controller.h"

namespace nb::activities {

// Keep lowest_second at 7 or below: at 8 the only sum left is 1+8, and an old2 of 8 would then
// keep the loop running for ever.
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

std::array<int, 2> other_digits(Random& random, int answer) {
  std::vector<int> digits = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The answer has to be 0..9, since erase needs an element that was found.
  digits.erase(std::find(digits.begin(), digits.end(), answer));
  const int first = take_random(random, digits);
  return {first, take_random(random, digits)};
}

Sequence read_sum(Component& owner, Object& line, Sum sum, char sign, SumVoice voice,
                  std::string next) {
  const auto number = [&voice](int n) {
    return n >= 0 && static_cast<std::size_t>(n) < voice.numbers->size()
               ? (*voice.numbers)[static_cast<std::size_t>(n)]
               : Clip{};
  };
  const auto steps = sum_steps(sum, sign);
  // Copied into the sequence up front, so nothing after the first wait goes through the voice's
  // pointers.
  const Clip clips[5] = {number(sum.Number_1), *voice.sign, number(sum.Number_2), *voice.equal,
                         number(sum.Ans)};
  Text& text = *line.get<Text>();
  text.set_text("");
  line.set_shown(true);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    text.set_text(steps[i]);
    app::play_sound(clips[i]);
    co_await wait_until(app::sound_silent);
  }
  owner.invoke(next, 1.0);
}

}  // namespace nb::activities
