// The practice test's content: the counters, the five question layouts under All_Data, the three
// characters under All_Boy_Girl, the answer feedback, the win and fail panels, the templates and
// the back slider. Canvas units of the 1920x1080 reference; every layout keeps clear of the
// counters at the top, the character in the bottom right corner and the edges of boards from 4:3
// to 21:9.
#include <string>

#include "activities/compare/compare_manager.h"
#include "activities/counting/count_manager.h"
#include "activities/counting/counting_scene.h"
#include "activities/framework/activity_scene.h"
#include "activities/framework/layouts.h"
#include "core/back/back_btn.h"
#include "core/frame/scenes.h"
#include "practice/p_controller.h"
#include "practice/p_pieces.h"
#include "practice/practice_scenes.h"

namespace nb::practice {

namespace {

using activities::add_board;
using activities::add_container;
using activities::add_label;
using activities::field_name;

const Color kWhite = Color::rgb(255, 255, 255);
const Color kBlue = Color::rgb(52, 120, 200);

// A picture template is this big at scale 1; the question's scale shrinks it. Counting's boards
// and compare's are those of the activities, so every layout fits the same way.
constexpr float kCountPictureSize = 340;
constexpr float kComparePictureSize = 450;
// Pictures keep this far inside their board's rim.
constexpr float kPictureMargin = 12;
// Sized for the answer rows: markers 260 or 270 apart leave 60 or 70 units between neighbouring
// pieces. The sums and true-or-false pieces pass their own size instead.
constexpr float kPieceSize = 200;
// The choice rows, anchored to the bottom edge.
constexpr float kRowY = -160;

// A marker has no size and no picture; it only holds a place. `at` is an offset from the `anchor`
// point of the parent, so {0.5, 1} measures from the middle of the bottom edge and a negative y
// goes up.
Object& add_marker(Object& parent, std::string name, Vec2 anchor, Vec2 at) {
  Object& marker = parent.add_child(std::move(name));
  marker.set_anchor(anchor);
  marker.set_anchored_position(at);
  marker.set_size({0, 0});
  return marker;
}

// A row of markers along the bottom edge, centred on `centre_x`.
std::vector<ObjRef> add_row(Object& parent, const char* field, int count, float centre_x,
                            float step) {
  std::vector<ObjRef> row;
  for (int i = 0; i < count; ++i) {
    // Offsets lie evenly about the centre. Four markers at step 260 around -200 give -590, -330,
    // -70 and 190. The division has to be by 2.f: with whole numbers 3 / 2 is 1, and a row with an
    // even count would sit half a step to the right.
    const float x = centre_x + step * (static_cast<float>(i) - (count - 1) / 2.f);
    row.push_back(&add_marker(parent, field_name(field, i), {0.5f, 1}, {x, kRowY}));
  }
  return row;
}

// A drop target that receives a little beyond the box it draws, so that a piece let go near the
// box still lands in it.
Object& add_target(Object& parent, std::string name, Vec2 at, float drawn, float reach) {
  Object& target = parent.add_child(std::move(name));
  target.set_anchored_position(at);
  target.set_size({reach, reach});
  // Fully transparent, but as large as `reach`, so this image is what a piece is dropped on. With
  // 260 drawn and 320 reach, the margin is 30 units on each side.
  target.add<Image>().color = {1, 1, 1, 0};
  Object& box = activities::add_drop_box(target, "box", {0, 0}, drawn, 0);
  // The visible box must not take the hit itself: the callers add their drop components to the
  // outer object, which is the one returned.
  box.get<Image>()->raycast = false;
  return target;
}

// A number or sign piece of `size` units showing `sprite`.
P_Drag& add_piece(Object& templates, std::string name, std::string sprite, int value,
                  float size = kPieceSize) {
  auto& piece =
      activities::add_piece_template<P_Drag>(templates, std::move(name), std::move(sprite), value);
  // The picture lives in a child, so both objects are resized; changing one alone would leave the
  // touch area and the drawing at different sizes. The template must have a child named "sprite",
  // as the result of the search is used unchecked.
  piece.object().set_size({size, size});
  piece.object().find_child("sprite")->set_size({size, size});
  return piece;
}

Object& add_sign(Object& parent, std::string name, std::string text, Vec2 at, float size) {
  // The text height follows the box: a sign of 150 is written at 135.
  return add_label(parent, std::move(name), std::move(text), at, {size, size}, size * 0.9f, kWhite,
                   kBlue);
}

// A feedback picture that pops up over the character's head and fades, each time it is shown.
Object& add_feedback(Object& parent, std::string name, std::string sprite, bool wobble) {
  Object& o = parent.add_child(std::move(name));
  o.set_anchor({1, 1});
  o.set_anchored_position({-180, -440});
  o.set_size({200, 200});
  o.set_draw_order(45);
  auto& image = o.add<Image>();
  image.sprite = std::move(sprite);
  image.raycast = false;
  auto& animation = o.add<Animation>();
  animation.clip.length = 1.1;
  // The picture overshoots to 1.15 at 0.25 s and settles to full size at 0.4 s. It stays opaque
  // until 0.75 s and is gone at 1.1 s, which is also the clip's length; a longer fade needs a
  // longer clip.
  animation.clip.scale = {{0, {0.2f, 0.2f}}, {0.25, {1.15f, 1.15f}}, {0.4, {1, 1}}};
  animation.clip.alpha = {{0, 1.f}, {0.75, 1.f}, {1.1, 0.f}};
  // The wobble swings 8 either way and is upright again at 0.75 s, just as the fade starts.
  if (wobble) animation.clip.rotation = {{0.3, 0}, {0.45, -8}, {0.6, 8}, {0.75, 0}};
  o.set_shown(false);
  return o;
}

// A panel over a dimmed screen that keeps touches off the question below.
Object& add_end_panel(Object& canvas, std::string name, std::string sprite, std::string title,
                      std::string line, Color title_color) {
  Object& panel = add_container(canvas, std::move(name));
  Object& dim = panel.add_child("dim");
  // Stretched with no size of its own, the dimmer fills the whole panel on every board shape.
  dim.set_stretch(true);
  dim.set_size({0, 0});
  // Raycast stays on here, unlike on the pictures: this image is what stops touches from reaching
  // the question.
  dim.add<Image>().color = {0.05f, 0.1f, 0.25f, 0.55f};
  Object& board = add_board(panel, "board", {0, 10}, {1100, 720});
  Object& picture = board.add_child("picture");
  picture.set_anchored_position({0, -20});
  picture.set_size({300, 300});
  auto& image = picture.add<Image>();
  image.sprite = std::move(sprite);
  image.raycast = false;
  auto& pop = picture.add<Animation>();
  pop.clip.length = 0.6;
  pop.clip.scale = {{0, {0.3f, 0.3f}}, {0.4, {1.12f, 1.12f}}, {0.6, {1, 1}}};
  add_label(board, "title", std::move(title), {0, -250}, {1000, 130}, 96, title_color, kWhite);
  add_label(board, "line", std::move(line), {0, 230}, {1000, 100}, 64, kBlue, kWhite);
  panel.set_shown(false);
  return panel;
}

// Fills the controller's counting fields: nine ready-made layouts on the board, the answer target
// beside it, a row of four choice places, and the templates for pictures and number tiles.
void build_counting(P_Controller& c, Object& layout, Object& templates) {
  // The board's top stays below the back slider on the widest screens, its bottom above the row.
  const Vec2 board_at{-200, -40};
  const Vec2 board_size{1080, 460};
  Object& board = add_board(layout, "board", board_at, board_size);
  const Rect area = activities::inset(activities::panel_inside(board_size), kPictureMargin);
  // The list is indexed from zero while the count starts at one: the layout for k pictures is
  // Count_positions[k - 1].
  for (int k = 1; k <= 9; ++k)
    c.Count_positions.push_back(
        &activities::add_fitted_layout(board, field_name("Count_positions", k - 1), k,
                                       kCountPictureSize * activities::item_scale(k), area));
  c.Count_main_Obj = &add_container(board, "Count_main_Obj");
  const Vec2 box_at{560, -40};
  // Midway between the board's right edge and the box's left: (-200 + 540 + 560 - 135) / 2 =
  // 382.5. The 540 is half the board's width written out, so it has to change along with
  // board_size.
  add_sign(layout, "equals", "=", {(board_at.x + 540 + box_at.x - 135) / 2, box_at.y}, 150);
  Object& box = add_target(layout, "Count_ans_obj", box_at, 260, 320);
  box.add<P_drop>();
  // Both drop components sit on the target, but only P_drop starts enabled. The compare and sums
  // targets are set up the same way.
  box.add<P_other_Drop>().set_enabled(false);
  c.Count_ans_obj = &box;
  c.Count_mcq_pos = add_row(layout, "Count_mcq_pos", 4, board_at.x, 260);
  c.Count_Mcq_Parent = &add_container(layout, "Count_Mcq_Parent");

  for (int k = 0; k < 9; ++k)
    c.Count_itoms.push_back(&activities::add_picture_template(
        templates, std::string(activities::kItemNames[static_cast<std::size_t>(k)]), k,
        kCountPictureSize));
  // There is no zero tile here, so index i holds the value i + 1. In Arr_mcq_numb, Add_Num and
  // TF_Num the index is the value itself.
  for (int i = 0; i < 9; ++i)
    c.Count_mcq_countNo.push_back(&add_piece(templates, field_name("Count_mcq_countNo", i),
                                             "tile_" + std::to_string(i + 1), i + 1)
                                       .object());
}

void build_compare(P_Controller& c, Object& layout, Object& templates) {
  // With boards 600 wide at 450 either side of the middle, their inner edges are at -150 and 150.
  // The target between them reaches from -145 to 145, so a wider board or a larger reach would
  // make them overlap.
  const float board_x = 450, board_y = -40;
  const Vec2 board_size{600, 460};
  const Rect area = activities::inset(activities::panel_inside(board_size), kPictureMargin);
  // Each row names the controller fields for one side by pointer to member, so that a single loop
  // builds both boards alike.
  const struct {
    const char* board;
    const char* layouts;
    const char* parent;
    float x;
    std::vector<ObjRef> P_Controller::*positions;
    ObjRef P_Controller::*container;
  } sides[] = {{"left_board", "Compare_position_obj1", "Compare_Left_obj_parent", -board_x,
                &P_Controller::Compare_position_obj1, &P_Controller::Compare_Left_obj_parent},
               {"right_board", "Compare_position_obj2", "Compare_Right_obj_parent", board_x,
                &P_Controller::Compare_position_obj2, &P_Controller::Compare_Right_obj_parent}};
  for (const auto& side : sides) {
    Object& board = add_board(layout, side.board, {side.x, board_y}, board_size);
    for (int n = 1; n <= 9; ++n)
      (c.*side.positions)
          .push_back(&activities::add_fitted_layout(
              board, field_name(side.layouts, n - 1), n,
              kComparePictureSize * activities::group_scale(n), area));
    c.*side.container = &add_container(board, side.parent);
  }
  Object& box = add_target(layout, "Compare_ans_obj", {0, board_y}, 240, 290);
  box.add<P_drop>();
  box.add<P_other_Drop>().set_enabled(false);
  c.Compare_ans_obj = &box;
  c.Compare_McqPos = add_row(layout, "Compare_McqPos", 3, 0, 270);
  c.Compare_McqParent = &add_container(layout, "Compare_McqParent");

  // Left and right get separate templates, but index k stands for the same picture value in both
  // lists.
  for (int k = 0; k < 9; ++k)
    c.Compare_Left_obj.push_back(&activities::add_picture_template(
        templates, field_name("Compare_Left_obj", k), k, kComparePictureSize));
  for (int k = 0; k < 9; ++k)
    c.Compare_Right_obj.push_back(&activities::add_picture_template(
        templates, field_name("Compare_Right_obj", k), k, kComparePictureSize));
  const struct {
    const char* field;
    const char* tile;
    const char* sign;
    ObjRef P_Controller::*slot;
  } signs[] = {{"Compare_mcq1", "tile_eq", "Equal", &P_Controller::Compare_mcq1},
               {"Compare_mcq2", "tile_gt", "Greater", &P_Controller::Compare_mcq2},
               {"Compare_mcq3", "tile_lt", "Less", &P_Controller::Compare_mcq3}};
  for (const auto& s : signs) {
    P_Drag& piece = add_piece(templates, s.field, s.tile, 0);
    // All three signs carry the value 0, so the name is what tells them apart.
    piece.name_ = s.sign;
    c.*s.slot = &piece.object();
  }
}

// A cue of four pictures that grow (ascending) or shrink (descending) from left to right.
Object& add_cue(Object& layout, std::string name, bool ascending, std::vector<ObjRef>& images) {
  Object& cue = layout.add_child(std::move(name));
  cue.set_anchored_position({0, -260});
  cue.set_size({760, 170});
  for (int i = 0; i < 4; ++i) {
    // Sizes run 70, 100, 130, 160 when ascending and 160, 130, 100, 70 when descending.
    const float s = 70 + 30 * static_cast<float>(ascending ? i : 3 - i);
    Object& picture = cue.add_child(field_name("picture", i));
    // Subtracting half the size puts every picture's bottom edge at 80, so they stand on one line:
    // size 70 is centred at 45, size 160 at 0.
    picture.set_anchored_position({-300 + 200 * static_cast<float>(i), 80 - s / 2});
    picture.set_size({s, s});
    auto& image = picture.add<Image>();
    // No sprite is chosen here; the pictures are handed back through `images`, from left to right.
    image.raycast = false;
    images.push_back(&picture);
  }
  return cue;
}

// The two cues share one place above the boxes, so the one that is not wanted has to be hidden.
void build_arrangement(P_Controller& c, Object& layout, Object& templates) {
  c.ac_obj = &add_cue(layout, "ac_obj", true, c.AC_Itoms_OBJ);
  c.Dc_obj = &add_cue(layout, "Dc_obj", false, c.DC_Itoms_OBJ);
  // These are sprite names, not templates.
  for (int k = 0; k < 9; ++k) c.Arr_Itoms_images.push_back("item_" + std::to_string(k));
  for (int i = 0; i < 4; ++i) {
    // The boxes are centred at -540, -180, 180 and 540. A reach of 300 in steps of 360 leaves 60
    // units between targets, so no point belongs to two boxes. These carry P_drop alone.
    Object& box = add_target(layout, field_name("Arr_ans_obj", i),
                             {-540 + 360 * static_cast<float>(i), -20}, 240, 300);
    box.add<P_drop>();
    c.Arr_ans_obj.push_back(&box);
  }
  c.Arr_mcq_pos = add_row(layout, "Arr_mcq_pos", 4, -100, 260);
  c.Arr_Mcq_parent = &add_container(layout, "Arr_Mcq_parent");
  c.Empty_obj = &add_container(layout, "Empty_obj");
  for (int v = 0; v <= 9; ++v)
    c.Arr_mcq_numb.push_back(
        &add_piece(templates, field_name("Arr_mcq_numb", v), "tile_" + std::to_string(v), v)
             .object());
}

void build_sums(P_Controller& c, Object& layout, Object& templates) {
  constexpr float kTile = 170;
  for (int i = 0; i < 3; ++i) {
    // Rows lie at -250, -70 and 110. The step of 180 clears the 170 tiles by 10 and equals the
    // answer slot's reach, so slots in neighbouring rows would touch without overlapping.
    const float y = -250 + 180 * static_cast<float>(i);
    Object& row = layout.add_child(field_name("Add_Que_Pos", i));
    row.set_anchored_position({-120, y});
    row.set_size({0, 0});
    // No controller field keeps these three markers; they can be reached only through their row,
    // so their names and their place as its first children matter. The signs go halfway between
    // them, at -180 and 180.
    add_marker(row, "0", {0.5f, 0.5f}, {-360, 0});
    add_marker(row, "1", {0.5f, 0.5f}, {0, 0});
    add_marker(row, "2", {0.5f, 0.5f}, {360, 0});
    // One sign per row, in the same order as Add_Que_Pos, so an index means the same row in both
    // lists.
    c.plus_minus.push_back(&add_sign(row, "plus_minus", "+", {-180, 0}, 140));
    add_sign(row, "equals", "=", {180, 0}, 140);
    c.Add_Que_Pos.push_back(&row);
  }
  c.Add_Que_Parent = &add_container(layout, "Add_Que_Parent");
  c.Add_Mcq_Pos = add_row(layout, "Add_Mcq_Pos", 5, -150, 230);
  c.Add_Mcq_Parent = &add_container(layout, "Add_Mcq_Parent");
  for (int n = 0; n <= 9; ++n)
    c.Add_Num.push_back(
        &add_piece(templates, field_name("Add_Num", n), "tile_" + std::to_string(n), n, kTile)
             .object());
  // Unlike the other targets, this one is made among the templates and not in the layout, so its
  // position of {0, 0} says nothing about where it is used.
  Object& slot = add_target(templates, "Add_Ans_Obj", {0, 0}, kTile, 180);
  slot.add<P_drop>();
  slot.add<P_other_Drop>().set_enabled(false);
  c.Add_Ans_Obj = &slot;
}

void build_true_or_false(P_Controller& c, Object& layout, Object& templates) {
  constexpr float kTile = 220;
  const float y = -150;
  // The numbers are 420 apart and the signs sit midway, at -310 and 110. With tiles of 220 and
  // signs of 170, 15 units remain on each side of a sign.
  const float xs[] = {-520, -100, 320};
  for (int i = 0; i < 3; ++i)
    c.TF_Que_Pos.push_back(
        &add_marker(layout, field_name("TF_Que_Pos", i), {0.5f, 0.5f}, {xs[i], y}));
  c.plus_minus_txt = &add_sign(layout, "plus_minus_txt", "+", {-310, y}, 170);
  add_sign(layout, "equals", "=", {110, y}, 170);
  c.TF_Que_Parent = &add_container(layout, "TF_Que_Parent");
  const struct {
    const char* name;
    const char* sprite;
    float x;
    CompRef<Button> P_Controller::*field;
    void (P_Controller::*click)();
  } buttons[] = {
      {"True_button", "tf_true", -330, &P_Controller::True_button, &P_Controller::True_Click},
      {"False_button", "tf_false", 170, &P_Controller::False_button, &P_Controller::False_Click}};
  for (const auto& b : buttons) {
    Object& o = layout.add_child(b.name);
    o.set_anchor({0.5f, 1});
    o.set_anchored_position({b.x, -200});
    o.set_size({260, 260});
    o.add<Image>().sprite = b.sprite;
    auto& button = o.add<Button>();
    // The table is local to this function, so the listener takes its own copy of the member
    // pointer and no reference to the row.
    const auto click = b.click;
    // The controller is looked up at each click and not captured, so a click does nothing when
    // there is no current controller.
    button.add_listener([click] {
      if (auto* controller = P_Controller::instance_P_Controller.get()) (controller->*click)();
    });
    c.*b.field = &button;
  }
  for (int n = 0; n <= 9; ++n)
    c.TF_Num.push_back(
        &add_piece(templates, field_name("TF_Num", n), "tile_" + std::to_string(n), n, kTile)
             .object());
}

// A count in a coloured disc at the top right.
Object& add_count(Object& canvas, std::string name, float x, Color color) {
  Object& count = add_label(canvas, std::move(name), "0", {x, 80}, {120, 120}, 78, kWhite, color);
  // From here x counts from the right edge. Centres at -250 and -100 with discs 120 wide leave 30
  // units between the two and 40 to the edge.
  count.set_anchor({1, 0});
  auto& disc = count.add<Image>();
  disc.sprite = "button_round";
  disc.color = color;
  disc.raycast = false;
  return count;
}

}  // namespace

void build_practice_test_scene(Engine& engine, Object& root) {
  (void)engine;
  activities::ActivityCanvases canvases = activities::add_canvases(root, "MyCanvas");
  Object& canvas = *canvases.main;
  Object& templates = *canvases.templates;
  activities::add_landscape(canvas);

  // The controller comes before the content because every builder below stores its objects in the
  // controller's fields.
  auto& c = activities::add_controller<P_Controller>(root, canvases, "P_Controller");

  Object& counter = add_label(canvas, "QueNo_txt", "", {40, 80}, {400, 110}, 80, kWhite, kBlue);
  counter.set_anchor({0.5f, 0});
  c.QueNo_txt = &counter;
  c.RightAns_txt = &add_count(canvas, "RightAns_txt", -250, Color::rgb(60, 170, 70));
  c.WrongAns_txt = &add_count(canvas, "WrongAns_txt", -100, Color::rgb(245, 150, 50));

  // All five layouts share this one container and lie over each other. They become its children in
  // the order built, which matters to anything that picks a layout by index.
  Object& data = add_container(canvas, "All_Data");
  c.All_Data = &data;
  build_counting(c, add_container(data, "counting"), templates);
  build_compare(c, add_container(data, "compare"), templates);
  build_arrangement(c, add_container(data, "arrangement"), templates);
  build_sums(c, add_container(data, "sums"), templates);
  build_true_or_false(c, add_container(data, "true_or_false"), templates);

  Object& characters = add_container(canvas, "All_Boy_Girl");
  c.All_Boy_Girl = &characters;
  // All three stand on the same spot in the bottom right corner, as children 0, 1 and 2, so only
  // one can be shown at a time without overlap. Each is set to cheer on "Drop".
  for (const char* sprite : {"boy", "girl", "bee"})
    activities::add_character(characters, sprite, sprite, {1, 1}, {-155, -160}, 300,
                              {{"Drop", activities::Reaction::Cheer}});

  c.right_ans_obj = &add_feedback(canvas, "right_ans_obj", "sparkle", false);
  c.wrong_ans_obj = &add_feedback(canvas, "wrong_ans_obj", "heart", true);

  // The end panels go on the win canvas, apart from the questions on the main one, and both start
  // hidden.
  c.Win_Panel = &add_end_panel(*canvases.win, "Win_Panel", "trophy", "Ten out of ten!",
                               "You won a medal!", Color::rgb(236, 84, 56));
  c.Fail_panel = &add_end_panel(*canvases.win, "Fail_panel", "rainbow", "Good try!",
                                "Let's practise again!", Color::rgb(52, 150, 90));

  // Tagged so that a drag of the slider over a target is never judged.
  app::add_back_slider<app::P_Back_Btn>(*canvases.hud, app::scene::PracticeMenu)
      .object()
      .set_tag("Back");
}

}  // namespace nb::practice
