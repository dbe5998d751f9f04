#include "app/catalogue/catalogue.h"

#include "activities/arrangement/arrangement_scene.h"
#include "activities/compare/compare_scene.h"
#include "activities/counting/counting_scene.h"
#include "app/catalogue/placeholder.h"
#include "app/frame/scenes.h"
#include "app/home/home_controller.h"
#include "app/intro/intro.h"
#include "app/playground/playground.h"
#include "platform/engine.h"
#include "practice/practice_scenes.h"

namespace nb::app {

void register_scenes(Engine& engine) {
  auto& scenes = engine.scenes();
  // Not built yet: opening one shows a title card, and the home screen hides its button.
  auto later = [&scenes](int index, const char* name) {
    scenes.set(index, name, placeholder_scene(name));
    mark_stand_in(index);
  };
  scenes.set(scene::Intro, "Intro", build_intro_scene1);
  scenes.set(scene::Scene2, "scene2", build_intro_scene2);
  scenes.set(scene::Home, "Home", build_home_scene);
  scenes.set(scene::Counting, "Counting", activities::build_counting_scene);
  scenes.set(scene::Compare, "Compare", activities::build_compare_scene);
  scenes.set(scene::Arrangement, "Arrangement", activities::build_arrangement_scene);
  later(scene::AddSubMenu, "AddSubMenu");
  scenes.set(scene::PracticeMenu, "PracticeMenu", practice::build_practice_menu_scene);
  later(scene::PuzzleQuiz, "PuzzleQuiz");
  later(scene::Fun, "Fun");
  scenes.set(scene::PracticeTest, "PracticeTest", practice::build_practice_test_scene);
  scenes.set(scene::Playground, "Playground", build_playground);
}

}  // namespace nb::app
