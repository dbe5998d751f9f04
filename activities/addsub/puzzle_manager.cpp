/*
 * Runs two modes on one question loop: puzzle, where three number pieces have to be placed, and
 * quiz, where one of three digits answers the sum. on_start() picks operation and mode from the
 * preferences and queues the first question by name. Either question method calls
 * clear_and_draw(), then starts the sequence that lays the question out and may go on to Hint().
 * After a win, itom_spawn() has the sum read and names the question method to come next. The sum,
 * the mode flags and pos1 are shared along this path.
 */
#include "activities/addsub/puzzle_manager.h"

#include "activities/addsub/puzzle_pieces.h"
#include "activities/framework/question_loop.h"
#include "core/audio/audio_controller.h"
#include "core/frame/prefs_keys.h"

namespace nb::activities {

using app::Audio_controller;

CompRef<Puzzle_manager> Puzzle_manager::instance_Puzzle_manager;

// A wrong drop on an empty slot freezes the free pieces; restart_drag then frees the whole row,
// placed pieces' switches too, but those keep their touch image off and stay on their slots.
const QuestionRules Puzzle_manager::kPuzzleRules = {
    .next_question = "next_puzzle_que",
    // One key for each operation and mode: hint_key().
    .hint_key = {},
    .pieces = 3,
    .drops_to_win = 3,
    .rest_order = 2,
    .top_order = 3,
    .right_flag = "Drop",
    .wrong_flag = "Drop",
    .wait_flag = "Drop",
    .wrong_drop = WrongDrop::StopAndRestart,
    .idle_voice_after = 0.6,
    .win_log = "~~~~Win~~~~",
    .wrong_log = "animation_True",
    .filled = kFilled,
    .verdict_first = true,
};

// One right drop wins a quiz; the other rules are the puzzle's. kPuzzleRules must stay defined
// above, since this copies it while the file's globals are initialised in order of definition.
const QuestionRules Puzzle_manager::kQuizRules = [] {
  QuestionRules r = kPuzzleRules;
  r.next_question = "next_Quiz_que";
  r.drops_to_win = 1;
  return r;
}();

void Puzzle_manager::on_start() {
  instance_Puzzle_manager = this;
  const PreferenceStore& prefs = engine().prefs();
  const int add = prefs.get_int(app::key::Addition_bool);
  const int sub = prefs.get_int(app::key::Subtraction_bool);
  const auto mode_step = [this, &prefs](std::string_view puzzle_hint, std::string_view quiz_hint,
                                        std::string_view quiz_intro) {
    const int puzzle = prefs.get_int(app::key::Puzzle_bool);
    const int quiz = prefs.get_int(app::key::Quiz_bool);
    // A pair other than 1 and 0 or 0 and 1 leaves both mode flags as they were.
    if (puzzle == 1 && quiz == 0) {
      Puzzle_bool = true;
      Quiz_bool = false;
      Quiz_ans_obj->set_shown(false);
      puzzle_Boy->set_shown(true);
      Quiz_Boy->set_shown(false);
      // A 0 in the key for this operation and mode keeps the hint on; the other three combinations
      // have keys of their own.
      Hint_on = prefs.get_int(puzzle_hint) == 0;
    } else if (puzzle == 0 && quiz == 1) {
      Puzzle_bool = false;
      Quiz_bool = true;
      Quiz_ans_obj->set_shown(true);
      puzzle_Boy->set_shown(false);
      Quiz_Boy->set_shown(true);
      // The quiz has a different intro for each operation, so its name is passed in and queued
      // here; the puzzle's single intro is queued below.
      invoke(quiz_intro, 1.1);
      Hint_on = prefs.get_int(quiz_hint) == 0;
    }
  };
  if (add == 1 && sub == 0) {
    Addition_bool = true;
    Subtraction_bool = false;
    mode_step(app::key::AP_hint, app::key::AQ_hint, "playQuiz_AddSound");
  } else if (add == 0 && sub == 1) {
    Addition_bool = false;
    Subtraction_bool = true;
    mode_step(app::key::SP_hint, app::key::SQ_hint, "playQuiz_SubSound");
  }
  if (Puzzle_bool) {
    invoke("next_puzzle_que", 1.3);
    invoke("playPuzzleSound", 1.1);
  }
  if (Quiz_bool) invoke("next_Quiz_que", 1.3);
}

void Puzzle_manager::playPuzzleSound() {
  app::play_sound(&Audio_controller::puzzle_in);
}

void Puzzle_manager::playQuiz_AddSound() {
  app::play_sound(&Audio_controller::Adition_quiz_in);
}

void Puzzle_manager::playQuiz_SubSound() {
  app::play_sound(&Audio_controller::sub_quiz_in);
}

Clip Puzzle_manager::instruction() const {
  auto* audio = Audio_controller::instance_audioC.get();
  if (!audio) return {};
  if (Puzzle_bool) return audio->puzzle_in;
  return Addition_bool ? audio->Adition_quiz_in : audio->sub_quiz_in;
}

void Puzzle_manager::random_Addition_no() {
  take_sum(*this, draw_addition(engine().random(), Old2, 0), '+');
}

void Puzzle_manager::random_Subtracion_no() {
  take_sum(*this, draw_subtraction(engine().random(), Old2), '-');
}

void Puzzle_manager::RandomPos() {
  const std::vector<int> slots = deal_slots(engine().random());
  pos1 = slots[0];
  pos2 = slots[1];
  pos3 = slots[2];
}

void Puzzle_manager::clear_and_draw() {
  begin_question();
  Mcq_Parent->remove_children();
  Obj_Parent->remove_children();
  if (Addition_bool) {
    plusObj->set_shown(true);
    minusObj->set_shown(false);
    random_Addition_no();
  }
  if (Subtraction_bool) {
    minusObj->set_shown(true);
    plusObj->set_shown(false);
    random_Subtracion_no();
  }
}

void Puzzle_manager::next_puzzle_que() {
  clear_and_draw();
  start_sequence(spawn_puzzle_obj());
}

Sequence Puzzle_manager::spawn_puzzle_obj() {
  // Obj and mcq_number are indexed by the number itself, without the minus one of the fun scene's
  // layouts, so a 0 in the sum uses the entry at index 0.
  place_with_bubble(*Obj[at(Number_1)], *Obj_Pos[0], *Obj_Parent);
  co_await wait(0.1);
  place_with_bubble(*Obj[at(Number_2)], *Obj_Pos[1], *Obj_Parent);
  co_await wait(0.1);
  place_with_bubble(*Obj[at(Ans)], *Obj_Pos[2], *Obj_Parent);
  co_await wait(0.1);
  RandomPos();
  // pos1, pos2 and pos3 belong to the first number, the second number and the answer. For 2 + 3 =
  // 5 with slots 2, 0, 1 dealt, the 2 goes to place 2, the 3 to place 0 and the 5 to place 1.
  place_with_bubble(*mcq_number[at(Number_1)], *Mcq_Pos[at(pos1)], *Mcq_Parent);
  co_await wait(0.1);
  place_with_bubble(*mcq_number[at(Ans)], *Mcq_Pos[at(pos3)], *Mcq_Parent);
  co_await wait(0.1);
  place_with_bubble(*mcq_number[at(Number_2)], *Mcq_Pos[at(pos2)], *Mcq_Parent);
  layout_done();
  if (!mode_hint_due()) co_return;
  co_await wait(1.0);
  start_sequence(Hint());
}

void Puzzle_manager::next_Quiz_que() {
  clear_and_draw();
  // The size is set after clear_and_draw(), which draws the sum, and before the pieces appear, so
  // that the slot already expects this question's answer when a piece can be dropped.
  quiz_slot().get<Puzzle_Drop>()->size = Ans;
  RandomPos();
  start_sequence(spawn_Quiz_obj());
}

Sequence Puzzle_manager::spawn_Quiz_obj() {
  // The sum's own numbers stand fixed: they neither move nor speak.
  place_with_bubble(*mcq_number[at(Number_1)], *Obj_Pos[0], *Obj_Parent)
      .get<Puzzle_Drag>()
      ->set_enabled(false);
  co_await wait(0.1);
  place_with_bubble(*mcq_number[at(Number_2)], *Obj_Pos[1], *Obj_Parent)
      .get<Puzzle_Drag>()
      ->set_enabled(false);
  co_await wait(0.1);
  val1 = Ans;
  const auto others = other_digits(engine().random(), val1);
  val2 = others[0];
  const int val3 = others[1];
  // Here pos1 holds the answer, not the first number as in the puzzle; Hint() relies on pos1 in
  // both modes. The wrong digits take pos2 and pos3.
  place_with_bubble(*mcq_number[at(val2)], *Mcq_Pos[at(pos2)], *Mcq_Parent);
  co_await wait(0.1);
  place_with_bubble(*mcq_number[at(val1)], *Mcq_Pos[at(pos1)], *Mcq_Parent);
  co_await wait(0.1);
  place_with_bubble(*mcq_number[at(val3)], *Mcq_Pos[at(pos3)], *Mcq_Parent);
  layout_done();
  if (!mode_hint_due()) co_return;
  co_await wait(1.0);
  start_sequence(Hint());
}

bool Puzzle_manager::mode_hint_due() const {
  return Puzzle_bool ? hint_due(app::key::AP_hint, app::key::SP_hint)
                     : hint_due(app::key::AQ_hint, app::key::SQ_hint);
}

std::string_view Puzzle_manager::hint_key() const {
  // These keys must match the ones that on_start() and mode_hint_due() use for the same operation
  // and mode.
  if (Addition_bool) return Puzzle_bool ? app::key::AP_hint : app::key::AQ_hint;
  return Puzzle_bool ? app::key::SP_hint : app::key::SQ_hint;
}

Sequence Puzzle_manager::Hint() {
  // From the piece of the first number to its slot, or from the answer to the answer slot.
  return hint_cycle(*Mcq_Pos[at(pos1)], Puzzle_bool ? *Obj_Pos[0] : *Quiz_ans_obj);
}

Object& Puzzle_manager::quiz_slot() const {
  // The drop component sits on the first child, so nothing may be added before it under
  // Quiz_ans_obj.
  return *Quiz_ans_obj->child(0);
}

void Puzzle_manager::on_win_panel_open() {
  win__itom_text->set_shown(false);
}

Sequence Puzzle_manager::itom_spawn() {
  // The numbers are read from the members after this wait, so no new sum may be drawn before it
  // ends.
  co_await wait(1.2);
  auto* audio = Audio_controller::instance_audioC.get();
  if (!audio) co_return;
  const SumVoice voice{&audio->number_sound, Addition_bool ? &audio->plus : &audio->minus,
                       &audio->equal};
  start_sequence(read_sum(*this, *win__itom_text, {Number_1, Number_2, Ans},
                          Addition_bool ? '+' : '-', voice,
                          Puzzle_bool ? "next_puzzle_que" : "next_Quiz_que"));
}

const Operations& Puzzle_manager::operations() const {
  // The names given to invoke(), the rules and read_sum() are plain strings, so an entry here has
  // to be spelled exactly as where it is used. The table is built once, at the first call.
  static const Operations ops =
      Operations::of<Puzzle_manager>(QuestionController::operations(),
                                     {{"next_puzzle_que", &Puzzle_manager::next_puzzle_que},
                                      {"next_Quiz_que", &Puzzle_manager::next_Quiz_que},
                                      {"playPuzzleSound", &Puzzle_manager::playPuzzleSound},
                                      {"playQuiz_AddSound", &Puzzle_manager::playQuiz_AddSound},
                                      {"playQuiz_SubSound", &Puzzle_manager::playQuiz_SubSound}});
  return ops;
}

}  // namespace nb::activities
