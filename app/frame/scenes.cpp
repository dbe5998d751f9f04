#include "app/frame/scenes.h"

#include "activities/counting/counting_scene.h"
#include "app/frame/first_scene.h"
#include "app/playground/playground.h"
#include "platform/engine.h"

namespace nb::app {

void register_scenes(Engine& engine) {
  auto& scenes = engine.scenes();
  scenes.set(scene::Intro, "Intro", build_first_scene);
  scenes.set(scene::Scene2, "scene2", placeholder_scene("scene2"));
  scenes.set(scene::Home, "Home", placeholder_scene("Home"));
  scenes.set(scene::Counting, "Counting", activities::build_counting_scene);
  scenes.set(scene::Compare, "Compare", placeholder_scene("Compare"));
  scenes.set(scene::Arrangement, "Arrangement", placeholder_scene("Arrangement"));
  scenes.set(scene::AddSubMenu, "AddSubMenu", placeholder_scene("AddSubMenu"));
  scenes.set(scene::PracticeMenu, "PracticeMenu", placeholder_scene("PracticeMenu"));
  scenes.set(scene::PuzzleQuiz, "PuzzleQuiz", placeholder_scene("PuzzleQuiz"));
  scenes.set(scene::Fun, "Fun", placeholder_scene("Fun"));
  scenes.set(scene::PracticeTest, "PracticeTest", placeholder_scene("PracticeTest"));
  scenes.set(scene::Playground, "Playground", build_playground);
}

}  // namespace nb::app
