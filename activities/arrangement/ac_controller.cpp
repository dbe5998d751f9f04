/*
 * Runs the arrangement questions: it draws four different digits, gives each box the one it
 * accepts, lays the pieces out, and after a win reads the sorted row aloud. The mode is looked up
 * from the menu controller's flags each time, so those must be set before Next_AC_Que runs. val1
 * to val4 keep the drawn order and numberA the sorted one; layout and hint start from the first,
 * boxes and read-out from the second. The read-out queues the next question, and leave breaks that
 * loop.
 */
#include "activities/arrangement/ac_controller.h"

#include <algorithm>
#include <functional>
#include <string>

#include "activities/arrangement/ac_dc_controller.h"
#include "activities/arrangement/ac_pieces.h"
#include "core/audio/audio_controller.h"
#include "core/frame/prefs_keys.h"

namespace nb::activities {

using app::Audio_controller;

CompRef<AC_Controller> AC_Controller::instance_AC_Controller;

const QuestionRules AC_Controller::kRules = {
    .next_question = "Next_AC_Que",
    .hint_key = app::key::AC_hint,
    .pieces = 4,
    .drops_to_win = 4,
    .rest_order = 2,
    .top_order = 3,
    .right_flag = "Drop",
    .wrong_flag = "Drop",
    .wait_flag = "Drop",
    .encourage_after = 0.5,
    .wrong_drop = WrongDrop::StopAndRestart,
    .idle_voice_after = 0.6,
    .win_log = "~~~~Win~~~~",
};

namespace {

enum class Mode { None, Ascending, Descending };

const AC_DC_Controller* menu() {
  return AC_DC_Controller::instance_AC_DC_Controller.get();
}

// None means that the menu controller is absent or no mode is open; if both flags were set,
// ascending would win.
Mode mode() {
  const AC_DC_Controller* m = menu();
  if (m && m->Ac_bool) return Mode::Ascending;
  if (m && m->Dc_bool) return Mode::Descending;
  return Mode::None;
}

void show_all(const std::vector<ObjRef>& objects, bool shown) {
  for (const ObjRef& o : objects) o->set_shown(shown);
}

}  // namespace

void AC_Controller::on_start() {
  instance_AC_Controller = this;
}

void AC_Controller::Next_AC_Que() {
  begin_question();
  show_all(AC_Win_OBJ, false);
  show_all(DC_Win_OBJ, false);
  show_all(win_sign, false);
  Mcq_parent->remove_children();
  win_itom_parent->remove_children();
  // Has to come before spawn_obj starts, which reads the drawn digits and Random_itom.
  RandomPos();
  show_all(AC_Itoms_OBJ, false);
  show_all(DC_Itoms_OBJ, false);
  start_sequence(spawn_obj());
}

void AC_Controller::RandomPos() {
  std::vector<int> numbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  val1 = take_random(engine().random(), numbers);
  val2 = take_random(engine().random(), numbers);
  val3 = take_random(engine().random(), numbers);
  val4 = take_random(engine().random(), numbers);
  // Drawing 7, 2, 9, 4 gives boxes that expect 2, 4, 7, 9 in ascending mode and 9, 7, 4, 2 in
  // descending mode; with no mode open the drawn order stays.
  numberA = {val1, val2, val3, val4};
  if (mode() == Mode::Ascending) std::sort(numberA.begin(), numberA.end());
  if (mode() == Mode::Descending) std::sort(numberA.begin(), numberA.end(), std::greater<>());
  for (std::size_t k = 0; k < numberA.size(); ++k) ans_obj[k]->get<Ac_Drop>()->size = numberA[k];
  random_Itom_Number();
}

void AC_Controller::random_Itom_Number() {
  Random_itom = deal_kind(engine().random(), rn, kAllKinds);
}

// The four digits differ, so at most one box matches. A number that is not in the question falls
// back to the first box, which keeps the returned reference valid.
Object& AC_Controller::box_of(int number) const {
  for (std::size_t k = 0; k < numberA.size(); ++k)
    if (numberA[k] == number) return *ans_obj[k];
  return *ans_obj[0];
}

Sequence AC_Controller::spawn_obj() {
  const Mode m = mode();
  if (m != Mode::None) {
    for (const ObjRef& picture : m == Mode::Ascending ? AC_Itoms_OBJ : DC_Itoms_OBJ) {
      picture->get<Image>()->sprite = Itoms_images[at(Random_itom)];
      picture->set_shown(true);
      app::play_sound(&Audio_controller::BubbleEffect_Clip);
      co_await wait(0.1);
    }
  }
  // The pieces go out in drawn order, because taking them from numberA would line them up as the
  // finished answer. Each digit is also the index of its piece in mcq_numb.
  const int drawn[] = {val1, val2, val3, val4};
  for (std::size_t i = 0; i < 4; ++i) {
    if (i > 0) co_await wait(0.1);
    place_with_bubble(*mcq_numb[at(drawn[i])], *mcq_pos[i], *Mcq_parent);
  }
  layout_done();
  // Either mode's hint still to be seen keeps the hint going; Hint itself asks only the open one.
  if (!hint_due(app::key::AC_hint, app::key::DC_hint)) co_return;
  co_await wait(1.0);
  start_sequence(Hint());
}

Sequence AC_Controller::Hint() {
  const AC_DC_Controller* m = menu();
  // Pairs the first place in the row with the box for the piece standing there: with 7, 2, 9, 4
  // drawn in ascending mode, that is the third box.
  return hint_cycle(*mcq_pos[0], box_of(val1), m ? m->ac_dc_canvas : ObjRef{}, true);
}

Sequence AC_Controller::itom_spawn() {
  const Mode m = mode();
  // With no mode there is no row to read, so the loop just moves on to the next question.
  if (m == Mode::None) {
    invoke("Next_AC_Que", 1.2);
    co_return;
  }
  const bool up = m == Mode::Ascending;
  // The ascending read-out is the boy's and the descending one the girl's, whatever voice is set.
  const std::vector<ObjRef>& pictures = up ? AC_Win_OBJ : DC_Win_OBJ;
  const auto numbers = up ? &Audio_controller::number_sound : &Audio_controller::G_number_sound;
  const auto word = up ? &Audio_controller::less : &Audio_controller::G_greater;
  // Pictures and signs are filled in while still hidden from Next_AC_Que, so the last question's
  // numbers don't show when they appear.
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    pictures[k]->get<Image>()->sprite = Itoms_images[at(Random_itom)];
    pictures[k]->child(0)->get<Text>()->set_text(std::to_string(numberA[k]));
  }
  for (const ObjRef& sign : win_sign) sign->get<Text>()->set_text(up ? "<" : ">");
  co_await wait(1.5);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    pictures[i]->set_shown(true);
    app::play_sound(numbers, numberA[i]);
    co_await wait_until(app::sound_silent);
    // A sign and its word follow each number but the last: 2, 4, 7, 9 is read with three "less"
    // between four numbers.
    if (i + 1 < pictures.size()) {
      if (i < win_sign.size()) win_sign[i]->set_shown(true);
      app::play_sound(word);
      co_await wait_until(app::sound_silent);
    }
  }
  invoke("Next_AC_Que", 1.2);
}

