#include "activities/compare/compare_manager.h"

#include <algorithm>
#include <utility>

#include "activities/compare/compare_pieces.h"
#include "app/audio/audio_controller.h"
#include "app/frame/prefs_keys.h"
#include "app/frame/scenes.h"
#include "app/frame/voice.h"

namespace nb::activities {

using app::Audio_controller;

CompRef<compare_manager> compare_manager::instance_compare_manager;

namespace {

const std::vector<int> kAllKinds = {0, 1, 2, 3, 4, 5, 6, 7, 8};

std::size_t at(int index) {
  return static_cast<std::size_t>(index);
}

}  // namespace

float group_scale(int larger) {
  if (larger <= 2) return 0.5f;
  if (larger <= 6) return 0.35f;
  if (larger <= 8) return 0.25f;
  return 0.2f;
}

void compare_manager::on_start() {
  instance_compare_manager = this;
  app::select_voice(engine().prefs(), app::Voice::Girl);
  Hint_on = engine().prefs().get_int(app::key::Comp_hint) == 0;
  invoke("compare_next", 1.3);
  invoke("playAwakeSound", 1.3);
}

void compare_manager::on_update(double dt) {
  if (idle_elapsed(touchtime, dt, engine(), Win_Panel)) idle_prompt(*this, Comp_Charecter);
  if (!Hint_on) remove_hand(Hand_obj);
}

void compare_manager::compare_next() {
  // A layout or hint still running belongs to the question being replaced (the win sequence's own
  // "compare_next" after a skip); left running, it would lay its pictures into this one.
  stop_sequences();
  remove_hand(Hand_obj);
  Win_Panel->set_shown(false);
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
  const std::pair<ObjRef*, std::string_view> pieces[] = {{&mcq1, "="}, {&mcq2, ">"}, {&mcq3, "<"}};
  for (auto& [tmpl, stands_for] : pieces)
    (*tmpl)->get<Compare_Drag>()->size = stands_for == sign ? kRightSign : 0;
  win_countSymbol->get<Text>()->set_text(std::string(sign));
  start_sequence(spawn_obj());
}

void compare_manager::random_compare_no() {
  compare_Number_1 = engine().random().range(1, 10);
  compare_Number_2 = engine().random().range(1, 10);
  engine().log(std::to_string(compare_Number_1) + " " + std::to_string(compare_Number_2));
}

void compare_manager::RandomPos() {
  const auto slots = deal_slots(engine().random());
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

int compare_manager::right_slot() const {
  const std::string_view sign = right_sign();
  return sign == ">" ? pos2 : sign == "=" ? pos1 : pos3;
}

Sequence compare_manager::spawn_obj() {
  const Object& left = *Left_obj[at(Random_itomNo)];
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
  if (engine().prefs().get_int(app::key::Comp_hint) != 0) co_return;
  co_await wait(1.0);
  start_sequence(Hint());
}

Sequence compare_manager::Hint() {
  return hint_cycles(engine(), {Hint_on, Hand_obj, Hint_hand, McqPos[at(right_slot())], ans_obj,
                                app::key::Comp_hint});
}

void compare_manager::win_panel_open() {
  start_sequence(itom_spawn());
  win_title_text->get<Text>()->set_text(random_title(engine().random(), win_titlename));
  win_countSymbol->set_shown(false);
  win__itom_text->set_shown(false);
  Win_Panel->set_shown(true);
}

Sequence compare_manager::itom_spawn() {
  const std::string sign = win_countSymbol->get<Text>()->text();
  const auto word = sign == "<"   ? &Audio_controller::G_less
                    : sign == ">" ? &Audio_controller::G_greater
                                  : &Audio_controller::G_equal;
  const Object& item = *win_itom[at(Random_itomNo)];
  const int n1 = compare_Number_1;
  const int n2 = compare_Number_2;

  co_await wait(1.2);
  const Object& left = *win_L_itom_pos[at(n1 - 1)];
  for (int i = 0; i < n1; ++i) {
    place(item, *left.child(at(i)), *win_L_itom_parent);
    co_await wait(0.15);
    app::play_sound(&Audio_controller::G_number_sound, i + 1);
    co_await wait_until(app::sound_silent);
  }
  win_countSymbol->set_shown(true);
  app::play_sound(word);
  co_await wait_until(app::sound_silent);
  const Object& right = *win_R_itom_pos[at(n2 - 1)];
  for (int i = 0; i < n2; ++i) {
    place(item, *right.child(at(i)), *win_R_itom_parent);
    co_await wait(0.15);
    app::play_sound(&Audio_controller::G_number_sound, i + 1);
    co_await wait_until(app::sound_silent);
  }
  co_await wait(0.5);

  // The comparison is read a step at a time, each shown as it is said.
  Text& line = *win__itom_text->get<Text>();
  line.set_text("");
  win__itom_text->set_shown(true);
  line.set_text(std::to_string(n1));
  app::play_sound(&Audio_controller::G_number_sound, n1);
  co_await wait_until(app::sound_silent);
  line.set_text(std::to_string(n1) + " " + sign);
  app::play_sound(word);
  co_await wait_until(app::sound_silent);
  line.set_text(std::to_string(n1) + " " + sign + " " + std::to_string(n2));
  app::play_sound(&Audio_controller::G_number_sound, n2);
  co_await wait_until(app::sound_silent);
  invoke("compare_next", 1.0);
}

void compare_manager::STOP_drag() {
  set_tapping(*left_obj_parent, false);
  set_tapping(*right_obj_parent, false);
  set_dragging(*McqParent, false);
}

void compare_manager::Stop_wrong_drag() {
  set_dragging(*McqParent, false);
}

// The lock of a returning piece (0.7 s) and of a wrong drop (1.8 s) may run out after the right
// sign has been dropped; a won question stays frozen under its win panel.
void compare_manager::Start_wrong_drag() {
  if (!answered(*McqParent)) set_dragging(*McqParent, true);
}

void compare_manager::restart_drag() {
  if (!answered(*McqParent)) set_dragging(*McqParent, true, 3);
}

void compare_manager::mcq_orderChange(Object& piece) {
  raise_piece(*McqParent, piece, 3, 1, 2);
}

void compare_manager::Skip_() {
  // A hand left on screen would stay there: nothing else removes it while the hint is wanted.
  remove_hand(Hand_obj);
  skip_question(*this, {"compare_next"});
}

void compare_manager::animatiom_off() {
  set_flag(Comp_Charecter, "wait", false);
}

void compare_manager::playAwakeSound() {
  app::play_sound(comp_the_obj);
}

void compare_manager::sceneChange() {
  engine().load_scene(app::scene::Intro);
}

const Operations& compare_manager::operations() const {
  static const Operations ops = Operations::of<compare_manager>({
      {"compare_next", &compare_manager::compare_next},
      {"win_panel_open", &compare_manager::win_panel_open},
      {"Start_wrong_drag", &compare_manager::Start_wrong_drag},
      {"restart_drag", &compare_manager::restart_drag},
      {"animatiom_off", &compare_manager::animatiom_off},
      {"playAwakeSound", &compare_manager::playAwakeSound},
      {"sceneChange", &compare_manager::sceneChange},
  });
  return ops;
}

}  // namespace nb::activities
