// The counting activity's answer piece, drop target and tap-to-count picture.
#pragma once

#include "activities/counting/count_manager.h"
#include "activities/framework/question_controller.h"
#include "platform/runtime.h"

namespace nb::activities {

// A number piece: touched, it says its number and ends the hint.
class Cound_Drag : public ActivityPieceOf<Cound_Drag, &CountManager::instance_CountManager> {
 public:
  std::string_view type_name() const override { return "Cound_Drag"; }

 protected:
  void touched() override;
};

// The drop target; `size` is the question's number.
// Its "animatiom_off" clears the character's "right" and "wrong1".
class Count_Drop : public ActivityDropOf<Count_Drop, &CountManager::instance_CountManager> {
 public:
  std::string_view type_name() const override { return "Count_Drop"; }
};

// On every picture of a question: a tap counts it, once.
class countClick : public ComponentOf<countClick>, public TapHandler {
 public:
  void on_tap() override;
  std::string_view type_name() const override { return "countClick"; }
};

}  // namespace nb::activities
