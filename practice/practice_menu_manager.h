// The practice menu: seven test buttons, the seven medal slots, and the award of a medal won in the
// test just passed, which flies from the medal panel to its slot.
#pragma once

#include <array>
#include <vector>

#include "platform/runtime.h"

namespace nb::practice {

class practice_menu_manager : public ComponentOf<practice_menu_manager> {
 public:
  std::vector<CompRef<Button>> AllBtn;
  // Indexed by test number: counting, compare, arrangement, addition, subtraction, random mix,
  // true or false.
  std::array<ObjRef, 7> medal;
  ObjRef BackBtn;
  ObjRef MEDAL;
  ObjRef medalPanel;
  Clip Count_Clip, Compare_Clip, Arrange_Clip, Add_Clip, Sub_Clip, t_f_Clip, random_Clip;
  float touchtime = 0;

  void Count_Click();
  void Compare_Click();
  void Arrenge_Click();
  void Addition_Click();
  void Subtraction_Click();
  void TF_Click();
  void RANDOM_Click();
  void sceneChange(int Scene_no);
  void WINNING_Clip_Play();
  Sequence medal_move();

  void on_start() override;
  void on_update(double dt) override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "practice_menu_manager"; }
};

// The medal keys by test number.
std::string_view medal_key(int test);
// A pending medal that names a test; 20 (nothing pending) and a damaged store's values do not.
bool names_a_test(int pending);

}  // namespace nb::practice
