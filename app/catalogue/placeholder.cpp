/*
 * Makes a builder that keeps its own copy of the name and shows it over a sky backdrop.
 */
#include "app/catalogue/placeholder.h"

#include "app/frame/scene_parts.h"

namespace nb::app {

SceneBuilder placeholder_scene(std::string name) {
  return [name](Engine&, Object& root) {
    Object& canvas = add_canvas(root, "Canvas");
    add_backdrop(canvas, "sky", "land_sky");
    add_title(canvas, "title", name, {0, 0}, 170);
  };
}

}  // namespace nb::app
