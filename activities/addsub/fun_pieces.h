// The fun scene's number piece, its answer slot and the tap that counts a picture.
#pragma once

#include "activities/addsub/fun_manager.h"
#include "activities/framework/question_controller.h"
#include "platform/runtime.h"

namespace nb::activities {

// A number piece: touched, it says its number in the girl's voice and ends the hint.
class Fun_Drag : public ActivityPieceOf<Fun_Drag, &Fun_manager::instance_Fun_manager> {
 public:
  std::string_view type_name() const override { return "Fun_Drag"; }

 protected:
  void touched() override;
};

// The answer slot of the written sum; it takes the piece whose `size` equals its own.
// Its "animatiom_off" clears "Drop" on the girl.
class Fun_Drop : public ActivityDropOf<Fun_Drop, &Fun_manager::instance_Fun_manager> {
 public:
  std::string_view type_name() const override { return "Fun_Drop"; }
};

// On every picture that counts: a tap counts it once, across both groups of an addition, with a
// badge and the count said aloud.
class Fun_Count_Click : public ComponentOf<Fun_Count_Click>, public TapHandler {
 public:
  void on_tap() override;
  std::string_view type_name() const override { return "Fun_Count_Click"; }
};

}  // namespace nb::activities
