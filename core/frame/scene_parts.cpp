/*
 * Each helper here adds one child to the parent it is given, sets it up and returns it, so the
 * caller can go on adjusting it; the anchored picture and the backdrop are built on add_picture.
 */
#include "core/frame/scene_parts.h"

namespace nb::app {

Object& add_canvas(Object& parent, std::string name, int sort_order) {
  Object& canvas = parent.add_child(std::move(name));
  canvas.add<Canvas>().sort_order = sort_order;
  canvas.add<CanvasScaler>().match = 0.5f;
  return canvas;
}

Object& add_picture(Object& parent, std::string name, std::string sprite, Vec2 at, Vec2 size,
                    bool touch) {
  Object& o = parent.add_child(std::move(name));
  o.set_local_position(at);
  o.set_size(size);
  auto& image = o.add<Image>();
  image.sprite = std::move(sprite);
  image.raycast = touch;
  return o;
}

Object& add_anchored_picture(Object& parent, std::string name, std::string sprite, Vec2 anchor,
                             Vec2 anchored, Vec2 size) {
  // The position given here is only a placeholder: the anchor and the offset from it place the
  // picture.
  Object& o = add_picture(parent, std::move(name), std::move(sprite), {0, 0}, size);
  o.set_anchor(anchor);
  o.set_anchored_position(anchored);
  return o;
}

Object& add_backdrop(Object& parent, std::string name, std::string sprite) {
  // The size stays zero because stretching gives the picture its parent's extent.
  Object& o = add_picture(parent, std::move(name), std::move(sprite), {0, 0}, {0, 0});
  o.set_stretch(true);
  return o;
}

Object& add_title(Object& parent, std::string name, std::string text, Vec2 at, float font_size) {
  Object& o = parent.add_child(std::move(name));
  o.set_local_position(at);
  // The box grows with the lettering: a font size of 72 gives 576 by 115.2.
  o.set_size({font_size * 8, font_size * 1.6f});
  auto& t = o.add<Text>(std::move(text));
  t.font_size = font_size;
  t.color = Color::rgb(255, 255, 255);
  t.outline = Color::rgb(46, 104, 170);
  return o;
}

}  // namespace nb::app
