// The puzzle and quiz's number piece and its slot.
#pragma once

#include "activities/framework/answer_piece.h"
#include "platform/runtime.h"

namespace nb::activities {

// A number piece: touched, it says its number in the boy's voice and ends the hint. It keeps its
// place in the row while it is dragged; only a placed piece moves to the row's end.
class Puzzle_Drag : public AnswerPieceOf<Puzzle_Drag> {
 public:
  // Glides home with its touch image on: a slot that turned it off for a wrong drop lets go.
  void ResetPos() override;
  void on_end_drag(PointerEvent& event) override;
  std::string_view type_name() const override { return "Puzzle_Drag"; }

 protected:
  void touched() override;
  Component* controller() const override;
  const Canvas* canvas() const override;
  void raise_on_drag() override {}
};

// A slot of the sum, or the Quiz answer slot: takes the piece whose `size` equals its own, then
// holds 654 and takes nothing more.
class Puzzle_Drop : public ComponentOf<Puzzle_Drop>, public DropHandler {
 public:
  int size = 0;

  void on_drop(PointerEvent& event) override;
  // Clears "Drop" on both characters.
  void animatiom_off();
  const Operations& operations() const override;
  std::string_view type_name() const override { return "Puzzle_Drop"; }
};

}  // namespace nb::activities
