/*
 * Runs a practice test of ten questions, from choosing the test to leaving for the menu.
 * Preference keys set one flag in on_create(), and the matching row of kTests then supplies the
 * layout, the character and the names of the calls to make. Steps follow one another through
 * delayed invoke() calls by name, resolved in operations(). For each answer, count_answer() keeps
 * score and starts the feedback, and decided() schedules either the next question or the finish.
 * The random mix takes its layout and question from R_Que_name, indexed by Que_no.
 */
#include "practice/p_controller.h"

#include "activities/framework/question_loop.h"
#include "core/audio/audio_controller.h"
#include "core/fish/fish_anim.h"
#include "core/frame/prefs_keys.h"
#include "core/frame/scenes.h"
#include "practice/p_pieces.h"
#include "services/progress.h"

namespace nb::practice {

using activities::set_dragging;
using app::Audio_controller;

// Refers to the controller whose on_start() ran last; it is not yet set during on_create().
CompRef<P_Controller> P_Controller::instance_P_Controller;

namespace {

// What each test states for itself, in the order in which the flags are looked at.
struct Test {
  // A pointer to member lets on_create() set the flag and running_test() read it with no branch
  // per test.
  bool P_Controller::*flag;
  std::string_view key;
  int layout;  // child of All_Data; -1 for the random mix, which shows one per question
  int character;
  std::string_view first_question;
  std::string_view after_answer;
  std::string_view finish;
  int medal;  // the medal a pass wins
};

constexpr int kNoLayout = -1;

// The first row whose flag is set wins in running_test(). The call names must match entries in
// operations(). Medal numbers do not follow row order (true/false has 6, the random mix 5), and
// they must agree with those passed to finish(), since the progress record is looked up by them
// too.
const Test kTests[] = {
    {&P_Controller::Count_pBool, app::key::Count_pBool, 0, 0, "Count_Que", "Count_drop_ans",
     "count_finish", 0},
    {&P_Controller::Compare_pBool, app::key::Compare_pBool, 1, 1, "compare_Que", "Compare_drop_ans",
     "compare_finish", 1},
    {&P_Controller::Arrenge_pBool, app::key::Arrenge_pBool, 2, 1, "Arrange_Que", "Arr_drop_ans",
     "Arr_finish", 2},
    {&P_Controller::Addition_pBool, app::key::Addition_pBool, 3, 2, "Addtion_Que", "Add_drop_ans",
     "Add_finish", 3},
    {&P_Controller::Subtraction_pBool, app::key::Subtraction_pBool, 3, 0, "Addtion_Que",
     "Add_drop_ans", "Add_finish", 4},
    {&P_Controller::T_F_pBool, app::key::T_F_pBool, 4, 2, "T_F_Que", "T_F_Click_ans", "T_F_finish",
     6},
    {&P_Controller::Random_pBool, app::key::Random_pBool, kNoLayout, 1, "Random_Que",
     "Random_drop_ans", "Random_finish", 5},
};

// Null when no flag is set; callers then start no question and record nothing.
const Test* running_test(const P_Controller& c) {
  for (const Test& t : kTests)
    if (c.*t.flag) return &t;
  return nullptr;
}

// The running test in the parent's progress record.
const services::Subject* recorded_test(const P_Controller& c) {
  const Test* t = running_test(c);
  return t ? services::test_by_medal(t->medal) : nullptr;
}

// The random mix's question names, and the layout and question call each one asks for.
struct RandomQuestion {
  std::string_view names[2];
  QuestionKind kind;
  int layout;
  std::string_view question;
};

// Both names of a row lead to the same question: "Sub2" shows layout 3 and calls "Addtion_Que",
// just as "Add1" does.
const RandomQuestion kRandomQuestions[] = {
    {{"Count1", "Count2"}, QuestionKind::Counting, 0, "Count_Que"},
    {{"Compare1", "Compare2"}, QuestionKind::Compare, 1, "compare_Que"},
    {{"Arrange1", "Arrange2"}, QuestionKind::Arrangement, 2, "Arrange_Que"},
    {{"Add1", "Add2"}, QuestionKind::Sums, 3, "Addtion_Que"},
    {{"Sub1", "Sub2"}, QuestionKind::Sums, 3, "Addtion_Que"},
};

const RandomQuestion* random_question(std::string_view name) {
  for (const RandomQuestion& q : kRandomQuestions)
    if (name == q.names[0] || name == q.names[1]) return &q;
  return nullptr;
}

void set_text(const ObjRef& label, const std::string& text) {
  // A label that is not set is skipped, but one that is set must carry a Text.
  if (label) label->get<Text>()->set_text(text);
}

std::string counter_text(int que_no) {
  return std::to_string(que_no) + "/ 10";
}

void hide_children(const ObjRef& parent) {
  for (const auto& child : parent->children()) child->set_shown(false);
}

// Hides and shows again, so that its animation plays from the start.
void replay(const ObjRef& object) {
  object->set_shown(false);
  object->set_shown(true);
}

}  // namespace

// Must run before on_start(), which picks the test from these flags. If the keys for counting and
// addition both hold 1, addition wins. If no key holds 1, the flags keep the values they already
// had.
void P_Controller::on_create() {
  PreferenceStore& prefs = engine().prefs();
  // The last key that holds 1 decides, as each one found clears the others.
  for (const Test& t : kTests) {
    if (prefs.get_int(t.key) != 1) continue;
    for (const Test& other : kTests) this->*other.flag = false;
    this->*t.flag = true;
  }
}

void P_Controller::on_start() {
  // Clears any earlier win, so a medal is pending afterwards only if finish() records a pass.
  engine().prefs().set_int(app::key::Win_medal, app::key::kNoMedalPending);
  hide_children(All_Data);
  hide_children(All_Boy_Girl);
  instance_P_Controller = this;
  const Test* test = running_test(*this);
  if (!test) return;
  // The random mix has no layout of its own; -1 cast to an unsigned index would be far out of
  // range.
  if (test->layout != kNoLayout)
    All_Data->child(static_cast<std::size_t>(test->layout))->set_shown(true);
  All_Boy_Girl->child(static_cast<std::size_t>(test->character))->set_shown(true);
  // Questions count from 1, so 0 means none has been asked; raise_que_no() makes the step to 1.
  Que_no = 0;
  set_text(QueNo_txt, counter_text(0));
  rightDrop = 0;
  wrongDrop = 0;
  set_text(RightAns_txt, "0");
  set_text(WrongAns_txt, "0");
  if (auto* progress = services::Progress::instance.get()) progress->question_begins();
  invoke(test->first_question, 0.1);
}

void P_Controller::raise_que_no() {
  ++Que_no;
  set_text(QueNo_txt, counter_text(Que_no));
  m_decided = false;
}

// count_answer() changes only the numbers. The labels catch up here, when the after-answer or
// finish call runs.
void P_Controller::refresh_counts() {
  set_text(RightAns_txt, std::to_string(rightDrop));
  set_text(WrongAns_txt, std::to_string(wrongDrop));
}

// --- After an answer --------------------------------------------------------------------------

void P_Controller::next_question(std::string_view question) {
  refresh_counts();
  // decided() waits 0.7 seconds before the call that leads here, so the next question comes about
  // 1.7 seconds after the decision.
  invoke(question, 1);
}

void P_Controller::Count_drop_ans() {
  next_question("Count_Que");
}

void P_Controller::Compare_drop_ans() {
  next_question("compare_Que");
}

void P_Controller::Arr_drop_ans() {
  next_question("Arrange_Que");
}

void P_Controller::Add_drop_ans() {
  next_question("Addtion_Que");
}

void P_Controller::T_F_Click_ans() {
  next_question("T_F_Que");
}

void P_Controller::Random_drop_ans() {
  refresh_counts();
  invoke("enable_objectPos", 1);
  // Falls between the layout switch at 1 second and the question call at 1.1 (1 + 0.1). Run later,
  // it would remove whatever the new question had put under the cleared parents.
  invoke("Delet_Spawn_Obj", 1.05);
}

void P_Controller::enable_objectPos() {
  hide_children(All_Data);
  if (Que_no < 0 || Que_no >= static_cast<int>(R_Que_name.size())) return;
  // Que_no still counts the question just answered, so as a zero-based index it names the next
  // one: after question 3, entry 3 is the fourth name. current_name() subtracts 1 for the question
  // on screen.
  const RandomQuestion* q = random_question(R_Que_name[static_cast<std::size_t>(Que_no)]);
  if (!q) return;
  All_Data->child(static_cast<std::size_t>(q->layout))->set_shown(true);
  invoke(q->question, 0.1);
}

// Clears the parents of every question kind, because in the random mix the last question may have
// been any of them. All these references must be set.
void P_Controller::Delet_Spawn_Obj() {
  Win_Panel->set_shown(false);
  for (const ObjRef* parent :
       {&Count_main_Obj, &Count_Mcq_Parent, &Compare_Left_obj_parent, &Compare_Right_obj_parent,
        &Compare_McqParent, &Arr_Mcq_parent, &Empty_obj})
    (*parent)->remove_children();
  ac_obj->set_shown(false);
  Dc_obj->set_shown(false);
  Add_Mcq_Parent->remove_children();
  Add_Que_Parent->remove_children();
}

// --- The end of a test ------------------------------------------------------------------------

void P_Controller::count_finish() {
  finish(0);
}
void P_Controller::compare_finish() {
  finish(1);
}
void P_Controller::Arr_finish() {
  finish(2);
}
// Addition and subtraction share their calls, so only the flags tell which medal is due. Without
// either flag, a pass leaves Win_medal untouched.
void P_Controller::Add_finish() {
  if (Addition_pBool)
    finish(3);
  else if (Subtraction_pBool)
    finish(4);
  else
    finish(std::nullopt);
}
void P_Controller::T_F_finish() {
  finish(6);
}
void P_Controller::Random_finish() {
  finish(5);
}

// A pass needs all ten right; nine right and one wrong fails. The result goes to the progress
// record either way, but Win_medal is written only on a pass, well before sceneChange() loads the
// menu.
void P_Controller::finish(std::optional<int> medal) {
  if (auto* progress = services::Progress::instance.get())
    if (const services::Subject* test = recorded_test(*this))
      progress->test_done(test->id, rightDrop == 10);
  if (rightDrop == 10) {
    if (medal) engine().prefs().set_int(app::key::Win_medal, *medal);
    refresh_counts();
    engine().log("======PASS=====");
    Win_Panel->set_shown(true);
    start_sequence(winning_clip());
    Fail_panel->set_shown(false);
  } else {
    refresh_counts();
    engine().log("-----FAIL-----");
    Win_Panel->set_shown(false);
    Fail_panel->set_shown(true);
  }
  // back_() at 1.7 seconds schedules "BlueON" 2 seconds later, at 3.7, which leaves time before
  // the scene changes at 4.5.
  invoke("back_", 1.7);
  invoke("sceneChange", 4.5);
}

Sequence P_Controller::winning_clip() {
  co_await wait(0.5);
  app::play_sound(&Audio_controller::WINNING_CLIP);
}

void P_Controller::back_() {
  auto* fish = app::FishAnim::instance_FishAnim.get();
  // Without a fish only the transition is skipped; sceneChange() has its own timer and still runs.
  if (!fish) return;
  fish->transition_start();
  if (fish->Bluee) fish->Bluee->set_shown(false);
  fish->invoke("BlueON", 2);
}

void P_Controller::sceneChange() {
  engine().load_scene_async(app::scene::PracticeMenu)->allow_activation();
}

// --- Feedback ---------------------------------------------------------------------------------

void P_Controller::count_answer(bool right, std::string_view voice) {
  ++(right ? rightDrop : wrongDrop);
  // One answer a question: right is right at the first try.
  if (auto* progress = services::Progress::instance.get())
    if (const services::Subject* test = recorded_test(*this)) progress->answered(test->id, right);
  invoke(right ? "right_ans_animation" : "wrong_ans_animation", 0.5);
  app::audio_later(right ? "RightAns_audioPlay" : voice, 0.6);
  set_drop_flags(true);
}

void P_Controller::decided(Component& pulse) {
  m_decided = true;
  // Invoked on the component passed in, which need not be this controller, so that component has
  // to know the name.
  pulse.invoke("animatiom_off", 0.1);
  const Test* test = running_test(*this);
  if (!test) return;
  // Only exactly 10 ends the test: question 9 leads to the after-answer call in 0.7 seconds,
  // question 10 to the finish in 1.0.
  if (Que_no != 10)
    invoke(test->after_answer, 0.7);
  else
    invoke(test->finish, 1.0);
}

void P_Controller::right_ans_animation() {
  replay(right_ans_obj);
}

void P_Controller::wrong_ans_animation() {
  replay(wrong_ans_obj);
}

void P_Controller::animatiom_off() {
  set_drop_flags(false);
}

// Sets the flag on all characters, including the hidden ones, so it need not know which one the
// test shows.
void P_Controller::set_drop_flags(bool on) {
  for (const auto& character : All_Boy_Girl->children())
    activities::set_flag(character.get(), "Drop", on);
}

// --- Pieces -----------------------------------------------------------------------------------

void P_Controller::mcq_orderChange(Object& piece) {
  for (const ObjRef* row :
       {&Count_Mcq_Parent, &Compare_McqParent, &Arr_Mcq_parent, &Add_Mcq_Parent})
    activities::raise_piece(**row, piece, activities::kAllChildren, 2, 3);
}

void P_Controller::STOP_drag() {
  for (const ObjRef* row : {&Count_Mcq_Parent, &Compare_McqParent, &Empty_obj})
    set_dragging(**row, false);
}

void P_Controller::restart_drag() {
  for (const ObjRef* row :
       {&Count_Mcq_Parent, &Compare_McqParent, &Arr_Mcq_parent, &Empty_obj, &Add_Mcq_Parent})
    set_dragging(**row, true);
}

// A fixed test gives the same kind throughout, while the random mix depends on the current
// question's name. The true/false test has no branch here and yields None.
QuestionKind P_Controller::drop_kind() const {
  if (Count_pBool) return QuestionKind::Counting;
  if (Compare_pBool) return QuestionKind::Compare;
  if (Arrenge_pBool) return QuestionKind::Arrangement;
  if (Addition_pBool || Subtraction_pBool) return QuestionKind::Sums;
  if (Random_pBool) {
    const RandomQuestion* q = random_question(current_name());
    return q ? q->kind : QuestionKind::None;
  }
  return QuestionKind::None;
}

// False outside the random mix, even when the fixed test asks this very kind; drop_kind() covers
// both.
bool P_Controller::random_asks(QuestionKind kind) const {
  if (!Random_pBool) return false;
  const RandomQuestion* q = random_question(current_name());
  return q && q->kind == kind;
}

const std::string& P_Controller::current_name() const {
  // The result is a reference, so the fallback has to be static to outlive the call. It serves
  // Que_no 0, before the first question, and numbers beyond the list.
  static const std::string none;
  if (Que_no < 1 || Que_no > static_cast<int>(R_Que_name.size())) return none;
  return R_Que_name[static_cast<std::size_t>(Que_no - 1)];
}

// --- Every frame ------------------------------------------------------------------------------

void P_Controller::on_update(double dt) {
  // When the player has been idle long enough, the characters hold the "Drop" flag for 0.2 seconds
  // and a voice prompt follows at 0.6.
  if (!activities::idle_elapsed(touchtime, dt, engine(), Win_Panel)) return;
  set_drop_flags(true);
  invoke("animatiom_off", 0.2);
  app::audio_later("NoAns_audioPlay", 0.6);
}

const Operations& P_Controller::operations() const {
  // Built on the first call and kept. The strings are what invoke() looks up, so renaming one
  // means changing kTests, kRandomQuestions and the literal invoke() calls as well; the compiler
  // will not notice a mismatch.
  static const Operations ops = Operations::of<P_Controller>({
      {"Count_Que", &P_Controller::Count_Que},
      {"compare_Que", &P_Controller::compare_Que},
      {"Arrange_Que", &P_Controller::Arrange_Que},
      {"Addtion_Que", &P_Controller::Addtion_Que},
      {"T_F_Que", &P_Controller::T_F_Que},
      {"Random_Que", &P_Controller::Random_Que},
      {"Count_drop_ans", &P_Controller::Count_drop_ans},
      {"Compare_drop_ans", &P_Controller::Compare_drop_ans},
      {"Arr_drop_ans", &P_Controller::Arr_drop_ans},
      {"Add_drop_ans", &P_Controller::Add_drop_ans},
      {"T_F_Click_ans", &P_Controller::T_F_Click_ans},
      {"Random_drop_ans", &P_Controller::Random_drop_ans},
      {"count_finish", &P_Controller::count_finish},
      {"compare_finish", &P_Controller::compare_finish},
      {"Arr_finish", &P_Controller::Arr_finish},
      {"Add_finish", &P_Controller::Add_finish},
      {"T_F_finish", &P_Controller::T_F_finish},
      {"Random_finish", &P_Controller::Random_finish},
      {"True_Click", &P_Controller::True_Click},
      {"False_Click", &P_Controller::False_Click},
      {"enable_objectPos", &P_Controller::enable_objectPos},
      {"Delet_Spawn_Obj", &P_Controller::Delet_Spawn_Obj},
      {"right_ans_animation", &P_Controller::right_ans_animation},
      {"wrong_ans_animation", &P_Controller::wrong_ans_animation},
      {"animatiom_off", &P_Controller::animatiom_off},
      {"back_", &P_Controller::back_},
      {"sceneChange", &P_Controller::sceneChange},
      {"STOP_drag", &P_Controller::STOP_drag},
      {"restart_drag", &P_Controller::restart_drag},
  });
  return ops;
}

}  // namespace nb::practice
