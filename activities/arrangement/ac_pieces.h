// The arrangement activity's number piece and answer box.
#pragma once

#include "activities/framework/answer_piece.h"
#include "platform/runtime.h"

namespace nb::activities {

// A number piece: touched, it says its number in the selected voice and ends the hint. A drag
// leaves the row's order alone, since the placed pieces are kept at its end.
class Ac_Drag : public AnswerPieceOf<Ac_Drag> {
 public:
  std::string_view type_name() const override { return "Ac_Drag"; }

 protected:
  void touched() override;
  Component* controller() const override;
  const Canvas* canvas() const override;
  void raise_on_drag() override {}
};

// One of the four answer boxes; `size` is the number it accepts in this question.
class Ac_Drop : public ComponentOf<Ac_Drop>, public DropHandler {
 public:
  int size = 0;

  void on_drop(PointerEvent& event) override;
  // Clears "Drop" on both characters.
  void animatiom_off();
  const Operations& operations() const override;
  std::string_view type_name() const override { return "Ac_Drop"; }
};

}  // namespace nb::activities
