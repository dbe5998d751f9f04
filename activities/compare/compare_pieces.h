// The compare activity's sign piece, answer box and the tap counters of the two groups.
#pragma once

#include "activities/compare/compare_manager.h"
#include "activities/framework/question_controller.h"
#include "platform/runtime.h"

namespace nb::activities {

// A sign piece: touched, it says its sign in the girl's voice and ends the hint.
class Compare_Drag
    : public ActivityPieceOf<Compare_Drag, &compare_manager::instance_compare_manager> {
 public:
  Clip sign;

  std::string_view type_name() const override { return "Compare_Drag"; }

 protected:
  void touched() override;
};

// The answer box between the groups; it takes the piece whose `size` equals its own.
// Its "animatiom_off" clears the character's "right" and "wrong1".
class Compare_drop
    : public ActivityDropOf<Compare_drop, &compare_manager::instance_compare_manager> {
 public:
  std::string_view type_name() const override { return "Compare_drop"; }
};

// On every picture of the left group: a tap counts it, once.
class compare_one_count : public ComponentOf<compare_one_count>, public TapHandler {
 public:
  void on_tap() override;
  std::string_view type_name() const override { return "compare_one_count"; }
};

// The same for the right group, which keeps its own count.
class compare_two_count : public ComponentOf<compare_two_count>, public TapHandler {
 public:
  void on_tap() override;
  std::string_view type_name() const override { return "compare_two_count"; }
};

}  // namespace nb::activities
