#include "activities/framework/answer_piece.h"

namespace nb::activities {

bool AnswerPiece::placed() const {
  const Image* image = touch_image();
  return image && !image->enabled();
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

void AnswerPiece::ResetPos() {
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
  if (m_drag_on) touched();
}

void AnswerPiece::on_begin_drag(PointerEvent&) {
  if (!m_drag_on) return;
  m_dragging = true;
  // Transparent to touches while it moves, so the drop lands on what lies under the finger.
  catch_touches(false);
  if (raise_on_drag()) object().move_to_last();
  set_trail(true);
}

void AnswerPiece::on_drag(PointerEvent& event) {
  if (!m_dragging) return;
  const Canvas* c = canvas();
  const float scale = c && c->scale_factor() > 0 ? c->scale_factor() : 1.f;
  object().set_local_position(object().local_position() + event.delta / scale);
}

void AnswerPiece::on_end_drag(PointerEvent&) {
  if (!m_dragging) return;
  m_dragging = false;
  set_trail(false);
  catch_touches(true);
  if (placed()) return;
  ResetPos();
  if (Component* owner = controller()) owner->invoke("restart_drag", 0.7);
  set_dragging(false);
}

}  // namespace nb::activities
