#include "activities/counting/count_manager.h"

#include "activities/counting/count_pieces.h"
#include "activities/framework/question_loop.h"
#include "app/audio/audio_controller.h"
#include "app/frame/prefs_keys.h"
#include "app/frame/scenes.h"
#include "app/frame/voice.h"

namespace nb::activities {

using app::Audio_controller;

CompRef<CountManager> CountManager::instance_CountManager;

namespace {

const std::vector<int> kAloneKinds = {0, 1, 7, 8};
const std::vector<int> kGroupKinds = {2, 3, 4, 5, 6};

}  // namespace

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
  Hint_on = engine().prefs().get_int(app::key::Count_hint) == 0;
  invoke("NextQue", 1.3);
  invoke("playAwakeSound", 1.2);
  Win_Panel->set_shown(false);
}

void CountManager::on_update(double dt) {
  if (idle_elapsed(touchtime, dt, engine(), Win_Panel)) idle_prompt(*this, Count_Charecter);
  if (!Hint_on) remove_hand(Hand_obj);
}

void CountManager::NextQue() {
  // A layout or hint still running belongs to the question being replaced (the win sequence's own
  // "NextQue" after a skip); left running, it would lay its pictures into this one.
  stop_sequences();
  remove_hand(Hand_obj);
  Win_Panel->set_shown(false);
  Main_obj->remove_children();
  McqParent->remove_children();
  win_itom_parent->remove_children();
  randomNumber();
  RandomPos();
  ans_obj->get<Count_Drop>()->size = aA;
  const float s = item_scale(aA);
  itoms[static_cast<std::size_t>(Random_itom)]->set_scale(s);
  win_itom[static_cast<std::size_t>(Random_itom)]->set_scale(s);
  start_sequence(spawn_obj());
}

void CountManager::randomNumber() {
  do {
    aA = engine().random().range(1, 10);
  } while (aA == old);
  old = aA;
}

void CountManager::RandomPos() {
  Random& random = engine().random();
  const auto slots = deal_slots(random);
  pos1 = slots[0];
  pos2 = slots[1];
  pos3 = slots[2];
  val1 = aA - 1;
  std::vector<int> others;
  for (int v = 0; v < 9; ++v)
    if (v != val1) others.push_back(v);
  val2 = take_random(random, others);
  val3 = take_random(random, others);
  Random_itom = aA == 1 ? deal_kind(random, One, kAloneKinds) : deal_kind(random, rn, kGroupKinds);
}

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
  if (engine().prefs().get_int(app::key::Count_hint) != 0) co_return;
  co_await wait(1.0);
  start_sequence(Hint());
}

Sequence CountManager::Hint() {
  return hint_cycles(
      engine(), {Hint_on, Hand_obj, Hint_hand, mcq_pos[static_cast<std::size_t>(pos1)], ans_obj,
                 app::key::Count_hint});
}

void CountManager::win_panel_open() {
  start_sequence(itom_spawn());
  win_title_text->get<Text>()->set_text(random_title(engine().random(), win_titlename));
  win__itom_text->set_shown(false);
  Win_Panel->set_shown(true);
}

Sequence CountManager::itom_spawn() {
  co_await wait(1.2);
  const Object& layout = *win_itom_pos[static_cast<std::size_t>(aA - 1)];
  const Object& item = *win_itom[static_cast<std::size_t>(Random_itom)];
  for (int i = 0; i < aA; ++i) {
    place(item, *layout.child(static_cast<std::size_t>(i)), *win_itom_parent);
    co_await wait(0.15);
    app::play_sound(&Audio_controller::number_sound, i + 1);
    co_await wait_until(app::sound_silent);
  }
  co_await wait(0.5);
  const std::string& name = itoms[static_cast<std::size_t>(Random_itom)]->name();
  win__itom_text->get<Text>()->set_text(std::to_string(aA) + " " + name);
  win__itom_text->set_shown(true);
  app::play_sound(&Audio_controller::number_sound, aA);
  co_await wait_until(app::sound_silent);
  app::play_sound(itom_sound[static_cast<std::size_t>(Random_itom)]);
  co_await wait_until(app::sound_silent);
  invoke("ResetCounting", 1.0);
  invoke("NextQue", 1.0);
}

void CountManager::STOP_drag() {
  set_tapping(*Main_obj, false);
  set_dragging(*McqParent, false);
}

void CountManager::Stop_wrong_drag() {
  set_dragging(*McqParent, false);
}

void CountManager::Start_wrong_drag() {
  if (!answered(*McqParent)) set_dragging(*McqParent, true);
}

void CountManager::restart_drag() {
  if (!answered(*McqParent)) set_dragging(*McqParent, true, 3);
}

void CountManager::mcq_orderChange(Object& piece) {
  raise_piece(*McqParent, piece, 3, 1, 2);
}

void CountManager::Skip_() {
  // A hand left on screen would stay there: nothing else removes it while the hint is wanted.
  remove_hand(Hand_obj);
  skip_question(*this, {"ResetCounting", "NextQue"});
}

void CountManager::animatiom_off() {
  set_flag(Count_Charecter, "wait", false);
}

void CountManager::playAwakeSound() {
  app::play_sound(count_the_obj);
}

void CountManager::ResetCounting() {
  CountNo = 0;
  set_tapping(*Main_obj, true);
  engine().log("Reset");
}

void CountManager::countAudio_play() {
  app::play_sound(&Audio_controller::number_sound, CountNo);
}

void CountManager::sceneChange() {
  engine().load_scene(app::scene::Intro);
}

const Operations& CountManager::operations() const {
  static const Operations ops = Operations::of<CountManager>({
      {"NextQue", &CountManager::NextQue},
      {"win_panel_open", &CountManager::win_panel_open},
      {"Start_wrong_drag", &CountManager::Start_wrong_drag},
      {"restart_drag", &CountManager::restart_drag},
      {"animatiom_off", &CountManager::animatiom_off},
      {"playAwakeSound", &CountManager::playAwakeSound},
      {"ResetCounting", &CountManager::ResetCounting},
      {"sceneChange", &CountManager::sceneChange},
  });
  return ops;
}

}  // namespace nb::activities
