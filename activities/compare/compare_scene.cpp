#include "activities/compare/compare_scene.h"

#include <string>

#include "activities/compare/compare_manager.h"
#include "activities/compare/compare_pieces.h"
#include "activities/framework/activity_scene.h"
#include "core/back/back_btn.h"
#include "core/frame/scenes.h"

namespace nb::activities {

namespace {

// Canvas units. A picture template is this big at scale 1; the question's scale shrinks it.
constexpr float kPictureSize = 450;
constexpr float kWinPictureSize = 415;
// Pictures keep this far inside their board's rim.
constexpr float kPictureMargin = 5;

// The two boards stand either side of the answer box, their tops below the back slider on the
// widest screens and their bottoms above the row. Room for the tap areas of four columns (seven
// and eight) and three rows (nine) even on a 4:3 screen, the inner column clear of the box.
constexpr float kBoardX = 490;
constexpr float kBoardY = -25;
const Vec2 kBoardSize{640, 510};
// Each count sits above its board's corner nearest the box, so the three read as one statement
// ("6 ? 7") and stay clear of the back slider.
constexpr float kCountSize = 120;
const Vec2 kCountAt{250, -kBoardSize.y / 2 - 12};
constexpr float kBoxSize = 240;
// The choice row, anchored to the bottom edge, centred under the box.
constexpr float kRowY = -130;
constexpr float kRowStep = 270;
// The win panel's groups, either side of its sign.
constexpr float kWinGroupX = 335;
constexpr float kWinGroupWidth = 470;

const Color kWhite = Color::rgb(255, 255, 255);
const Color kBlue = Color::rgb(52, 120, 200);

struct Side {
  const char* board;
  const char* count;
  const char* layouts;
  const char* container;
  float x;
  // Towards the box: +1 for the left board, -1 for the right.
  float inward;
};
constexpr Side kLeft{"left_board", "L_count", "position_obj1", "left_obj_parent", -kBoardX, 1};
constexpr Side kRight{"right_board", "R_count", "position_obj2", "right_obj_parent", kBoardX, -1};

struct Group {
  ObjRef count;
  std::vector<ObjRef> layouts;
  ObjRef container;
};

// A board with its count at its top, the nine layouts of its group and their container.
Group add_group(Object& canvas, const Side& side, Color count_color) {
  Object& board = add_board(canvas, side.board, {side.x, kBoardY}, kBoardSize);

  Group group;
  // Spaced for the largest that n pictures can be: a larger group beside them only shrinks them.
  const Rect area = inset(panel_inside(kBoardSize), kPictureMargin);
  for (int n = 1; n <= 9; ++n)
    group.layouts.push_back(&add_fitted_layout(board, field_name(side.layouts, n - 1), n,
                                               kPictureSize * group_scale(n), area, kTapSpacing));
  group.container = &add_container(board, side.container);

  Object& count = add_label(board, side.count, "", {kCountAt.x * side.inward, kCountAt.y},
                            {kCountSize, kCountSize}, kCountSize * 0.7f, kWhite, count_color);
  auto& disc = count.add<Image>();
  disc.sprite = "button_round";
  disc.color = count_color;
  disc.raycast = false;
  group.count = &count;
  return group;
}

// The win panel's half for one group: its layouts and the container its pictures go into.
void add_win_group(Object& area, const char* layouts, const char* container, float x,
                   std::vector<ObjRef>& positions, ObjRef& parent) {
  Object& half = area.add_child(std::string(container) + "_area");
  half.set_anchored_position({x, 0});
  half.set_size({kWinGroupWidth, area.size().y});
  const Rect inside = Rect::centered({0, 0}, half.size());
  for (int n = 1; n <= 9; ++n)
    positions.push_back(&add_fitted_layout(half, field_name(layouts, n - 1), n,
                                           kWinPictureSize * group_scale(n), inside));
  parent = &add_container(half, container);
}

}  // namespace

void build_compare_scene(Engine& engine, Object& root) {
  ActivityCanvases canvases = add_canvases(root, "MyCanvas");
  Object& canvas = *canvases.main;
  Object& templates = *canvases.templates;
  add_landscape(canvas);

  auto& m = add_controller<compare_manager>(root, canvases, "compare_manager");

  const Group left = add_group(canvas, kLeft, Color::rgb(255, 130, 80));
  m.L_count = left.count;
  m.position_obj1 = left.layouts;
  m.left_obj_parent = left.container;
  const Group right = add_group(canvas, kRight, Color::rgb(60, 150, 220));
  m.R_count = right.count;
  m.position_obj2 = right.layouts;
  m.right_obj_parent = right.container;

  Object& box = add_drop_box(canvas, "ans_obj", {0, kBoardY}, kBoxSize);
  box.add<Compare_drop>();
  m.ans_obj = &box;

  for (int i = 0; i < 3; ++i) {
    Object& marker = canvas.add_child(field_name("McqPos", i));
    marker.set_anchor({0.5f, 1});
    marker.set_anchored_position({kRowStep * static_cast<float>(i - 1), kRowY});
    marker.set_size({0, 0});
    m.McqPos.push_back(&marker);
  }
  m.McqParent = &add_container(canvas, "McqParent");

  m.Comp_Charecter = &add_character(
      canvas, "Comp_Charecter", "girl", {1, 1}, {-130, -127}, 250,
      {{"right", Reaction::Cheer}, {"wrong1", Reaction::Oops}, {"wait", Reaction::Nudge}});

  for (int k = 0; k < 9; ++k) {
    Object& picture = add_picture_template(templates, field_name("Left_obj", k), k, kPictureSize);
    add_tap_area(picture);
    picture.add<compare_one_count>();
    m.Left_obj.push_back(&picture);
  }
  for (int k = 0; k < 9; ++k) {
    Object& picture = add_picture_template(templates, field_name("Right_obj", k), k, kPictureSize);
    add_tap_area(picture);
    picture.add<compare_two_count>();
    m.Right_obj.push_back(&picture);
  }
  for (int k = 0; k < 9; ++k)
    m.win_itom.push_back(
        &add_picture_template(templates, field_name("win_itom", k), k, kWinPictureSize));

  // The controller marks the right sign by these fields, so each template keeps its own sign.
  const struct {
    const char* field;
    const char* tile;
    const char* clip;
    ObjRef compare_manager::*slot;
  } signs[] = {{"mcq1", "tile_eq", "g_equal", &compare_manager::mcq1},
               {"mcq2", "tile_gt", "g_greater", &compare_manager::mcq2},
               {"mcq3", "tile_lt", "g_less", &compare_manager::mcq3}};
  for (const auto& s : signs) {
    auto& piece = add_piece_template<Compare_Drag>(templates, s.field, s.tile, 0);
    piece.sign = engine.audio().library().clip(s.clip, std::string(s.field) + ".sign");
    m.*s.slot = &piece.object();
  }
  m.countNo_image = &add_count_badge(templates, "countNo_image", 96);
  m.Hint_hand = &add_hand_template(templates);
  m.comp_the_obj = engine.audio().library().clip("comp_the_obj", "comp_the_obj");

  WinPanelParts win = add_win_panel(*canvases.win);
  m.Win_Panel = win.panel;
  m.win_title_text = win.title;
  m.win__itom_text = win.line;
  add_win_group(*win.area, "win_L_itom_pos", "win_L_itom_parent", -kWinGroupX, m.win_L_itom_pos,
                m.win_L_itom_parent);
  add_win_group(*win.area, "win_R_itom_pos", "win_R_itom_parent", kWinGroupX, m.win_R_itom_pos,
                m.win_R_itom_parent);
  m.win_countSymbol =
      &add_label(*win.area, "win_countSymbol", "", {0, 0}, {160, 260}, 220, kBlue, kWhite);

  Object& skip = add_skip_button(*canvases.hud, [] {
    if (auto* manager = compare_manager::instance_compare_manager.get()) manager->Skip_();
  });
  // On top with the skip button, so that the child can leave while the win panel shows too.
  auto& back = app::add_back_slider<app::Back_Btn>(*canvases.hud, app::scene::Home);
  back.categories.push_back(skip.get<Button>());
}

}  // namespace nb::activities
