// The counting activity's answer piece, drop target and tap-to-count picture.
#pragma once

#include "activities/framework/answer_piece.h"
#include "platform/runtime.h"

namespace nb::activities {

// A number piece: touched, it says its number and ends the hint.
class Cound_Drag : public AnswerPieceOf<Cound_Drag> {
 public:
  std::string_view type_name() const override { return "Cound_Drag"; }

 protected:
  void touched() override;
  Component* controller() const override;
  const Canvas* canvas() const override;
};

// The drop target; `size` is the question's number.
class Count_Drop : public ComponentOf<Count_Drop>, public DropHandler {
 public:
  int size = 0;

  void on_drop(PointerEvent& event) override;
  // Clears the character's "right" and "wrong1".
  void animatiom_off();
  const Operations& operations() const override;
  std::string_view type_name() const override { return "Count_Drop"; }
};

// On every picture of a question: a tap counts it, once.
class countClick : public ComponentOf<countClick>, public TapHandler {
 public:
  void on_tap() override;
  std::string_view type_name() const override { return "countClick"; }
};

}  // namespace nb::activities
