// The questions of the addition, subtraction and true-or-false tests, and the plan of the random
// mix, which asks the other tests' questions.
#include "activities/framework/answer_piece.h"
#include "activities/framework/question_loop.h"
#include "core/audio/audio_controller.h"
#include "practice/p_controller.h"
#include "practice/p_pieces.h"

namespace nb::practice {

using activities::at;
using activities::kAllKinds;
using activities::place;

namespace {

// A copy of a number tile that only shows its number: it cannot be dragged.
void place_fixed(const Object& tmpl, const Object& marker, Object& container) {
  place(tmpl, marker, container).get<P_Drag>()->set_dragging(false);
}

void set_text(const ObjRef& label, const char* text) {
  label->get<Text>()->set_text(text);
}

const std::string_view kRandomNames[] = {"Count1", "Compare1", "Arrange1", "Add1", "Sub1",
                                         "Count2", "Compare2", "Arrange2", "Add2", "Sub2"};

}  // namespace

void P_Controller::random_Addition_no() {
  Random& random = engine().random();
  int a = 0, b = 0;
  do {
    a = random.range(1, 10);
    b = random.range(0, 10);
  } while (a + b < 1 || a + b > 9);
  Number_A = a;
  Number_B = b;
  Number_Ans = a + b;
  engine().log(std::to_string(a) + " + " + std::to_string(b) + " = " + std::to_string(Number_Ans));
}

void P_Controller::random_Subtracion_no() {
  Random& random = engine().random();
  int a = 0, b = 0;
  do {
    a = random.range(1, 10);
    b = random.range(1, 10);
  } while (a < b);
  Number_A = a;
  Number_B = b;
  Number_Ans = a - b;
  engine().log(std::to_string(a) + " - " + std::to_string(b) + " = " + std::to_string(Number_Ans));
}

void P_Controller::RandomPos_ADD() {
  Add_pos = activities::deal_slots(engine().random(), 5);
}

void P_Controller::Addtion_Que() {
  Score = 0;
  Drop_Count = 0;
  Add_Mcq_Parent->remove_children();
  Add_Que_Parent->remove_children();
  raise_que_no();
  RandomPos_ADD();
  const std::string& name = current_name();
  const bool subtract = Subtraction_pBool || (Random_pBool && (name == "Sub1" || name == "Sub2"));
  for (std::size_t i = 0; i < 3; ++i) {
    if (subtract)
      random_Subtracion_no();
    else
      random_Addition_no();
    set_text(plus_minus[i], subtract ? "-" : "+");
    const Object& row = *Add_Que_Pos[i];
    place_fixed(*Add_Num[at(Number_A)], *row.child(0), *Add_Que_Parent);
    place_fixed(*Add_Num[at(Number_B)], *row.child(1), *Add_Que_Parent);
    open_target(place(*Add_Ans_Obj, *row.child(2), *Add_Que_Parent), Number_Ans);
    place(*Add_Num[at(Number_Ans)], *Add_Mcq_Pos[at(Add_pos[i])], *Add_Mcq_Parent);
  }
  // Two more numbers, which may match a result or each other.
  for (std::size_t slot = 3; slot < 5; ++slot) {
    const int d = engine().random().range(1, 10);
    place(*Add_Num[at(d)], *Add_Mcq_Pos[at(Add_pos[slot])], *Add_Mcq_Parent);
  }
}

// --- True or false ----------------------------------------------------------------------------

void P_Controller::T_F_Que() {
  TF_Que_Parent->remove_children();
  raise_que_no();
  True_button->interactable = true;
  False_button->interactable = true;
  if (engine().random().range(0, 2) == 1) {
    set_text(plus_minus_txt, "+");
    random_Addition_no();
  } else {
    set_text(plus_minus_txt, "-");
    random_Subtracion_no();
  }
  place_fixed(*TF_Num[at(Number_A)], *TF_Que_Pos[0], *TF_Que_Parent);
  place_fixed(*TF_Num[at(Number_B)], *TF_Que_Pos[1], *TF_Que_Parent);
  boolValue = engine().random().range(0, 2) == 0;
  int shown = Number_Ans;
  if (boolValue) {
    engine().log("It's true!");
  } else {
    // One off, and never past the highest tile.
    shown = Number_Ans == 9 ? 8 : Number_Ans + 1;
    engine().log("It's false!");
  }
  place_fixed(*TF_Num[at(shown)], *TF_Que_Pos[2], *TF_Que_Parent);
}

void P_Controller::True_Click() {
  answer_statement(true);
}

void P_Controller::False_Click() {
  answer_statement(false);
}

void P_Controller::answer_statement(bool said_true) {
  // The buttons are off until the next statement; a call by name meanwhile changes nothing.
  if (question_decided() || Que_no == 0) return;
  app::play_sound(&app::Audio_controller::Drop_clip);
  True_button->interactable = false;
  False_button->interactable = false;
  const bool right = said_true == boolValue;
  if (!right) {
    Button* pressed = (said_true ? True_button : False_button).get();
    if (pressed) activities::not_this_one(pressed->object());
  }
  count_answer(right, said_true ? "WrongAns_audioPlay" : "wrongAns_practice");
  decided(*this);
}

// --- The random mix ---------------------------------------------------------------------------

void P_Controller::Random_Que() {
  // The pool holds the names' places in their starting order; each draw takes one out.
  std::vector<int> pool;
  for (int i = 0; i < static_cast<int>(std::size(kRandomNames)); ++i) pool.push_back(i);
  for (std::string& name : R_Que_name)
    name = std::string(kRandomNames[at(activities::take_random(engine().random(), pool))]);
  enable_objectPos();
}

}  // namespace nb::practice
