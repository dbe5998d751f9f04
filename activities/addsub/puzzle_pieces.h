// The puzzle and quiz's number piece and its slot.
#pragma once

#include "activities/addsub/puzzle_manager.h"
#include "activities/framework/question_controller.h"
#include "platform/runtime.h"

namespace nb::activities {

// A number piece: touched, it says its number in the boy's voice and ends the hint. It keeps its
// place in the row while it is dragged; only a placed piece moves to the row's end.
class Puzzle_Drag : public ActivityPieceOf<Puzzle_Drag, &Puzzle_manager::instance_Puzzle_manager> {
 public:
  // Glides home with its touch image on: a slot that turned it off for a wrong drop lets go.
  void ResetPos() override;
  void on_end_drag(PointerEvent& event) override;
  std::string_view type_name() const override { return "Puzzle_Drag"; }

 protected:
  void touched() override;
  void raise_on_drag() override {}
};

// A slot of the sum, or the Quiz answer slot: takes the piece whose `size` equals its own, then
// holds 654 and takes nothing more. Its "animatiom_off" clears "Drop" on both characters.
class Puzzle_Drop : public ActivityDropOf<Puzzle_Drop, &Puzzle_manager::instance_Puzzle_manager> {
 public:
  // Every drop is written to the debug log before it is judged.
  void on_drop(PointerEvent& event) override;
  std::string_view type_name() const override { return "Puzzle_Drop"; }
};

}  // namespace nb::activities
