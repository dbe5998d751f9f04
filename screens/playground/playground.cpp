/*
 * Lets the player drag numbered tiles onto a box that accepts just its own value. The piece moves
 * itself while dragged, and the box decides in on_drop whether to keep it by setting the piece's
 * placed flag. The piece reads that flag in on_end_drag, so the drop has to be handled before the
 * drag ends, or an accepted tile would glide away again.
 */
#include "screens/playground/playground.h"

#include "core/frame/scene_parts.h"

namespace nb::app {

void PlaygroundPiece::on_create() {
  // Taken once, so the piece must already stand in its place when this component is created;
  // build_playground positions it first.
  m_home = object().world_position();
}

void PlaygroundPiece::on_begin_drag(PointerEvent&) {
  // The piece lies under the finger and on top of its siblings, so it must let touches through for
  // the drop to reach the box beneath.
  if (auto* group = object().get<TouchGroup>()) group->blocks_touches = false;
  if (auto* trail = object().get<Trail>()) trail->emitting = true;
  object().move_to_last();
}

void PlaygroundPiece::on_drag(PointerEvent& event) {
  const Canvas* canvas = Canvas::of(object());
  // The delta is in screen pixels and the position in canvas units: at a scale of 0.5, a move of
  // 10 pixels is 20 units.
  const float scale = canvas ? canvas->scale_factor() : 1.f;
  object().set_local_position(object().local_position() + event.delta / scale);
}

void PlaygroundPiece::on_end_drag(PointerEvent&) {
  if (auto* group = object().get<TouchGroup>()) group->blocks_touches = true;
  if (auto* trail = object().get<Trail>()) trail->emitting = false;
  if (!placed) engine().tweens().play(object(), {move_to(m_home, 0.2)});
}

void PlaygroundTarget::on_drop(PointerEvent& event) {
  Object* dragged = event.dragged.get();
  auto* piece = dragged ? dragged->get<PlaygroundPiece>() : nullptr;
  if (!piece) return;
  if (piece->value == value) {
    piece->placed = true;
    dragged->set_world_position(object().world_position());
    engine().log("DROPPED " + std::to_string(piece->value));
    if (auto* text = label ? label->get<Text>() : nullptr) text->set_text("Well done!");
    invoke("reset_label", 1.0);
  } else {
    // Nothing else is needed to refuse: placed stays false, and on_end_drag sends the piece home.
    engine().log("REFUSED " + std::to_string(piece->value));
  }
}

void PlaygroundTarget::reset_label() {
  // The same words as the title's first text in build_playground; change both together.
  if (auto* text = label ? label->get<Text>() : nullptr) text->set_text("Drag the 3 onto the box");
}

const Operations& PlaygroundTarget::operations() const {
  static const Operations ops =
      Operations::of<PlaygroundTarget>({{"reset_label", &PlaygroundTarget::reset_label}});
  return ops;
}

void build_playground(Engine&, Object& root) {
  Object& canvas = add_canvas(root, "Canvas");
  add_backdrop(canvas, "Sky", "land_sky");

  Object& title = canvas.add_child("Title");
  title.set_anchor({0.5f, 0});
  title.set_anchored_position({0, 110});
  title.set_size({1400, 120});
  auto& title_text = title.add<Text>("Drag the 3 onto the box");
  title_text.font_size = 72;

  Object& box = add_picture(canvas, "Box", "drop_box", {380, 60}, {260, 260}, true);
  auto& target = box.add<PlaygroundTarget>();
  target.value = 3;
  target.label = &title;

  const int values[] = {2, 3, 5};
  for (int i = 0; i < 3; ++i) {
    Object& piece = add_picture(canvas, "Piece" + std::to_string(values[i]),
                                "tile_" + std::to_string(values[i]),
                                {-520.f + 230.f * static_cast<float>(i), 60}, {200, 200}, true);
    piece.add<PlaygroundPiece>().value = values[i];
    piece.add<TouchGroup>();
    piece.add<Trail>();
  }

  Object& ping = add_picture(canvas, "Ping", "button_round", {0, 360}, {160, 160}, true);
  // The listener belongs to a button on ping itself, so the captured reference does not outlive
  // its object.
  ping.add<Button>().add_listener([&ping] { ping.engine().log("PING"); });
  Object& ping_label = ping.add_child("PingLabel");
  ping_label.set_size({160, 160});
  ping_label.add<Text>("Hi!").font_size = 44;
}

}  // namespace nb::app
