// The puzzle and quiz scene's content: the sum's row of slots and signs on its board, the Quiz
// answer slot, the choice row, the two boys, the win panel with its sum line, the skip button
// and the back slider to the menu, wired to the Puzzle_manager.
#pragma once

namespace nb {
class Engine;
class Object;
}  // namespace nb

namespace nb::activities {

void build_puzzle_scene(Engine& engine, Object& scene_root);

}  // namespace nb::activities
