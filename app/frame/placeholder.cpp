/*
 * Makes a scene builder that draws a canvas with a sky picture and the given name in large
 * outlined letters.
 */
#include "app/frame/placeholder.h"

#include "platform/runtime.h"

namespace nb::app {

SceneBuilder placeholder_scene(std::string name) {
  // The name is captured by value because the builder runs after this function has returned.
  return [name](Engine&, Object& root) {
    Object& canvas = root.add_child("Canvas");
    canvas.add<Canvas>();
    canvas.add<CanvasScaler>().match = 0.5f;
    Object& sky = canvas.add_child("sky");
    sky.set_stretch(true);
    sky.set_size({0, 0});
    auto& sky_image = sky.add<Image>();
    sky_image.sprite = "land_sky";
    sky_image.raycast = false;
    Object& label = canvas.add_child("title");
    label.set_size({1600, 240});
    auto& text = label.add<Text>(name);
    text.font_size = 170;
    text.color = Color::rgb(255, 255, 255);
    text.outline = Color::rgb(52, 120, 200);
  };
}

}  // namespace nb::app
