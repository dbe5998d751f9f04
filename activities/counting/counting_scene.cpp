#include "activities/counting/counting_scene.h"

#include <string>

#include "activities/counting/count_manager.h"
#include "activities/counting/count_pieces.h"
#include "activities/framework/activity_scene.h"
#include "core/back/back_btn.h"
#include "core/frame/scenes.h"

namespace nb::activities {

namespace {

// Canvas units. A picture template is this big at scale 1; the question's scale shrinks it.
constexpr float kItemSize = 340;
constexpr float kWinItemSize = 320;
// Pictures keep this far inside the board's rim.
constexpr float kItemMargin = 12;

// The board's top stays below the back slider on the widest screens, its bottom above the row.
const Vec2 kBoardAt{-200, -40};
const Vec2 kBoardSize{1080, 460};
const Vec2 kBoxAt{560, -40};
constexpr float kBoxSize = 270;
// The choice row, anchored to the bottom edge, centred under the board.
constexpr float kRowY = -165;
constexpr float kRowStep = 270;

}  // namespace

void build_counting_scene(Engine& engine, Object& root) {
  ActivityCanvases canvases = add_canvases(root, "MyCanvas");
  Object& canvas = *canvases.main;
  Object& templates = *canvases.templates;
  add_landscape(canvas);

  auto& m = add_controller<CountManager>(root, canvases, "CountManager");

  Object& title = canvas.add_child("title");
  title.set_anchor({0.5f, 0});
  // Level with the back slider and right of it, even where the screen is narrowest.
  title.set_anchored_position({80, 101});
  title.set_size({480, 110});
  auto& title_text = title.add<Text>("How many?");
  title_text.font_size = 84;
  title_text.color = Color::rgb(255, 255, 255);
  title_text.outline = Color::rgb(52, 120, 200);

  // The playing field: the question's pictures and labels, and the layouts they are placed by.
  Object& board = add_board(canvas, "board", kBoardAt, kBoardSize);
  const Rect area = inset(panel_inside(kBoardSize), kItemMargin);
  for (int k = 1; k <= 9; ++k)
    m.positions.push_back(&add_fitted_layout(board, field_name("positions", k - 1), k,
                                             kItemSize * item_scale(k), area, kTapSpacing));
  m.Main_obj = &add_container(board, "Main_obj");

  Object& equals = canvas.add_child("equals");
  equals.set_anchored_position(
      {(kBoardAt.x + kBoardSize.x / 2 + kBoxAt.x - kBoxSize / 2) / 2, kBoxAt.y});
  equals.set_size({120, 160});
  auto& equals_text = equals.add<Text>("=");
  equals_text.font_size = 150;
  equals_text.color = Color::rgb(255, 255, 255);
  equals_text.outline = Color::rgb(52, 120, 200);

  Object& box = add_drop_box(canvas, "ans_obj", kBoxAt, kBoxSize);
  box.add<Count_Drop>();
  m.ans_obj = &box;

  for (int i = 0; i < 3; ++i) {
    Object& marker = canvas.add_child(field_name("mcq_pos", i));
    marker.set_anchor({0.5f, 1});
    marker.set_anchored_position({kBoardAt.x + kRowStep * static_cast<float>(i - 1), kRowY});
    marker.set_size({0, 0});
    m.mcq_pos.push_back(&marker);
  }
  m.McqParent = &add_container(canvas, "McqParent");

  m.Count_Charecter = &add_character(
      canvas, "Count_Charecter", "boy", {1, 1}, {-215, -205}, 380,
      {{"right", Reaction::Cheer}, {"wrong1", Reaction::Oops}, {"wait", Reaction::Nudge}});

  for (int k = 0; k < 9; ++k) {
    Object& item = add_picture_template(
        templates, std::string(kItemNames[static_cast<std::size_t>(k)]), k, kItemSize);
    add_tap_area(item);
    item.add<countClick>();
    m.itoms.push_back(&item);
    m.itom_sound.push_back(
        engine.audio().library().clip("item_" + std::to_string(k), field_name("itom_sound", k)));
  }
  for (int k = 0; k < 9; ++k)
    m.win_itom.push_back(
        &add_picture_template(templates, field_name("win_itom", k), k, kWinItemSize));
  for (int k = 0; k < 9; ++k) {
    auto& piece = add_piece_template<Cound_Drag>(templates, field_name("mcq_countNo", k),
                                                 "tile_" + std::to_string(k + 1), k + 1);
    m.mcq_countNo.push_back(&piece.object());
  }
  m.countImageNo = &add_count_badge(templates, "countImageNo", 112);
  m.Hint_hand = &add_hand_template(templates);
  m.count_the_obj = engine.audio().library().clip("count_the_obj", "count_the_obj");

  WinPanelParts win = add_win_panel(*canvases.win);
  m.Win_Panel = win.panel;
  m.win_title_text = win.title;
  m.win__itom_text = win.line;
  const Rect win_area = Rect::centered({0, 0}, win.area->size());
  for (int k = 1; k <= 9; ++k)
    m.win_itom_pos.push_back(&add_fitted_layout(*win.area, field_name("win_itom_pos", k - 1), k,
                                                kWinItemSize * item_scale(k), win_area));
  m.win_itom_parent = &add_container(*win.area, "win_itom_parent");

  Object& skip = add_skip_button(*canvases.hud, [] {
    if (auto* manager = CountManager::instance_CountManager.get()) manager->Skip_();
  });
  // On top with the skip button, so that the child can leave while the win panel shows too.
  auto& back = app::add_back_slider<app::Back_Btn>(*canvases.hud, app::scene::Home);
  back.categories.push_back(skip.get<Button>());
}

}  // namespace nb::activities
