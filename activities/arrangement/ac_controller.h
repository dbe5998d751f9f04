// The arrangement activity's controller: four number pieces in the order drawn, four boxes that
// expect them sorted (smallest first in the ascending mode, largest first in the descending one),
// the cue of the mode, and the win panel that reads the numbers in order.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "activities/framework/question_controller.h"
#include "platform/runtime.h"

namespace nb::activities {

// Arrangement is the question loop with four pieces and four right drops to a win, one flag
// ("Drop") for every reaction of its two characters, and a mode chosen on the menu of the same
// scene (AC_DC_Controller). Win_Panel, Hint_hand, Hint_on, Hand_obj, touchtime, MyCanvas,
// rightDrop, win_title_text and win_titlename come from QuestionController.
class AC_Controller : public QuestionControllerOf<AC_Controller> {
 public:
  std::vector<ObjRef> AC_Itoms_OBJ;
  std::vector<ObjRef> DC_Itoms_OBJ;
  std::vector<ObjRef> AC_Win_OBJ;
  std::vector<ObjRef> DC_Win_OBJ;
  std::vector<std::string> Itoms_images;
  int val1 = 0, val2 = 1, val3 = 2, val4 = 3;
  int Random_itom = 0;
  std::vector<int> rn = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<ObjRef> mcq_pos;
  std::vector<ObjRef> mcq_numb;
  std::vector<ObjRef> ans_obj;
  ObjRef Mcq_parent;
  ObjRef win_itom_parent;
  ObjRef AC_Charecter, DC_Charecter;
  std::array<int, 4> numberA{};
  // The signs between the win panel's pictures, each shown as it is said.
  std::vector<ObjRef> win_sign;

  static CompRef<AC_Controller> instance_AC_Controller;
  static const QuestionRules kRules;

  void Next_AC_Que();
  void RandomPos();
  void random_Itom_Number();
  Sequence spawn_obj();
  Sequence Hint();
  Sequence itom_spawn() override;
  // The activity is left for the menu: its question, its sequences and its pending calls end
  // here, so that a mode opened again starts from one fresh question.
  void leave();

  // The box that accepts `number` in this question.
  Object& box_of(int number) const;

  void on_start() override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "AC_Controller"; }

 protected:
  const QuestionRules& rules() const override { return kRules; }
  Object& row() const override { return *Mcq_parent; }
  Characters characters() const override { return {AC_Charecter, DC_Charecter}; }
  Clip instruction() const override;
  std::string_view hint_key() const override;
  // On the menu one of the two voices calls the child back; in the activity the question's
  // nudge as usual.
  void idle_prompt() override;
  bool hand_wanted() const override;
};

}  // namespace nb::activities