void AC_Controller::leave() {
  // Both this and drop_calls are needed: a read-out left running would queue Next_AC_Que again,
  // and a call already queued would start a question behind the menu.
  stop_sequences();
  drop_calls();
  remove_hand(Hand_obj);
  Win_Panel->set_shown(false);
  Mcq_parent->remove_children();
  rightDrop = 0;
  touchtime = 0;
}

Clip AC_Controller::instruction() const {
  const Audio_controller* audio = Audio_controller::instance_audioC.get();
  if (!audio) return {};
  switch (mode()) {
    case Mode::Ascending:
      return audio->AC_in;
    case Mode::Descending:
      return audio->DC_in;
    case Mode::None:
      break;
  }
  return {};
}

std::string_view AC_Controller::hint_key() const {
  return mode() == Mode::Ascending ? app::key::AC_hint : app::key::DC_hint;
}

void AC_Controller::idle_prompt() {
  const AC_DC_Controller* m = menu();
  // On the menu either voice is equally likely, as range gives 0 or 1. When neither the menu nor
  // the activity is shown, nothing is said.
  if (m && m->menu_shown()) {
    const bool boy = engine().random().range(0, 2) == 0;
    app::play_sound(boy ? &Audio_controller::No_ans : &Audio_controller::G_No_ans, 4);
  } else if (m && m->activity_shown()) {
    QuestionController::idle_prompt();
  }
}

bool AC_Controller::hand_wanted() const {
  const AC_DC_Controller* m = menu();
  return Hint_on && !(m && m->menu_shown());
}

const Operations& AC_Controller::operations() const {
  // The name must stay the same here, in kRules and in the invoke calls, since the next question
  // is started by that string.
  static const Operations ops = Operations::of<AC_Controller>(
      QuestionController::operations(), {{"Next_AC_Que", &AC_Controller::Next_AC_Que}});
  return ops;
}

}  // namespace nb::activities
