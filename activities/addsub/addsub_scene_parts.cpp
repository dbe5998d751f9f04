/*
 * Builds the slots, boards, signs and choice places that scene builders put on their canvases. No
 * game logic is attached here: a drop component, for instance, is the caller's to add.
 */
#include "activities/addsub/addsub_scene_parts.h"

#include "activities/framework/activity_scene.h"
#include "core/frame/scene_parts.h"

namespace nb::activities {

Object& add_slot(Object& parent, std::string name, Vec2 at) {
  Object& slot = parent.add_child(std::move(name));
  slot.set_anchored_position(at);
  slot.set_size({kSlotReach, kSlotReach});
  slot.add<Image>().color = {1, 1, 1, 0};
  Object& box = add_drop_box(slot, "box", {0, 0}, kSlotBox, 0);
  // The box lets touches through, so that a drop meets the larger, fully transparent image of the
  // slot.
  box.get<Image>()->raycast = false;
  return slot;
}

Object& add_board(Object& parent, Vec2 at, Vec2 size) {
  return add_board(parent, "board", at, size);
}

std::vector<ObjRef> add_choice_row(Object& canvas, float x, float y, float step) {
  std::vector<ObjRef> places;
  for (int i = 0; i < 3; ++i) {
    Object& marker = canvas.add_child(field_name("Mcq_Pos", i));
    marker.set_anchor({0.5f, 1});
    // With x 0 and step 270 the places stand at -270, 0 and 270.
    marker.set_anchored_position({x + step * static_cast<float>(i - 1), y});
    marker.set_size({0, 0});
    places.push_back(&marker);
  }
  return places;
}

Object& add_sign(Object& parent, std::string name, std::string sprite, Vec2 at, float size) {
  return app::add_picture(parent, std::move(name), std::move(sprite), at, {size, size});
}

}  // namespace nb::activities
