#include "activities/addsub/puzzle_scene.h"

#include <string>

#include "activities/addsub/addsub_scene_parts.h"
#include "activities/addsub/puzzle_manager.h"
#include "activities/addsub/puzzle_pieces.h"
#include "activities/framework/activity_scene.h"
#include "core/back/back_btn.h"
#include "core/frame/scenes.h"

namespace nb::activities {

namespace {

// Canvas units. The sum reads left to right: first number, sign, second number, "=", result.
constexpr float kSumY = -100;
constexpr float kSumX[] = {-600, -100, 400};
constexpr float kSignX[] = {-350, 150};
constexpr float kSignSize = 170;
const Vec2 kBoardAt{-100, kSumY};
const Vec2 kBoardSize{1400, 400};
// The choice row, anchored to the bottom edge, centred under the sum.
constexpr float kRowY = -165;
constexpr float kRowStep = 270;

}  // namespace

void build_puzzle_scene(Engine&, Object& root) {
  ActivityCanvases canvases = add_canvases(root, "MyCanvas");
  Object& canvas = *canvases.main;
  Object& templates = *canvases.templates;
  add_landscape(canvas);

  auto& m = add_controller<Puzzle_manager>(root, canvases, "Puzzle_manager");

  add_board(canvas, kBoardAt, kBoardSize);
  for (int i = 0; i < 3; ++i) {
    Object& marker = canvas.add_child(field_name("Obj_Pos", i));
    marker.set_anchored_position({kSumX[i], kSumY});
    marker.set_size({0, 0});
    m.Obj_Pos.push_back(&marker);
  }
  m.plusObj = &add_sign(canvas, "plusObj", "tile_plus", {kSignX[0], kSumY}, kSignSize);
  m.minusObj = &add_sign(canvas, "minusObj", "tile_minus", {kSignX[0], kSumY}, kSignSize);
  m.minusObj->set_shown(false);
  add_sign(canvas, "equals", "tile_eq", {kSignX[1], kSumY}, kSignSize);

  // Quiz mode's answer slot stands where the result goes; its first child takes the answer.
  Object& quiz = canvas.add_child("Quiz_ans_obj");
  quiz.set_anchored_position({kSumX[2], kSumY});
  quiz.set_size({kSlotReach, kSlotReach});
  add_slot(quiz, "answer_slot", {0, 0}).add<Puzzle_Drop>();
  quiz.set_shown(false);
  m.Quiz_ans_obj = &quiz;
  m.Obj_Parent = &add_container(canvas, "Obj_Parent");

  m.Mcq_Pos = add_choice_row(canvas, kBoardAt.x, kRowY, kRowStep);
  m.Mcq_Parent = &add_container(canvas, "Mcq_Parent");

  // One boy per mode, in the same place; "Drop" serves right, wrong and idle alike, so his
  // reaction is the friendly lean that suits all three.
  for (auto [name, field] : {std::pair{"puzzle_Boy", &Puzzle_manager::puzzle_Boy},
                             std::pair{"Quiz_Boy", &Puzzle_manager::Quiz_Boy}})
    m.*field =
        &add_character(canvas, name, "boy", {1, 1}, {-215, -205}, 380, {{"Drop", Reaction::Nudge}});
  m.Quiz_Boy->set_shown(false);

  for (int d = 0; d <= 9; ++d) {
    Object& slot = add_slot(templates, field_name("Obj", d), {0, 0});
    slot.add<Puzzle_Drop>().size = d;
    m.Obj.push_back(&slot);
    auto& piece = add_piece_template<Puzzle_Drag>(templates, field_name("mcq_number", d),
                                                  "tile_" + std::to_string(d), d);
    m.mcq_number.push_back(&piece.object());
  }
  m.Hint_hand = &add_hand_template(templates);

  // The panel shows the sum alone, large, growing as it is read.
  WinPanelParts win = add_win_panel(*canvases.win);
  m.Win_Panel = win.panel;
  m.win_title_text = win.title;
  m.win__itom_text = win.line;
  win.line->set_anchored_position({0, 10});
  win.line->set_size({1200, 300});
  win.line->get<Text>()->font_size = 240;

  Object& skip = add_skip_button(*canvases.hud, [] {
    if (auto* manager = Puzzle_manager::instance_Puzzle_manager.get()) manager->Skip_();
  });
  auto& back = app::add_back_slider<app::Back_Btn>(*canvases.hud, app::scene::AddSubMenu);
  back.categories.push_back(skip.get<Button>());
}

}  // namespace nb::activities
