// The home screen with its parental area, driven the way a grown-up uses it.
#pragma once

#include <string>
#include <vector>

#include "core/fish/fish_anim.h"
#include "parental/parent_gate.h"
#include "tests/app/game_world.h"

namespace nb::test {

class ParentalWorld {
 public:
  explicit ParentalWorld(GameWorldOptions options = {}) : game(with_home(std::move(options))) {
    game.run_for(0.1);
  }

  GameWorld game;

  parental::ParentGate& gate() { return *parental::ParentGate::instance_ParentGate.get(); }
  HeadlessDevice& device() { return dynamic_cast<HeadlessDevice&>(game.engine.device()); }
  bool navigation_allowed() const {
    auto* fish = app::FishAnim::instance_FishAnim.get();
    return fish && fish->fish_Bool;
  }

  // Taps a grown-up button on the home screen.
  void open(const std::string& button) {
    Object* b = game.find(button);
    ASSERT_NE(b, nullptr) << button;
    game.driver.tap(*b);
  }
  // The digit buttons of the current code, in marker order of their creation.
  std::vector<Object*> digit_buttons() {
    std::vector<Object*> out;
    for (auto& child : gate().Code_Parent->children())
      if (!child->removing()) out.push_back(child.get());
    return out;
  }
  void tap_digit(int digit) {
    for (Object* b : digit_buttons())
      if (b->get<parental::TapArgument>()->value == digit) return game.driver.tap(*b);
    ADD_FAILURE() << "no button for digit " << digit;
  }
  void enter_code() {
    tap_digit(gate().code1);
    tap_digit(gate().code2);
    tap_digit(gate().code3);
  }
  // Gate in, settings panel up.
  void open_settings() {
    open("setting_btn");
    enter_code();
    game.run_for(1.1);
  }
  // A moment after everything traced so far, to read what follows from.
  double mark() const { return game.now() + 0.5 * game.frame(); }
  std::vector<std::string> log_since(double t) { return game.texts("log", t); }

 private:
  static GameWorldOptions with_home(GameWorldOptions options) {
    options.scene = "Home";
    return options;
  }
};

}  // namespace nb::test
