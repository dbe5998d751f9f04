/*
 * Fills the engine's scene table, tying each index constant to a name and to the function that
 * builds the scene. The builders are only handed over here, not called. They come from the app,
 * activities and practice namespaces, which is why this one place includes the headers of all
 * those screens.
 */
#include "app/catalogue/catalogue.h"

#include "activities/addsub/add_sub_menu_scene.h"
#include "activities/addsub/fun_scene.h"
#include "activities/addsub/puzzle_scene.h"
#include "activities/arrangement/arrangement_scene.h"
#include "activities/compare/compare_scene.h"
#include "activities/counting/counting_scene.h"
#include "core/frame/scenes.h"
#include "platform/engine.h"
#include "practice/practice_scenes.h"
#include "screens/home/home_controller.h"
#include "screens/intro/intro.h"
#include "screens/playground/playground.h"

namespace nb::app {

void register_scenes(Engine& engine) {
  auto& scenes = engine.scenes();
  // A load asks for a scene by the constant given first, so a new scene needs its own constant as
  // well as an entry here.
  scenes.set(scene::Intro, "Intro", build_intro_scene1);
  scenes.set(scene::Scene2, "scene2", build_intro_scene2);
  scenes.set(scene::Home, "Home", build_home_scene);
  scenes.set(scene::Counting, "Counting", activities::build_counting_scene);
  scenes.set(scene::Compare, "Compare", activities::build_compare_scene);
  scenes.set(scene::Arrangement, "Arrangement", activities::build_arrangement_scene);
  scenes.set(scene::AddSubMenu, "AddSubMenu", activities::build_add_sub_menu_scene);
  scenes.set(scene::PracticeMenu, "PracticeMenu", practice::build_practice_menu_scene);
  scenes.set(scene::PuzzleQuiz, "PuzzleQuiz", activities::build_puzzle_scene);
  scenes.set(scene::Fun, "Fun", activities::build_fun_scene);
  scenes.set(scene::PracticeTest, "PracticeTest", practice::build_practice_test_scene);
  scenes.set(scene::Playground, "Playground", build_playground);
}

}  // namespace nb::app
