// The home screen with its parental area, driven the way a grown-up uses it.
#pragma once

#include <string>
#include <vector>

#include "core/fish/fish_anim.h"
#include "parental/parent_gate.h"
#include "tests/app/game_world.h"

namespace nb::test {

// The digit buttons of the gate's current code.
inline std::vector<Object*> gate_buttons() {
  std::vector<Object*> out;
  if (auto* gate = parental::ParentGate::instance_ParentGate.get())
    for (auto& child : gate->Code_Parent->children())
      if (!child->removing()) out.push_back(child.get());
  return out;
}

// What a button shows: the texts of it and everything on it.
inline std::vector<std::string> visible_texts(Object& o) {
  std::vector<std::string> out;
  if (auto* t = o.get<Text>(); t && !t->text().empty()) out.push_back(t->text());
  for (auto& c : o.children())
    if (c->shown_self())
      for (std::string& t : visible_texts(*c)) out.push_back(std::move(t));
  return out;
}

// A grown-up reads a code label ("7") and taps the button whose word names it ("seven").
inline void read_and_tap(GameWorld& game, const CompRef<Text>& label) {
  const int digit = std::stoi(label->text());
  for (Object* b : gate_buttons())
    for (const std::string& text : visible_texts(*b))
      if (parental::digit_of_word(text) == digit) return game.driver.tap(*b);
  ADD_FAILURE() << "no button reads " << label->text();
}

// The three labels, read in order.
inline void enter_code(GameWorld& game) {
  auto& gate = *parental::ParentGate::instance_ParentGate.get();
  for (const CompRef<Text>* label : {&gate.C_1, &gate.C_2, &gate.C_3}) read_and_tap(game, *label);
}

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
  std::vector<Object*> digit_buttons() { return gate_buttons(); }
  void tap_digit(int digit) {
    for (Object* b : digit_buttons())
      if (b->get<parental::TapArgument>()->value == digit) return game.driver.tap(*b);
    ADD_FAILURE() << "no button for digit " << digit;
  }
  void enter_code() { test::enter_code(game); }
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
