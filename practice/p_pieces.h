// The practice tests' drag and drop. Unlike the guided activities, a practice target keeps every
// piece dropped on it, right or wrong, and counts the answer once its question is complete; a
// target that has had its answer turns into a send-back target.
#pragma once

#include <cstdint>
#include <string>

#include "activities/framework/answer_piece.h"
#include "platform/runtime.h"

namespace nb::practice {

// A number or sign piece. It locks by switching its whole component off, and its touch image is
// on again after every drag, so a target keeps it only for the drag that brought it there.
class P_Drag : public activities::AnswerPieceOf<P_Drag> {
 public:
  // For sign pieces the sign ("Less", "Greater", "Equal"); for arrangement pieces the mark
  // "right" or empty, written by the boxes.
  std::string name_;

  P_Drag() : AnswerPieceOf(activities::Locking::ComponentSwitch) {}

  // Glides to `initPos` over 0.2 s. A piece leaving an arrangement box this way is no longer
  // placed: it goes back to the choice row, unmarked.
  void ResetPos() override;
  std::string_view type_name() const override { return "P_Drag"; }

 protected:
  void touched() override;
  Component* controller() const override;
  const Canvas* canvas() const override;
  void raise_on_drag() override;
  void follow(Vec2 delta) override;
};

// An open drop target: it takes the piece, judges it and, once its question is complete, counts
// the answer and moves the test on.
class P_drop : public ComponentOf<P_drop>, public DropHandler {
 public:
  int size = 0;

  void on_drop(PointerEvent& event) override;
  // Clears "Drop" on every character.
  void animatiom_off();
  const Operations& operations() const override;
  std::string_view type_name() const override { return "P_drop"; }
};

// An answered drop target: it sends a further piece back home.
class P_other_Drop : public ComponentOf<P_other_Drop>, public DropHandler {
 public:
  // A scene value; no piece carries it, so every further piece is sent back as a wrong one.
  int size = -1;

  void on_drop(PointerEvent& event) override;
  void on_enable() override;
  std::string_view type_name() const override { return "P_other_Drop"; }

 private:
  // The frame in which the target's judge switched this on: that frame's drop was the judge's.
  std::uint64_t m_opened_frame = 0;
};

}  // namespace nb::practice
