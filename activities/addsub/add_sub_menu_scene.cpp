#include "activities/addsub/add_sub_menu_scene.h"

#include <functional>

#include "activities/addsub/add_sub_menu_control.h"
#include "activities/framework/activity_scene.h"
#include "core/back/back_btn.h"
#include "core/frame/scene_parts.h"
#include "core/frame/scenes.h"

namespace nb::activities {

namespace {

// Canvas units.
constexpr float kFlagY = -245;
constexpr float kButtonY = 110;
constexpr float kButtonStep = 540;
constexpr float kButtonSize = 380;

// The sign of the operation with its name under it; the sign alone tells a child which it is.
Object& add_flag(Object& canvas, std::string name, std::string sign, std::string words) {
  Object& flag = canvas.add_child(std::move(name));
  flag.set_anchored_position({0, kFlagY});
  flag.set_size({900, 300});
  app::add_picture(flag, "sign", std::move(sign), {0, -70}, {170, 170});
  add_label(flag, "name", std::move(words), {0, 80}, {900, 130}, 110, Color::rgb(255, 255, 255),
            Color::rgb(46, 104, 170));
  flag.set_shown(false);
  return flag;
}

// A round mode button with its picture and its name under it.
Object& add_mode_button(Object& canvas, std::string name, float x, std::string words) {
  Object& b = canvas.add_child(std::move(name));
  b.set_anchored_position({x, kButtonY});
  b.set_size({kButtonSize, kButtonSize});
  b.add<Image>().sprite = "button_round";
  b.add<Button>();
  add_label(b, "label", std::move(words), {0, kButtonSize / 2 + 60}, {500, 120}, 90,
            Color::rgb(255, 255, 255), Color::rgb(46, 104, 170));
  return b;
}

}  // namespace

void build_add_sub_menu_scene(Engine&, Object& root) {
  Object& canvas = app::add_canvas(root, "MyCanvas");
  add_landscape(canvas);
  Object& hud = app::add_canvas(root, "HudCanvas", 20);

  Object& control_object = root.add_child("Add_Sub_Menu_Control");
  auto& c = control_object.add<Add_Sub_Menu_Control>();
  c.Addition_flag = &add_flag(canvas, "Addition_flag", "tile_plus", "Add");
  c.Subtraction_Flag = &add_flag(canvas, "Subtraction_Flag", "tile_minus", "Take away");

  // Puzzle: a piece that fits; Quiz: the box that waits for the answer; Fun: pictures to count.
  Object& puzzle = add_mode_button(canvas, "Puzzle_Btn", -kButtonStep, "Puzzle");
  app::add_picture(puzzle, "icon", "apps", {0, -6}, {240, 240});
  Object& quiz = add_mode_button(canvas, "Quiz_btn", 0, "Quiz");
  add_drop_box(quiz, "icon", {0, -6}, 230, 0).get<Image>()->raycast = false;
  Object& fun = add_mode_button(canvas, "Fun_Btn", kButtonStep, "Fun");
  for (int i = 0; i < 3; ++i)
    app::add_picture(fun, "icon" + std::to_string(i), "item_" + std::to_string(i * 4 % 9),
                     {-80.f + 80.f * static_cast<float>(i), i == 1 ? -60.f : 40.f}, {140, 140});
  c.Puzzle_Btn = &puzzle;
  c.Quiz_btn = &quiz;
  c.Fun_Btn = &fun;

  // Each button saves its choice first, then leaves: the other order would leave nothing saved.
  const struct {
    Object* button;
    void (Add_Sub_Menu_Control::*click)();
    int scene;
  } wiring[] = {{&puzzle, &Add_Sub_Menu_Control::Puzzle_Click, app::scene::PuzzleQuiz},
                {&quiz, &Add_Sub_Menu_Control::Quiz_Click, app::scene::PuzzleQuiz},
                {&fun, &Add_Sub_Menu_Control::Fun_Click, app::scene::Fun}};
  for (const auto& w : wiring) {
    auto* button = w.button->get<Button>();
    button->add_listener([&c, click = w.click] { (c.*click)(); });
    button->add_listener([&c, scene = w.scene] { c.scene_change(scene); });
  }

  auto& back = app::add_back_slider<app::Back_Btn>(hud, app::scene::Home);
  c.Backbtn = &back.object();
  for (Object* b : {&puzzle, &quiz, &fun}) back.categories.push_back(b->get<Button>());
}

}  // namespace nb::activities
