/*
 * Runs counting questions as a loop of named, delayed calls. Start-up schedules NextQue, which
 * clears the last question, draws the number aA, then picks slots, wrong numbers and a picture
 * kind, and starts the sequence that lays them out. For the win, itom_spawn reads the answer
 * aloud, and its last step schedules ResetCounting and NextQue, which closes the loop. All steps
 * share aA and the choices made from it, so the number has to be drawn before anything else.
 */
#include "activities/counting/count_manager.h"

#include "activities/counting/count_pieces.h"
#include "activities/framework/question_loop.h"
#include "core/audio/audio_controller.h"
#include "core/frame/prefs_keys.h"
#include "core/frame/voice.h"

namespace nb::activities {

using app::Audio_controller;

CompRef<CountManager> CountManager::instance_CountManager;

const QuestionRules CountManager::kRules = {
    .next_question = "NextQue",
    .reset_before_next = "ResetCounting",
    .hint_key = app::key::Count_hint,
};

namespace {

// Both lists go to deal_kind beside One and rn, which start with the same kinds; a kind moved from
// one group to the other has to move in the header too.
const std::vector<int> kAloneKinds = {0, 1, 7, 8};
const std::vector<int> kGroupKinds = {2, 3, 4, 5, 6};

}  // namespace

// The scene builder spaces its layouts with this same function, so the pictures fit their markers:
// five pictures of 340 units come out 340 * 0.35 = 119 wide. Six to nine share the default.
float item_scale(int count) {
  switch (count) {
    case 1:
      return 0.7f;
    case 2:
    case 3:
      return 0.5f;
    case 4:
      return 0.45f;
    case 5:
      return 0.35f;
    default:
      return 0.3f;
  }
}

void CountManager::on_start() {
  instance_CountManager = this;
  app::select_voice(engine().prefs(), app::Voice::Boy);
  // A stored 0 means the hint is on.
  Hint_on = engine().prefs().get_int(app::key::Count_hint) == 0;
  invoke("NextQue", 1.3);
  invoke("playAwakeSound", 1.2);
  Win_Panel->set_shown(false);
}

void CountManager::NextQue() {
  begin_question();
  Main_obj->remove_children();
  McqParent->remove_children();
  win_itom_parent->remove_children();
  randomNumber();
  RandomPos();
  ans_obj->get<Count_Drop>()->size = aA;
  const float s = item_scale(aA);
  // The templates get their scale before spawn_obj and itom_spawn place pictures from them.
  itoms[static_cast<std::size_t>(Random_itom)]->set_scale(s);
  win_itom[static_cast<std::size_t>(Random_itom)]->set_scale(s);
  start_sequence(spawn_obj());
}

void CountManager::randomNumber() {
  aA = draw_new_number(engine().random(), old);
}

void CountManager::RandomPos() {
  Random& random = engine().random();
  const std::vector<int> slots = deal_slots(random);
  pos1 = slots[0];
  pos2 = slots[1];
  pos3 = slots[2];
  // Piece index v carries the number v + 1. For aA = 4, val1 is 3 and the list below holds 0 to 2
  // and 4 to 8, so neither wrong piece can equal the answer.
  val1 = aA - 1;
  std::vector<int> others;
  for (int v = 0; v < 9; ++v)
    if (v != val1) others.push_back(v);
  val2 = take_random(random, others);
  val3 = take_random(random, others);
  Random_itom = aA == 1 ? deal_kind(random, One, kAloneKinds) : deal_kind(random, rn, kGroupKinds);
}

// With aA = 3 the pictures appear at 0, 0.1 and 0.2 seconds and the number pieces at 0.3, 0.4 and
// 0.5; a hint that is due starts one second after the last piece.
Sequence CountManager::spawn_obj() {
  const Object& layout = *positions[static_cast<std::size_t>(aA - 1)];
  const Object& item = *itoms[static_cast<std::size_t>(Random_itom)];
  for (int i = 0; i < aA; ++i) {
    place_with_bubble(item, *layout.child(static_cast<std::size_t>(i)), *Main_obj);
    co_await wait(0.1);
  }
  place_with_bubble(*mcq_countNo[static_cast<std::size_t>(val1)],
                    *mcq_pos[static_cast<std::size_t>(pos1)], *McqParent);
  co_await wait(0.1);
  place_with_bubble(*mcq_countNo[static_cast<std::size_t>(val2)],
                    *mcq_pos[static_cast<std::size_t>(pos2)], *McqParent);
  co_await wait(0.1);
  place_with_bubble(*mcq_countNo[static_cast<std::size_t>(val3)],
                    *mcq_pos[static_cast<std::size_t>(pos3)], *McqParent);
  layout_done();
  if (!hint_due()) co_return;
  co_await wait(1.0);
  start_sequence(Hint());
}

Sequence CountManager::Hint() {
  return hint_cycle(*mcq_pos[static_cast<std::size_t>(pos1)], *ans_obj);
}

Sequence CountManager::itom_spawn() {
  ReadOut out{{.wait = 1.2}};
  count_aloud(out, *win_itom[at(Random_itom)], *win_itom_pos[at(aA - 1)], aA, *win_itom_parent,
              &Audio_controller::number_sound);
  out.push_back({.wait = 0.5});
  // The lambda reads aA and Random_itom when the step runs, not when the list is built, so both
  // must keep this question's values until then.
  out.push_back({.act =
                     [this] {
                       const std::string& name = itoms[at(Random_itom)]->name();
                       win__itom_text->get<Text>()->set_text(std::to_string(aA) + " " + name);
                       win__itom_text->set_shown(true);
                       app::play_sound(&Audio_controller::number_sound, aA);
                     },
                 .until_silent = true});
  out.push_back(
      {.act = [this] { app::play_sound(itom_sound[at(Random_itom)]); }, .until_silent = true});
  out.push_back({.act = [this] {
    invoke("ResetCounting", 1.0);
    invoke("NextQue", 1.0);
  }});
  return read_out(std::move(out));
}

void CountManager::stop_tapping() {
  set_tapping(*Main_obj, false);
}

void CountManager::ResetCounting() {
  CountNo = 0;
  set_tapping(*Main_obj, true);
  engine().log("Reset");
}

void CountManager::countAudio_play() {
  app::play_sound(&Audio_controller::number_sound, CountNo);
}

const Operations& CountManager::operations() const {
  static const Operations ops = Operations::of<CountManager>(
      QuestionController::operations(), {
                                            {"NextQue", &CountManager::NextQue},
                                            {"ResetCounting", &CountManager::ResetCounting},
                                        });
  return ops;
}

}  // namespace nb::activities
