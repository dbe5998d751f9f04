// Fun addition and subtraction: the sum as pictures that can be tapped to count, written out with
// an answer slot, and a win panel that replays it with pictures, counting aloud, greying out what
// is taken away, before it reads the sum line in the girl's voice.
#pragma once

#include <string_view>
#include <vector>

#include "activities/addsub/sums.h"
#include "activities/framework/question_controller.h"
#include "platform/runtime.h"

namespace nb::activities {

// Win_Panel, Hint_hand, Hint_on, Hand_obj, touchtime, MyCanvas, win_title_text and win_titlename
// come from QuestionController.
class Fun_manager : public QuestionControllerOf<Fun_manager> {
 public:
  ObjRef plusObj, plus_2Obj;
  ObjRef minusObj;
  ObjRef Quiz_ans_obj;
  std::vector<ObjRef> Mcq_Pos;
  std::vector<ObjRef> mcq_number;
  std::vector<ObjRef> L_Obj_Pos;
  std::vector<ObjRef> add_Obj;
  std::vector<ObjRef> R_Obj_Pos;
  std::vector<ObjRef> Sub_Obj_Pos;
  std::vector<ObjRef> Sub_Obj;
  std::vector<ObjRef> win_itom;
  std::vector<ObjRef> win_L_itom_pos, win_R_itom_pos, win_Sub_Obj_Pos;
  int Number_1 = 0, Number_2 = 0, Ans = 0;
  int pos1 = 0, pos2 = 1, pos3 = 2;
  int CountNo = 0;
  int Random_itomNo = 0;
  int Old2 = 0;
  std::vector<int> rn = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  ObjRef Mcq_Parent;
  ObjRef L_Obj_Parent, R_Obj_parent;
  ObjRef Sub_obj_parent;
  ObjRef countImageNo;
  ObjRef win_L_itom_parent, win_R_itom_parent;
  ObjRef win_Sub_itom_parent;
  ObjRef win_SO_itom_parent;
  bool Addition_bool = false, Subtraction_bool = false;
  ObjRef A, B;
  ObjRef win_middle_Symbol;
  Color Sub_Color;
  ObjRef win__itom_text;
  ObjRef Fun_Charecter;

  static CompRef<Fun_manager> instance_Fun_manager;
  static const QuestionRules kRules;

  void random_Addition_no();
  void random_Subtracion_no();
  void RandomPos();
  void next_Fun_que();
  Sequence spawn_obj();
  Sequence Hint();
  Sequence itom_spawn() override;

  void on_start() override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "Fun_manager"; }

 protected:
  // The pictures that stay stop counting; the taken-away ones never counted.
  void stop_tapping() override;
  const QuestionRules& rules() const override { return kRules; }
  Object& row() const override { return *Mcq_Parent; }
  Characters characters() const override { return {Fun_Charecter}; }
  Clip instruction() const override;
  std::string_view hint_key() const override;
  void on_win_panel_open() override;
};

// Picture scale of a question, set by its larger group (the whole group of a subtraction).
float fun_scale(int larger);

// The taken-away mark of a picture: a child of this name, shown once the picture is taken away.
inline constexpr std::string_view kTakenAwayMark = "taken_away";

}  // namespace nb::activities
