/*
 * Carries one drag of an answer piece from press to release. A drag that begins makes the piece
 * transparent to touches, movement follows the finger, and the end either leaves the piece with
 * its target or sends it home and locks it. The touch image carries the outcome: place_on()
 * switches it off during the drop and on_end_drag() reads it, so the drop has to be handled before
 * the drag ends.
 */
#include "activities/framework/answer_piece.h"

#include <algorithm>
#include <vector>

namespace nb::activities {

void AnswerPiece::set_dragging(bool on) {
  if (m_locking == Locking::ComponentSwitch)
    set_enabled(on);
  else
    m_drag_on = on;
}

bool AnswerPiece::dragging_on() const {
  return m_locking == Locking::ComponentSwitch ? enabled() : m_drag_on;
}

bool AnswerPiece::placed() const {
  const Image* image = touch_image();
  // A piece without an Image can count as placed only through m_kept.
  return m_kept || (image && !image->enabled());
}

void AnswerPiece::place_on(const Object& target) {
  if (Image* image = touch_image()) image->set_enabled(false);
  object().set_world_position(target.world_position());
}

void AnswerPiece::set_sprite_order(int order) {
  if (Object* sprite = object().find_child("sprite")) sprite->set_draw_order(order);
}

void AnswerPiece::set_trail(bool on) {
  if (auto* trail = object().get<Trail>()) trail->emitting = on;
}

void AnswerPiece::catch_touches(bool on) {
  if (auto* group = object().get<TouchGroup>()) group->blocks_touches = on;
}

void not_this_one(Object& picture) {
  const Vec2 rest = picture.anchored_position();
  // A head shake that dies away: out and back, smaller each time, ending where it began.
  const float swing = std::max(12.f, picture.size().x * 0.09f);
  std::vector<TweenStep> shake;
  // Multiples of the swing about the resting place. A picture 200 wide has a swing of 18, so it
  // goes 18 right, 18 left, 12.6 right, 8.1 left and back to rest, in five steps of 0.07 s.
  const float amplitudes[] = {1.f, -1.f, 0.7f, -0.45f, 0.f};
  for (float a : amplitudes)
    shake.push_back(move_anchored_to(rest + Vec2{swing * a, 0}, 0.07, Ease::InOutQuad));
  picture.engine().tweens().play(picture, std::move(shake));
  if (Image* image = picture.get<Image>()) {
    const Color plain = image->color;
    const Color blush = plain.times(Color::rgb(255, 150, 140));
    picture.engine().tweens().play(
        picture, {color_to(blush, 0.08), pause_for(0.12), color_to(plain, 0.2, Ease::InOutQuad)});
  }
}

void AnswerPiece::refused() {
  if (Object* sprite = object().find_child("sprite")) not_this_one(*sprite);
}

void AnswerPiece::ResetPos() {
  // During a drop m_dragging is still set, so a rejected piece shakes. on_end_drag() clears it
  // before calling here, so that second call only glides.
  if (being_dragged()) refused();
  set_trail(false);
  engine().tweens().play(object(), {move_anchored_to(m_home, 0.2)});
  catch_touches(true);
}

AnswerPiece* AnswerPiece::dropped(const PointerEvent& event) {
  Object* dragged = event.dragged.get();
  if (!dragged || dragged->tag() == "Back") return nullptr;
  auto* piece = dragged->get<AnswerPiece>();
  return piece && piece->being_dragged() ? piece : nullptr;
}

void AnswerPiece::on_create() {
  initPos = object().world_position();
  m_home = object().anchored_position();
}

void AnswerPiece::on_pointer_down(PointerEvent&) {
  if (dragging_on()) touched();
}

void AnswerPiece::on_begin_drag(PointerEvent&) {
  if (!dragging_on()) return;
  m_dragging = true;
  // Transparent to touches while it moves, so the drop lands on what lies under the finger.
  catch_touches(false);
  raise_on_drag();
  set_trail(true);
}

void AnswerPiece::on_drag(PointerEvent& event) {
  if (!m_dragging) return;
  const Canvas* c = canvas();
  // With a scale factor of 2, a movement of 30 becomes 15 canvas units. Without a canvas or a
  // positive factor the movement is used as it is, which also avoids dividing by zero.
  const float scale = c && c->scale_factor() > 0 ? c->scale_factor() : 1.f;
  follow(event.delta / scale);
}

void AnswerPiece::on_end_drag(PointerEvent&) {
  if (!m_dragging) return;
  m_dragging = false;
  set_trail(false);
  catch_touches(true);
  Image* image = touch_image();
  const bool kept = image && !image->enabled();
  if (!kept) {
    ResetPos();
    if (Component* owner = controller()) owner->invoke("restart_drag", 0.7);
    // Locked on its way home; the delayed restart_drag above is what can free it again.
    set_dragging(false);
  }
  // The practice tests read a kept piece from this record, since its image is back on.
  if (m_locking == Locking::ComponentSwitch) {
    // Uses the state read before the image comes back on, or placed() would forget that a target
    // holds the piece.
    m_kept = kept;
    if (image) image->set_enabled(true);
  }
}

}  // namespace nb::activities
