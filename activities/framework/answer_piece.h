// An answer piece: a number or a sign that the child drags onto a drop target. It follows the
// finger, lets the drop reach the target beneath it, and glides home unless a target kept it.
// The drag is the same everywhere; how a piece is locked and how a kept piece is recognised
// differ between the guided activities and the practice tests, and are the piece's `Locking`.
#pragma once

#include <memory>

#include "platform/runtime.h"

namespace nb::activities {

enum class Locking {
  // Guided activities: a piece locks by its own dragging switch, and a target keeps it by
  // switching its touch image off for the rest of the question.
  OwnSwitch,
  // Practice tests: a piece locks by switching its whole component off (so it takes no events at
  // all), and its touch image comes back on at every drag end; a kept piece is therefore
  // remembered apart from the image.
  ComponentSwitch,
};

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

  explicit AnswerPiece(Locking locking = Locking::OwnSwitch) : m_locking(locking) {}
  Locking locking() const { return m_locking; }

  // Off, the piece takes neither pointer-down nor drag events. A drag that is under way when the
  // piece is frozen still ends as usual, so that the piece goes home and unlocks itself.
  void set_dragging(bool on);
  bool dragging_on() const;
  // A drag that began while dragging was on is under way.
  bool being_dragged() const { return m_dragging; }

  // The touch image is on while the piece is free and off while a target holds it.
  Image* touch_image() const { return has_object() ? object().get<Image>() : nullptr; }
  // A target holds the piece: its touch image is off now, or (practice) was off when its last
  // drag ended.
  bool placed() const;
  // The target keeps the piece: touch image off, and the piece sits on the target.
  void place_on(const Object& target);
  // Draw order of the piece's picture, which raises it above the other pieces.
  void set_sprite_order(int order);
  // The piece was a wrong answer: its picture shakes "not this one" (see not_this_one).
  void refused();

  // Glides home over 0.2 s and catches touches again. A piece that the target under the finger
  // sends home (still being dragged: the drop comes before the drag's end) shakes "not this one".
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
  // Where a dragged piece goes among its siblings so that it is drawn above the others; most
  // move it last in its row, arrangement keeps the row as it is.
  virtual void raise_on_drag() { object().move_to_last(); }
  // Moves the piece by `delta` canvas units within its container.
  virtual void follow(Vec2 delta) {
    object().set_local_position(object().local_position() + delta);
  }

  void set_trail(bool on);
  void catch_touches(bool on);
  // Where the piece glides back to within its container; the same place as `initPos`, and still
  // right if the window has been resized since.
  Vec2 home() const { return m_home; }

 private:
  Locking m_locking;
  bool m_drag_on = true;
  bool m_dragging = false;
  bool m_kept = false;
  Vec2 m_home;
};

// A friendly "not this one" that reads without sound: `picture` shakes sideways about where it
// stands and blushes for a moment, 0.4 s in all. It moves only itself, so a piece can glide home
// underneath, and it changes no timing of the question.
void not_this_one(Object& picture);
inline constexpr double kNotThisOneSeconds = 0.4;

// Supplies clone() for a concrete piece class.
template <class Derived>
class AnswerPieceOf : public AnswerPiece {
 public:
  using AnswerPiece::AnswerPiece;
  std::shared_ptr<Component> clone() const override {
    return std::make_shared<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace nb::activities
