// The practice test controller: one ten-question test per visit of its scene. It reads the test
// that the practice menu chose, shows that test's question layout and character, asks ten
// questions, counts right and wrong answers, and ends with the win panel (ten right) or the fail
// panel, the pending medal on a pass, and the way back to the practice menu.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime.h"

namespace nb::practice {

// The kinds of question a drop can belong to; true or false is answered by buttons, not drops.
enum class QuestionKind { None, Counting, Compare, Arrangement, Sums };

class P_Controller : public ComponentOf<P_Controller> {
 public:
  static CompRef<P_Controller> instance_P_Controller;

  CompRef<Canvas> MyCanvas;
  ObjRef QueNo_txt;
  ObjRef RightAns_txt, WrongAns_txt;
  ObjRef Win_Panel;
  ObjRef Fail_panel;
  ObjRef All_Boy_Girl;
  ObjRef All_Data;
  ObjRef right_ans_obj, wrong_ans_obj;
  float touchtime = 0;

  bool Count_pBool = false;
  int rightDrop = 0, wrongDrop = 0;
  int Que_no = 0;
  // Counting; the places, values and picture kind also serve compare and arrangement.
  int pos1 = 0, pos2 = 1, pos3 = 2, pos4 = 3;
  int val1 = 0, val2 = 1, val3 = 2, val4 = 3;
  int aA = 0;
  int old = 0;
  int Random_itom = 0;
  std::vector<ObjRef> Count_positions;
  std::vector<ObjRef> Count_itoms;
  std::vector<ObjRef> Count_mcq_countNo;
  std::vector<ObjRef> Count_mcq_pos;
  ObjRef Count_main_Obj;
  ObjRef Count_Mcq_Parent;
  ObjRef Count_ans_obj;

  bool Compare_pBool = false;
  int Compare_Random_itomNo = 0;
  int compare_Number_1 = 1, compare_Number_2 = 1;
  std::vector<ObjRef> Compare_position_obj1, Compare_position_obj2;
  std::vector<ObjRef> Compare_McqPos;
  std::vector<ObjRef> Compare_Left_obj, Compare_Right_obj;
  ObjRef Compare_Left_obj_parent, Compare_Right_obj_parent;
  ObjRef Compare_McqParent;
  ObjRef Compare_ans_obj;
  ObjRef Compare_mcq1, Compare_mcq2, Compare_mcq3;

  bool Arrenge_pBool = false;
  int Score = 0, Drop_Count = 0;
  std::vector<ObjRef> AC_Itoms_OBJ, DC_Itoms_OBJ;
  std::vector<std::string> Arr_Itoms_images;
  std::vector<ObjRef> Arr_mcq_pos;
  std::vector<ObjRef> Arr_mcq_numb;
  std::vector<ObjRef> Arr_ans_obj;
  ObjRef Arr_Mcq_parent;
  ObjRef ac_obj, Dc_obj;
  ObjRef Empty_obj;

  bool Addition_pBool = false;
  int Number_A = 0, Number_B = 0, Number_Ans = 0;
  std::vector<ObjRef> Add_Num;
  std::vector<ObjRef> Add_Que_Pos;
  std::vector<ObjRef> Add_Mcq_Pos;
  ObjRef Add_Ans_Obj;
  ObjRef Add_Que_Parent;
  ObjRef Add_Mcq_Parent;
  std::vector<int> Add_pos = std::vector<int>(5, 0);
  std::vector<ObjRef> plus_minus;

  bool Subtraction_pBool = false, T_F_pBool = false;
  ObjRef plus_minus_txt;
  std::vector<ObjRef> TF_Num;
  std::vector<ObjRef> TF_Que_Pos;
  ObjRef TF_Que_Parent;
  CompRef<Button> True_button, False_button;
  bool boolValue = false;

  bool Random_pBool = false;
  std::array<std::string, 10> R_Que_name;
  std::vector<int> rn = {0, 1, 2, 3, 4, 5, 6, 7, 8};

  // --- The question kinds ---------------------------------------------------------------------
  void Count_Que();
  void compare_Que();
  void Arrange_Que();
  void Addtion_Que();
  void T_F_Que();
  void Random_Que();
  void random_Itom_Number();
  void randomNumber_Count();
  void RandomPos_Count();
  void random_compare_no();
  void compare_RandomPos();
  void Arr_RandomPos(int direction);
  void random_Addition_no();
  void random_Subtracion_no();
  void RandomPos_ADD();
  void True_Click();
  void False_Click();

  // --- The question cycle ---------------------------------------------------------------------
  void Count_drop_ans();
  void Compare_drop_ans();
  void Arr_drop_ans();
  void Add_drop_ans();
  void T_F_Click_ans();
  void Random_drop_ans();
  void count_finish();
  void compare_finish();
  void Arr_finish();
  void Add_finish();
  void T_F_finish();
  void Random_finish();
  void enable_objectPos();
  void Delet_Spawn_Obj();
  void right_ans_animation();
  void wrong_ans_animation();
  void animatiom_off();
  void back_();
  void sceneChange();

  // --- Used by the pieces and targets ---------------------------------------------------------
  void mcq_orderChange(Object& piece);
  void STOP_drag();
  void restart_drag();

  // The kind of the question being asked, for the judge of a drop: by the first test flag in the
  // order counting, compare, arrangement, addition or subtraction, random mix; in the random mix
  // by the name of the current question.
  QuestionKind drop_kind() const;
  // The random mix is asking a question of this kind ("Compare1" or "Compare2" for compare).
  bool random_asks(QuestionKind kind) const;
  // The name of the question being asked in the random mix; empty before the first.
  const std::string& current_name() const;
  // Counts one more right or wrong answer and gives its feedback; a wrong one is encouraged by the
  // audio controller's operation `voice`.
  void count_answer(bool right, std::string_view voice = "wrongAns_practice");
  // A question is decided: `pulse` clears the characters' "Drop" 0.1 s later, and the test moves
  // on to its after-answer operation, or to its finish after the tenth question.
  void decided(Component& pulse);
  // The current question has been decided; its targets take no further answers.
  bool question_decided() const { return m_decided; }

  void on_create() override;
  void on_start() override;
  void on_update(double dt) override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "P_Controller"; }

 private:
  // Raises `Que_no` and shows it on the question counter; the question is open again.
  void raise_que_no();
  void refresh_counts();
  // The after-answer step of every test but the random mix: the counts, then `question` in 1 s.
  void next_question(std::string_view question);
  // Ends the test: the win panel and the pending medal `medal` on ten right, else the fail panel;
  // then the fish transition and the way back to the practice menu.
  void finish(std::optional<int> medal);
  void set_drop_flags(bool on);
  // Everything every question operation says to the drop targets it opens: the judge is on, the
  // send-back is off, and the target accepts `size`.
  static void open_target(Object& target, int size);
  Sequence winning_clip();
  // The true or false button: right when it says what the statement is.
  void answer_statement(bool said_true);

  bool m_decided = false;
};

}  // namespace nb::practice
