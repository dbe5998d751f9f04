// The addition and subtraction menu's content: the operation's sign and name, the Puzzle, Quiz
// and Fun buttons and the back slider to the home screen, wired to the Add_Sub_Menu_Control.
#pragma once

namespace nb {
class Engine;
class Object;
}  // namespace nb

namespace nb::activities {

void build_add_sub_menu_scene(Engine& engine, Object& scene_root);

}  // namespace nb::activities
