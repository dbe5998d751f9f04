// The compare activity's controller: a left and a right group of pictures, three sign pieces for
// the box between them, and the win panel that counts both groups aloud and reads the comparison.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "activities/framework/question_controller.h"
#include "platform/runtime.h"

namespace nb::activities {

// Compare is the question loop with the girl's voice, two groups that count by tapping, and sign
// pieces. Win_Panel, Hint_hand, Hint_on, Hand_obj, touchtime, MyCanvas, win_title_text and
// win_titlename come from QuestionController.
class compare_manager : public QuestionControllerOf<compare_manager> {
 public:
  int compare_Number_1 = 0;
  int compare_Number_2 = 0;
  std::vector<ObjRef> position_obj1;
  std::vector<ObjRef> position_obj2;
  std::vector<ObjRef> Left_obj;
  std::vector<ObjRef> Right_obj;
  std::vector<ObjRef> win_itom;
  std::vector<ObjRef> win_L_itom_pos;
  std::vector<ObjRef> win_R_itom_pos;
  ObjRef left_obj_parent;
  ObjRef right_obj_parent;
  ObjRef McqParent;
  ObjRef ans_obj;
  ObjRef win_L_itom_parent;
  ObjRef win_R_itom_parent;
  int Count_one = 0;
  int count_Two = 0;
  // Slots of the "=", the ">" and the "<" piece.
  int pos1 = 0, pos2 = 1, pos3 = 2;
  std::vector<ObjRef> McqPos;
  ObjRef countNo_image;
  ObjRef mcq1;  // "="
  ObjRef mcq2;  // ">"
  ObjRef mcq3;  // "<"
  ObjRef L_count;
  ObjRef R_count;
  ObjRef win_countSymbol;
  int Random_itomNo = 0;
  ObjRef win__itom_text;
  std::vector<int> rn = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  ObjRef Comp_Charecter;
  Clip comp_the_obj;

  static CompRef<compare_manager> instance_compare_manager;
  static const QuestionRules kRules;

  void compare_next();
  void random_compare_no();
  void RandomPos();
  Sequence spawn_obj();
  Sequence Hint();
  Sequence itom_spawn() override;

  // The sign that makes "left number, sign, right number" true: ">", "=" or "<".
  std::string_view right_sign() const;
  // The slot of the piece that carries it.
  int right_slot() const;

  void on_start() override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "compare_manager"; }

 protected:
  // Both groups' pictures stop counting.
  void stop_tapping() override;
  const QuestionRules& rules() const override { return kRules; }
  Object& row() const override { return *McqParent; }
  Characters characters() const override { return {Comp_Charecter}; }
  Clip instruction() const override { return comp_the_obj; }
  void on_win_panel_open() override;
};

// The value the right sign piece and the answer box share; the other two pieces have 0.
inline constexpr int kRightSign = 11;

// Picture scale of both groups and of the win panel, set by the larger of the two groups.
float group_scale(int larger);

}  // namespace nb::activities
