#include "activities/addsub/fun_scene.h"

#include <string>

#include "activities/addsub/addsub_scene_parts.h"
#include "activities/addsub/fun_manager.h"
#include "activities/addsub/fun_pieces.h"
#include "activities/framework/activity_scene.h"
#include "core/back/back_btn.h"
#include "core/frame/scenes.h"

namespace nb::activities {

namespace {

// Canvas units. A picture template is this big at scale 1; the question's scale shrinks it.
constexpr float kPictureSize = 355;
constexpr float kWinPictureSize = 390;
// Pictures keep this far inside the board's rim.
constexpr float kPictureMargin = 12;

// The written sum along the top: A, sign, B, "=", answer slot; right of the back slider, which
// reaches past the middle's left on the narrower screens.
constexpr float kSumY = -330;
constexpr float kSumX[] = {-220, -50, 120, 290, 480};
constexpr float kNumberFont = 170;
constexpr float kSignSize = 130;

// The board of pictures under it: two groups either side of the plus, or one group.
const Vec2 kBoardAt{0, 10};
const Vec2 kBoardSize{1440, 400};
constexpr float kBoardSign = 140;

// The choice row, anchored to the bottom edge.
constexpr float kRowY = -150;
constexpr float kRowStep = 270;

// The win panel's groups, either side of its middle sign.
constexpr float kWinSign = 160;

// Taken-away pictures: faded grey, and crossed out in red so that the mark reads at any size.
const Color kSubColor{0.55f, 0.57f, 0.62f, 0.5f};
const Color kCrossRed = Color::rgb(226, 40, 40);

const Color kWhite = Color::rgb(255, 255, 255);
const Color kBlue = Color::rgb(46, 104, 170);

// Nine layouts of a group, each spaced for the largest its count of pictures can be, in `area`
// of `parent`, and for their tap areas when they are tapped.
void add_group(Object& parent, const char* layouts, Rect area, float picture,
               std::vector<ObjRef>& positions, float reach = 0) {
  for (int n = 1; n <= 9; ++n)
    positions.push_back(&add_fitted_layout(parent, field_name(layouts, n - 1), n,
                                           picture * fun_scale(n), area, reach));
}

// The left and right halves of `area`, either side of a sign `gap` wide in its middle.
Rect left_of(Rect area, float gap) {
  return {area.x, area.y, (area.w - gap) / 2, area.h};
}
Rect right_of(Rect area, float gap) {
  return {area.x + (area.w + gap) / 2, area.y, (area.w - gap) / 2, area.h};
}

Object& add_container_at(Object& parent, std::string name, Rect area) {
  Object& o = parent.add_child(std::move(name));
  o.set_anchored_position(area.center());
  o.set_size({area.w, area.h});
  return o;
}

// The red cross over a picture, hidden unless the picture is taken away.
void add_cross(Object& picture, float size, bool shown) {
  Object& mark = add_label(picture, std::string(kTakenAwayMark), "X", {0, 0}, {size, size},
                           size * 0.95f, kCrossRed, kWhite);
  mark.set_shown(shown);
}

}  // namespace

void build_fun_scene(Engine&, Object& root) {
  ActivityCanvases canvases = add_canvases(root, "MyCanvas");
  Object& canvas = *canvases.main;
  Object& templates = *canvases.templates;
  add_landscape(canvas);

  auto& m = add_controller<Fun_manager>(root, canvases, "Fun_manager");
  m.Sub_Color = kSubColor;

  // The written sum.
  m.A = &add_label(canvas, "A", "", {kSumX[0], kSumY}, {150, 200}, kNumberFont, kWhite, kBlue);
  m.plus_2Obj = &add_sign(canvas, "plus_2Obj", "tile_plus", {kSumX[1], kSumY}, kSignSize);
  m.minusObj = &add_sign(canvas, "minusObj", "tile_minus", {kSumX[1], kSumY}, kSignSize);
  m.minusObj->set_shown(false);
  m.B = &add_label(canvas, "B", "", {kSumX[2], kSumY}, {150, 200}, kNumberFont, kWhite, kBlue);
  add_sign(canvas, "equals", "tile_eq", {kSumX[3], kSumY}, kSignSize);
  Object& slot = add_slot(canvas, "Quiz_ans_obj", {kSumX[4], kSumY});
  slot.add<Fun_Drop>();
  m.Quiz_ans_obj = &slot;

  Object& board = add_board(canvas, kBoardAt, kBoardSize);
  const Rect inside = inset(panel_inside(kBoardSize), kPictureMargin);
  add_group(board, "L_Obj_Pos", left_of(inside, kBoardSign), kPictureSize, m.L_Obj_Pos,
            kTapSpacing);
  add_group(board, "R_Obj_Pos", right_of(inside, kBoardSign), kPictureSize, m.R_Obj_Pos,
            kTapSpacing);
  add_group(board, "Sub_Obj_Pos", inside, kPictureSize, m.Sub_Obj_Pos, kTapSpacing);
  m.plusObj = &add_sign(board, "plusObj", "tile_plus", {0, 0}, kBoardSign);
  m.L_Obj_Parent = &add_container(board, "L_Obj_Parent");
  m.R_Obj_parent = &add_container(board, "R_Obj_parent");
  m.Sub_obj_parent = &add_container(board, "Sub_obj_parent");

  m.Mcq_Pos = add_choice_row(canvas, 0, kRowY, kRowStep);
  m.Mcq_Parent = &add_container(canvas, "Mcq_Parent");

  // "Drop" serves right, wrong and idle alike: the friendly lean suits all three.
  m.Fun_Charecter = &add_character(canvas, "Fun_Charecter", "girl", {1, 1}, {-170, -170}, 300,
                                   {{"Drop", Reaction::Nudge}});

  for (int k = 0; k < 9; ++k) {
    Object& picture = add_picture_template(templates, field_name("add_Obj", k), k, kPictureSize);
    add_tap_area(picture);
    picture.add<Fun_Count_Click>();
    m.add_Obj.push_back(&picture);
    // Taken away: not counted by tapping, since the answer is what stays.
    Object& taken = add_picture_template(templates, field_name("Sub_Obj", k), k, kPictureSize);
    taken.get<Image>()->color = kSubColor;
    add_cross(taken, kPictureSize, true);
    m.Sub_Obj.push_back(&taken);
    Object& win = add_picture_template(templates, field_name("win_itom", k), k, kWinPictureSize);
    add_cross(win, kWinPictureSize, false);
    m.win_itom.push_back(&win);
  }
  for (int d = 0; d <= 9; ++d) {
    auto& piece = add_piece_template<Fun_Drag>(templates, field_name("mcq_number", d),
                                               "tile_" + std::to_string(d), d);
    m.mcq_number.push_back(&piece.object());
  }
  m.countImageNo = &add_count_badge(templates, "countImageNo", 100);
  m.Hint_hand = &add_hand_template(templates);

  WinPanelParts win = add_win_panel(*canvases.win);
  m.Win_Panel = win.panel;
  m.win_title_text = win.title;
  m.win__itom_text = win.line;
  Object& area = *win.area;
  const Rect whole = Rect::centered({0, 0}, area.size());
  const Rect win_left = left_of(whole, kWinSign), win_right = right_of(whole, kWinSign);
  add_group(area, "win_L_itom_pos", win_left, kWinPictureSize, m.win_L_itom_pos);
  add_group(area, "win_R_itom_pos", win_right, kWinPictureSize, m.win_R_itom_pos);
  add_group(area, "win_Sub_Obj_Pos", whole, kWinPictureSize, m.win_Sub_Obj_Pos);
  m.win_L_itom_parent = &add_container_at(area, "win_L_itom_parent", win_left);
  m.win_R_itom_parent = &add_container_at(area, "win_R_itom_parent", win_right);
  m.win_Sub_itom_parent = &add_container(area, "win_Sub_itom_parent");
  m.win_SO_itom_parent = &add_container(area, "win_SO_itom_parent");
  m.win_middle_Symbol =
      &add_label(area, "win_middle_Symbol", "", {0, 0}, {kWinSign, 260}, 220, kBlue, kWhite);

  Object& skip = add_skip_button(*canvases.hud, [] {
    if (auto* manager = Fun_manager::instance_Fun_manager.get()) manager->Skip_();
  });
  auto& back = app::add_back_slider<app::Back_Btn>(*canvases.hud, app::scene::AddSubMenu);
  back.categories.push_back(skip.get<Button>());
}

}  // namespace nb::activities
