// The addition and subtraction puzzle and quiz: one scene, two modes. Puzzle fills the three
// slots of a whole sum with its three digits; Quiz drops the result beside two fixed numbers. The
// win panel reads the sum aloud in the boy's voice, the line growing as it is read.
#pragma once

#include <string_view>
#include <vector>

#include "activities/addsub/sums.h"
#include "activities/framework/question_controller.h"
#include "platform/runtime.h"

namespace nb::activities {

// The value of a slot that holds its piece: no piece carries it, so a filled slot takes nothing.
inline constexpr int kFilled = 654;

// Win_Panel, Hint_hand, Hint_on, Hand_obj, touchtime, MyCanvas, win_title_text, win_titlename
// and rightDrop come from QuestionController.
class Puzzle_manager : public QuestionControllerOf<Puzzle_manager> {
 public:
  ObjRef puzzle_Boy;
  ObjRef Quiz_Boy;
  ObjRef plusObj;
  ObjRef minusObj;
  ObjRef Quiz_ans_obj;
  std::vector<ObjRef> Mcq_Pos;
  std::vector<ObjRef> mcq_number;
  std::vector<ObjRef> Obj_Pos;
  std::vector<ObjRef> Obj;
  int Number_1 = 0;
  int Number_2 = 0;
  int Ans = 0;
  int pos1 = 0, pos2 = 1, pos3 = 2;
  int Old2 = 0;
  ObjRef Mcq_Parent;
  ObjRef Obj_Parent;
  bool Addition_bool = false;
  bool Subtraction_bool = false;
  bool Puzzle_bool = false;
  bool Quiz_bool = false;
  ObjRef win__itom_text;
  // The Quiz answer and the first wrong choice, drawn before the second is.
  int val1 = 0, val2 = 0;

  static CompRef<Puzzle_manager> instance_Puzzle_manager;
  static const QuestionRules kPuzzleRules;
  static const QuestionRules kQuizRules;

  void playPuzzleSound();
  void playQuiz_AddSound();
  void playQuiz_SubSound();
  void random_Addition_no();
  void random_Subtracion_no();
  void RandomPos();
  void next_puzzle_que();
  Sequence spawn_puzzle_obj();
  void next_Quiz_que();
  Sequence spawn_Quiz_obj();
  Sequence Hint();
  Sequence itom_spawn() override;

  // The answer slot of Quiz mode: the first child of Quiz_ans_obj.
  Object& quiz_slot() const;
  // The scene's keys name exactly one operation and one mode.
  bool playable() const { return Addition_bool != Subtraction_bool && Puzzle_bool != Quiz_bool; }

  void on_start() override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "Puzzle_manager"; }

 protected:
  const QuestionRules& rules() const override { return Quiz_bool ? kQuizRules : kPuzzleRules; }
  Object& row() const override { return *Mcq_Parent; }
  Characters characters() const override { return {puzzle_Boy, Quiz_Boy}; }
  Clip instruction() const override;
  std::string_view hint_key() const override;
  void on_win_panel_open() override;

 private:
  // Either operation's hint key of this mode is still 0: the layout goes on to the hint.
  bool mode_hint_due() const;
  // The common start of both modes' questions: clear, show the sign, draw the sum.
  void clear_and_draw();
};

}  // namespace nb::activities
