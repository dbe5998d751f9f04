/*
 * Runs the compare question as a loop. compare_next clears the last question, draws two numbers
 * and a picture kind, marks the right sign piece and starts spawn_obj, which lays out both groups
 * and then the three signs. For the win panel, itom_spawn counts both groups, reads the comparison
 * and schedules compare_next again. These steps share the numbers, slots and picture kind, which
 * therefore change only when a new question begins.
 */
#include "activities/compare/compare_manager.h"

#include <algorithm>
#include <utility>

#include "activities/compare/compare_pieces.h"
#include "core/audio/audio_controller.h"
#include "core/frame/prefs_keys.h"
#include "core/frame/voice.h"

namespace nb::activities {

using app::Audio_controller;

CompRef<compare_manager> compare_manager::instance_compare_manager;

const QuestionRules compare_manager::kRules = {
    .next_question = "compare_next",
    .hint_key = app::key::Comp_hint,
};

// Both groups take the scale of the larger one, so 3 against 7 shows every picture at 0.25. The
// result must not grow with the argument: the scene spaces the layout for n pictures by
// group_scale(n), and a bigger neighbour may only shrink them.
float group_scale(int larger) {
  if (larger <= 2) return 0.5f;
  if (larger <= 6) return 0.35f;
  if (larger <= 8) return 0.25f;
  return 0.2f;
}

void compare_manager::on_start() {
  instance_compare_manager = this;
  app::select_voice(engine().prefs(), app::Voice::Girl);
  // The hint starts switched on only while the stored value is 0.
  Hint_on = engine().prefs().get_int(app::key::Comp_hint) == 0;
  invoke("compare_next", 1.3);
  invoke("playAwakeSound", 1.3);
}

void compare_manager::compare_next() {
  begin_question();
  for (ObjRef* container :
       {&left_obj_parent, &right_obj_parent, &McqParent, &win_L_itom_parent, &win_R_itom_parent})
    (*container)->remove_children();
  Count_one = 0;
  count_Two = 0;
  random_compare_no();
  RandomPos();

  const float s = group_scale(std::max(compare_Number_1, compare_Number_2));
  for (auto* templates : {&Left_obj, &Right_obj, &win_itom})
    (*templates)[at(Random_itomNo)]->set_scale(s);
  L_count->get<Text>()->set_text(std::to_string(compare_Number_1));
  R_count->get<Text>()->set_text(std::to_string(compare_Number_2));
  ans_obj->get<Compare_drop>()->size = kRightSign;

  // The templates are marked, so that every copy of this question carries its value.
  const std::string_view sign = right_sign();
  // Only the right sign's template gets kRightSign. With 4 and 7 the sign is "<", so mcq3 gets 11,
  // matching the box, while mcq1 and mcq2 get 0. This has to happen before spawn_obj places the
  // pieces.
  const std::pair<ObjRef*, std::string_view> pieces[] = {{&mcq1, "="}, {&mcq2, ">"}, {&mcq3, "<"}};
  for (auto& [tmpl, stands_for] : pieces)
    (*tmpl)->get<Compare_Drag>()->size = stands_for == sign ? kRightSign : 0;
  win_countSymbol->get<Text>()->set_text(std::string(sign));
  start_sequence(spawn_obj());
}

void compare_manager::random_compare_no() {
  // Both numbers must stay within 1 to 9, since the number minus one picks one of nine layouts.
  compare_Number_1 = engine().random().range(1, 10);
  compare_Number_2 = engine().random().range(1, 10);
  engine().log(std::to_string(compare_Number_1) + " " + std::to_string(compare_Number_2));
}

void compare_manager::RandomPos() {
  const std::vector<int> slots = deal_slots(engine().random());
  pos1 = slots[0];
  pos2 = slots[1];
  pos3 = slots[2];
  Random_itomNo = deal_kind(engine().random(), rn, kAllKinds);
}

std::string_view compare_manager::right_sign() const {
  if (compare_Number_1 > compare_Number_2) return ">";
  if (compare_Number_1 == compare_Number_2) return "=";
  return "<";
}

// Pairs each sign with the slot spawn_obj gives its piece: 7 against 4 is ">", carried by mcq2 in
// pos2. A change to that pairing must be made in both places, or the hint would point at a wrong
// piece.
int compare_manager::right_slot() const {
  const std::string_view sign = right_sign();
  return sign == ">" ? pos2 : sign == "=" ? pos1 : pos3;
}

Sequence compare_manager::spawn_obj() {
  const Object& left = *Left_obj[at(Random_itomNo)];
  // Layout n - 1 holds the places for n pictures: a group of 5 uses layout 4 and its children 0 to
  // 4.
  const Object& left_layout = *position_obj1[at(compare_Number_1 - 1)];
  for (int i = 0; i < compare_Number_1; ++i) {
    place_with_bubble(left, *left_layout.child(at(i)), *left_obj_parent);
    co_await wait(0.1);
  }
  const Object& right = *Right_obj[at(Random_itomNo)];
  const Object& right_layout = *position_obj2[at(compare_Number_2 - 1)];
  for (int i = 0; i < compare_Number_2; ++i) {
    place_with_bubble(right, *right_layout.child(at(i)), *right_obj_parent);
    co_await wait(0.1);
  }
  place_with_bubble(*mcq1, *McqPos[at(pos1)], *McqParent);
  co_await wait(0.1);
  place_with_bubble(*mcq2, *McqPos[at(pos2)], *McqParent);
  co_await wait(0.1);
  place_with_bubble(*mcq3, *McqPos[at(pos3)], *McqParent);
  layout_done();
  // The hint runs as a sequence of its own, started a second after the last sign is placed.
  if (!hint_due()) co_return;
  co_await wait(1.0);
  start_sequence(Hint());
}

Sequence compare_manager::Hint() {
  return hint_cycle(*McqPos[at(right_slot())], *ans_obj);
}

// Hides the sign and the comparison line, so that itom_spawn can reveal each as it is spoken.
void compare_manager::on_win_panel_open() {
  win_countSymbol->set_shown(false);
  win__itom_text->set_shown(false);
}

Sequence compare_manager::itom_spawn() {
  // The sign comes from the label compare_next filled, so that text must stay the bare sign;
  // anything but "<" or ">" is read as equal.
  const std::string sign = win_countSymbol->get<Text>()->text();
  const auto word = sign == "<"   ? &Audio_controller::G_less
                    : sign == ">" ? &Audio_controller::G_greater
                                  : &Audio_controller::G_equal;
  const Object& item = *win_itom[at(Random_itomNo)];
  const int n1 = compare_Number_1;
  const int n2 = compare_Number_2;

  const auto numbers = &Audio_controller::G_number_sound;

  // The steps are listed here and handed to read_out at the end. They capture numbers, sign and
  // word by value because these locals are gone once this method returns. For 3 and 7: count to
  // three, "less", count to seven, then "3", "3 <" and "3 < 7".
  ReadOut out{{.wait = 1.2}};
  count_aloud(out, item, *win_L_itom_pos[at(n1 - 1)], n1, *win_L_itom_parent, numbers);
  out.push_back({.act =
                     [this, word] {
                       win_countSymbol->set_shown(true);
                       app::play_sound(word);
                     },
                 .until_silent = true});
  count_aloud(out, item, *win_R_itom_pos[at(n2 - 1)], n2, *win_R_itom_parent, numbers);
  out.push_back({.wait = 0.5});
  // The comparison is read a step at a time, each shown as it is said.
  out.push_back({.act =
                     [this, n1, numbers] {
                       Text& line = *win__itom_text->get<Text>();
                       line.set_text("");
                       win__itom_text->set_shown(true);
                       line.set_text(std::to_string(n1));
                       app::play_sound(numbers, n1);
                     },
                 .until_silent = true});
  out.push_back({.act =
                     [this, n1, sign, word] {
                       win__itom_text->get<Text>()->set_text(std::to_string(n1) + " " + sign);
                       app::play_sound(word);
                     },
                 .until_silent = true});
  out.push_back({.act =
                     [this, n1, n2, sign, numbers] {
                       win__itom_text->get<Text>()->set_text(std::to_string(n1) + " " + sign + " " +
                                                             std::to_string(n2));
                       app::play_sound(numbers, n2);
                     },
                 .until_silent = true});
  out.push_back({.act = [this] { invoke("compare_next", 1.0); }});
  return read_out(std::move(out));
}

void compare_manager::stop_tapping() {
  set_tapping(*left_obj_parent, false);
  set_tapping(*right_obj_parent, false);
}

const Operations& compare_manager::operations() const {
  // The next question is invoked by name, so "compare_next" here must match the string in kRules,
  // on_start and itom_spawn.
  static const Operations ops = Operations::of<compare_manager>(
      QuestionController::operations(), {{"compare_next", &compare_manager::compare_next}});
  return ops;
}

}  // namespace nb::activities
