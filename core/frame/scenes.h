// The build indices of the game's scenes, and whether a scene is in the catalogue. The catalogue
// itself (app/catalogue) fills the engine with them.
#pragma once

namespace nb {
class Engine;
}

namespace nb::app {

// Build indices, chosen here and nowhere else. The game's own logic fixes three: it starts in 0,
// the intro ends at the home screen (2), and a finished practice test returns to the practice
// menu (7). Every other scene number that a button or back slider carries is one of these names.
namespace scene {
inline constexpr int Intro = 0;
inline constexpr int Scene2 = 1;
inline constexpr int Home = 2;
inline constexpr int Counting = 3;
inline constexpr int Compare = 4;
inline constexpr int Arrangement = 5;
inline constexpr int AddSubMenu = 6;
inline constexpr int PracticeMenu = 7;
inline constexpr int PuzzleQuiz = 8;
inline constexpr int Fun = 9;
inline constexpr int PracticeTest = 10;
// Not part of the game: the runtime's own test scene.
inline constexpr int Playground = 11;
}  // namespace scene

// The scene is in the catalogue: a button that leads to it may show.
bool scene_ready(const Engine& engine, int index);

}  // namespace nb::app
