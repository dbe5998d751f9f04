#include "activities/addsub/addsub_scene_parts.h"

#include "activities/framework/activity_scene.h"
#include "app/frame/scene_parts.h"

namespace nb::activities {

Object& add_slot(Object& parent, std::string name, Vec2 at) {
  Object& slot = parent.add_child(std::move(name));
  slot.set_anchored_position(at);
  slot.set_size({kSlotReach, kSlotReach});
  slot.add<Image>().color = {1, 1, 1, 0};
  Object& box = add_drop_box(slot, "box", {0, 0}, kSlotBox);
  box.get<Image>()->raycast = false;
  return slot;
}

Object& add_sign(Object& parent, std::string name, std::string sprite, Vec2 at, float size) {
  return app::add_picture(parent, std::move(name), std::move(sprite), at, {size, size});
}

}  // namespace nb::activities
