// The addition and subtraction menu: shows the operation the home screen chose and offers the
// three modes; a mode button saves its mode and voice and leaves through the fish transition.
#pragma once

#include "platform/runtime.h"

namespace nb::activities {

class Add_Sub_Menu_Control : public ComponentOf<Add_Sub_Menu_Control> {
 public:
  ObjRef Addition_flag;
  ObjRef Subtraction_Flag;
  ObjRef Puzzle_Btn;
  ObjRef Fun_Btn;
  ObjRef Quiz_btn;
  ObjRef Backbtn;
  float touchtime = 0;

  static CompRef<Add_Sub_Menu_Control> instance_Add_Sub_Menu_Control;

  void Puzzle_Click();
  void Quiz_Click();
  void Fun_Click();
  void scene_change(int scene_no);

  void on_start() override;
  void on_update(double dt) override;
  std::string_view type_name() const override { return "Add_Sub_Menu_Control"; }
};

}  // namespace nb::activities
