// The practice area in a test: the whole game started as the executable starts it, a test chosen
// through the preference store, and the child's answers given by dragging pieces.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/frame/prefs_keys.h"
#include "practice/p_controller.h"
#include "practice/p_pieces.h"
#include "practice/practice_menu_manager.h"
#include "tests/app/game_world.h"

namespace nb::test {

// Delays land on whole frames.
constexpr double kExact = 0.002;

class PracticeTest : public ::testing::Test {
 protected:
  std::unique_ptr<GameWorld> world;

  // One game at a time: the persistent objects keep the first copy of the process.
  void start_world(std::uint64_t seed = 1, std::string prefs_file = {}) {
    world.reset();
    GameWorldOptions options;
    options.seed = seed;
    options.scene = "";
    options.prefs_file = std::move(prefs_file);
    world = std::make_unique<GameWorld>(options);
  }
  // Opens the practice test with the flag `key` set as the practice menu sets it.
  void start_test(std::string_view key, std::uint64_t seed = 1) {
    start_world(seed);
    for (std::string_view flag :
         {app::key::Count_pBool, app::key::Compare_pBool, app::key::Arrenge_pBool,
          app::key::Addition_pBool, app::key::Subtraction_pBool, app::key::T_F_pBool,
          app::key::Random_pBool})
      world->engine.prefs().set_int(flag, flag == key ? 1 : 0);
    // The voice set the practice menu chooses with the test.
    const bool boy = key == app::key::Count_pBool || key == app::key::Addition_pBool ||
                     key == app::key::T_F_pBool;
    world->engine.prefs().set_int(app::key::BOY, boy ? 1 : 0);
    world->engine.prefs().set_int(app::key::GIRl, boy ? 0 : 1);
    open("PracticeTest");
  }
  void open(const std::string& scene) {
    world->engine.load_scene(scene);
    world->driver.step();
  }

  practice::P_Controller& c() { return *practice::P_Controller::instance_P_Controller.get(); }
  PreferenceStore& prefs() { return world->engine.prefs(); }
  std::string text_of(const ObjRef& label) { return label->get<Text>()->text(); }

  static std::vector<Object*> live(const ObjRef& parent) {
    std::vector<Object*> out;
    for (auto& child : parent->children())
      if (!child->removing()) out.push_back(child.get());
    return out;
  }
  static practice::P_Drag& drag_of(Object& o) { return *o.get<practice::P_Drag>(); }

  // Runs until question `n` has been built and its pieces are there.
  void until_question(int n) {
    world->run_until([&] {
      if (!practice::P_Controller::instance_P_Controller || c().Que_no < n) return false;
      return pieces_ready();
    });
  }
  bool pieces_ready() {
    switch (c().drop_kind()) {
      case practice::QuestionKind::Counting:
        return live(c().Count_Mcq_Parent).size() == 4;
      case practice::QuestionKind::Compare:
        return live(c().Compare_McqParent).size() == 3;
      case practice::QuestionKind::Arrangement:
        return live(c().Arr_Mcq_parent).size() + live(c().Empty_obj).size() == 4;
      case practice::QuestionKind::Sums:
        return live(c().Add_Mcq_Parent).size() == 5;
      case practice::QuestionKind::None:
        return true;
    }
    return true;
  }

  Object& piece_in(const ObjRef& row, int size) {
    for (Object* o : live(row))
      if (drag_of(*o).size == size) return *o;
    throw std::runtime_error("no piece of size " + std::to_string(size));
  }
  Object& piece_not(const ObjRef& row, int size) {
    for (Object* o : live(row))
      if (drag_of(*o).size != size) return *o;
    throw std::runtime_error("no piece other than " + std::to_string(size));
  }
  void drop(Object& piece, const Object& target) {
    world->driver.drag(piece, world->driver.center_of(target));
  }
  // Lets go of a piece well away from every target: at the top of the screen, between the
  // question counter and the back slider.
  void drop_beside(Object& piece) {
    world->driver.drag(piece, {world->engine.screen_size().x * 0.3f, 40});
  }

  // One answer to the question on screen, right or wrong, in the way its kind is answered.
  void answer(bool right) {
    using practice::QuestionKind;
    switch (c().drop_kind()) {
      case QuestionKind::Counting: {
        const int aA = c().aA;
        drop(right ? piece_in(c().Count_Mcq_Parent, aA) : piece_not(c().Count_Mcq_Parent, aA),
             *c().Count_ans_obj);
        break;
      }
      case QuestionKind::Compare:
        drop(right ? piece_in(c().Compare_McqParent, 11) : piece_not(c().Compare_McqParent, 11),
             *c().Compare_ans_obj);
        break;
      case QuestionKind::Arrangement: {
        std::vector<int> wanted;
        for (const ObjRef& box : c().Arr_ans_obj)
          wanted.push_back(box->get<practice::P_drop>()->size);
        if (!right) std::swap(wanted[0], wanted[1]);
        for (std::size_t i = 0; i < 4; ++i)
          drop(piece_in(c().Arr_Mcq_parent, wanted[i]), *c().Arr_ans_obj[i]);
        break;
      }
      case QuestionKind::Sums: {
        // Wrong: the first slot gets a piece it does not want, the others what is left.
        const auto slots = sum_slots();
        for (std::size_t i = 0; i < slots.size(); ++i) {
          const int want = slots[i]->get<practice::P_drop>()->size;
          drop(!right && i == 0 ? free_piece_not(want) : free_piece(want, i > 0 && !right),
               *slots[i]);
        }
        break;
      }
      case QuestionKind::None: {
        Button& button = *(right == c().boolValue ? c().True_button : c().False_button).get();
        world->driver.tap(button.object());
        break;
      }
    }
  }
  // The answer slots of the sums question on screen, top row first.
  std::vector<Object*> sum_slots() {
    std::vector<Object*> out;
    for (Object* o : live(c().Add_Que_Parent))
      if (o->get<practice::P_drop>()) out.push_back(o);
    return out;
  }
  // A piece of the choice row that can still be dragged.
  Object& free_piece(int size, bool any_will_do = false) {
    for (Object* o : live(c().Add_Mcq_Parent))
      if (drag_of(*o).size == size && drag_of(*o).dragging_on()) return *o;
    if (any_will_do)
      for (Object* o : live(c().Add_Mcq_Parent))
        if (drag_of(*o).dragging_on()) return *o;
    throw std::runtime_error("no free piece of size " + std::to_string(size));
  }
  Object& free_piece_not(int size) {
    for (Object* o : live(c().Add_Mcq_Parent))
      if (drag_of(*o).size != size && drag_of(*o).dragging_on()) return *o;
    throw std::runtime_error("no free piece other than " + std::to_string(size));
  }

  // Answers all ten questions: `right[i]` says whether question i + 1 is answered right.
  void play_test(const std::vector<bool>& right) {
    for (std::size_t i = 0; i < right.size(); ++i) {
      until_question(static_cast<int>(i) + 1);
      answer(right[i]);
    }
  }
};

}  // namespace nb::test
