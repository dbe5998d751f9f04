// The arrangement activity's number piece and answer box.
#pragma once

#include "activities/arrangement/ac_controller.h"
#include "activities/framework/question_controller.h"
#include "platform/runtime.h"

namespace nb::activities {

// A number piece: touched, it says its number in the selected voice and ends the hint. A drag
// leaves the row's order alone, since the placed pieces are kept at its end.
class Ac_Drag : public ActivityPieceOf<Ac_Drag, &AC_Controller::instance_AC_Controller> {
 public:
  std::string_view type_name() const override { return "Ac_Drag"; }

 protected:
  void touched() override;
  void raise_on_drag() override {}
};

// One of the four answer boxes; `size` is the number it accepts in this question.
class Ac_Drop : public ActivityDropOf<Ac_Drop, &AC_Controller::instance_AC_Controller> {
 public:
  std::string_view type_name() const override { return "Ac_Drop"; }
};

}  // namespace nb::activities
