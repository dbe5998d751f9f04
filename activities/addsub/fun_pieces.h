// The fun scene's number piece, its answer slot and the tap that counts a picture.
#pragma once

#include "activities/framework/answer_piece.h"
#include "platform/runtime.h"

namespace nb::activities {

// A number piece: touched, it says its number in the girl's voice and ends the hint.
class Fun_Drag : public AnswerPieceOf<Fun_Drag> {
 public:
  std::string_view type_name() const override { return "Fun_Drag"; }

 protected:
  void touched() override;
  Component* controller() const override;
  const Canvas* canvas() const override;
};

// The answer slot of the written sum; it takes the piece whose `size` equals its own.
class Fun_Drop : public ComponentOf<Fun_Drop>, public DropHandler {
 public:
  int size = 0;

  void on_drop(PointerEvent& event) override;
  // Clears "Drop" on the girl.
  void animatiom_off();
  const Operations& operations() const override;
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
