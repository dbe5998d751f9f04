// The compare scene's content: the two groups on their boards with their counts, the answer box
// between them, the three sign pieces, the girl, the win panel, the skip button and the back
// slider, wired to the compare_manager.
#pragma once

namespace nb {
class Engine;
class Object;
}  // namespace nb

namespace nb::activities {

void build_compare_scene(Engine& engine, Object& scene_root);

}  // namespace nb::activities
