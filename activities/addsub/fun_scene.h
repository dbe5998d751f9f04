// The fun scene's content: the written sum with its answer slot, the board with the groups'
// layouts and the signs, the choice row, the girl, the picture templates with their taken-away
// look, the win panel's layouts, the skip button and the back slider to the menu, wired to the
// Fun_manager.
#pragma once

namespace nb {
class Engine;
class Object;
}  // namespace nb

namespace nb::activities {

void build_fun_scene(Engine& engine, Object& scene_root);

}  // namespace nb::activities
