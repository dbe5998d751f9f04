// An answer piece: a number or a sign that the child drags onto a drop target. It follows the
// finger, lets the drop reach the target beneath it, and glides home unless a target kept it.
// Each activity derives its own piece and says what a touch does; the drag is the same for all.
#pragma once

#include <memory>

#include "platform/runtime.h"

namespace nb::activities {

class AnswerPiece : public Component,
                    public PointerDownHandler,
                    public BeginDragHandler,
                    public DragHandler,
                    public EndDragHandler {
 public:
  // The value the piece stands for; a drop is right when it equals the target's.
  int size = 0;
  // The piece's scene position when it was created, where it returns to.
  Vec2 initPos;

  // Off, the piece takes neither pointer-down nor drag events. A drag that is under way when the
  // piece is frozen still ends as usual, so that the piece goes home and unlocks itself.
  void set_dragging(bool on) { m_drag_on = on; }
  bool dragging_on() const { return m_drag_on; }
  // A drag that began while dragging was on is under way.
  bool being_dragged() const { return m_dragging; }

  // The touch image is on while the piece is free and off once a target holds it.
  Image* touch_image() const { return has_object() ? object().get<Image>() : nullptr; }
  bool placed() const;
  // The target keeps the piece: touch image off, and the piece sits on the target.
  void place_on(const Object& target);
  // Draw order of the piece's picture, which raises it above the other pieces.
  void set_sprite_order(int order);

  // Glides home over 0.2 s and catches touches again.
  virtual void ResetPos();

  // The piece dragged in a drop, or null when the drop is to be ignored: nothing is being
  // dragged, the dragged object is tagged "Back", or it is not a piece under way.
  static AnswerPiece* dropped(const PointerEvent& event);

  void on_create() override;
  void on_pointer_down(PointerEvent& event) override;
  void on_begin_drag(PointerEvent& event) override;
  void on_drag(PointerEvent& event) override;
  void on_end_drag(PointerEvent& event) override;

 protected:
  // What a touch does: each activity says its number or sign, raises the piece, ends the hint.
  virtual void touched() = 0;
  // The scene's controller: "restart_drag" is scheduled on it when a piece comes back.
  virtual Component* controller() const = 0;
  // The canvas whose scale factor turns finger movement into canvas units.
  virtual const Canvas* canvas() const = 0;
  // Most activities draw a dragged piece above the others by moving it last in its row.
  virtual bool raise_on_drag() const { return true; }

  void set_trail(bool on);
  void catch_touches(bool on);

 private:
  bool m_drag_on = true;
  bool m_dragging = false;
  // Where the piece glides back to within its container; the same place as `initPos`, and still
  // right if the window has been resized since.
  Vec2 m_home;
};

// Supplies clone() for a concrete piece class.
template <class Derived>
class AnswerPieceOf : public AnswerPiece {
 public:
  std::shared_ptr<Component> clone() const override {
    return std::make_shared<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace nb::activities
