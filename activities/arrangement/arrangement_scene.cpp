#include "activities/arrangement/arrangement_scene.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "activities/arrangement/ac_controller.h"
#include "activities/arrangement/ac_dc_controller.h"
#include "activities/arrangement/ac_pieces.h"
#include "activities/framework/activity_scene.h"
#include "core/back/back_btn.h"
#include "core/frame/scene_parts.h"
#include "core/frame/scenes.h"

namespace nb::activities {

namespace {

// Canvas units. The boxes stand in a row a little left of the middle, clear of the character in
// the bottom-right corner; each piece of the row lies under a box. The boxes are far enough
// apart that a receiving area reaching 70 beyond each of them never reaches into the next one.
constexpr float kRowX = -150;
constexpr float kStep = 360;
constexpr float kBoxY = 40;
constexpr float kBoxSize = 210;
// The choice row, anchored to the bottom edge.
constexpr float kPieceY = -150;
// The cue stands on the boxes: four pictures growing (ascending) or shrinking (descending) from
// the first box to the last, their feet a little above the boxes.
const float kCueSizes[4] = {90, 120, 150, 180};
constexpr float kCueFeet = kBoxY - kBoxSize / 2 - 16;
// The win panel's row of four pictures with their numbers, and the signs between them.
constexpr float kWinStep = 300;
constexpr float kWinPicture = 200;
constexpr float kWinPictureY = -20;
constexpr float kWinLabelY = 175;

const Color kWhite = Color::rgb(255, 255, 255);
const Color kBlue = Color::rgb(52, 120, 200);

float column(int k, float step) {
  return step * (static_cast<float>(k) - 1.5f);
}

// A cue: a row of four pictures over the boxes, sized in the order the boxes expect.
Object& add_cue(Object& parent, const char* name, const char* pictures, bool ascending,
                std::vector<ObjRef>& out) {
  Object& cue = add_container(parent, name);
  for (int k = 0; k < 4; ++k) {
    const float size = kCueSizes[ascending ? k : 3 - k];
    Object& picture =
        app::add_picture(cue, field_name(pictures, k), "item_0",
                         {kRowX + column(k, kStep), kCueFeet - size / 2}, {size, size});
    out.push_back(&picture);
  }
  return cue;
}

// The win panel's pictures of one mode, each with its number label as its first child.
void add_win_row(Object& area, const char* name, std::vector<ObjRef>& out) {
  for (int k = 0; k < 4; ++k) {
    Object& picture =
        app::add_picture(area, field_name(name, k), "item_0", {column(k, kWinStep), kWinPictureY},
                         {kWinPicture, kWinPicture});
    add_label(picture, "number", "", {0, kWinLabelY}, {180, 150}, 130, kBlue, kWhite);
    picture.set_shown(false);
    out.push_back(&picture);
  }
}

// A menu button: the steps of its direction over the character who speaks it, and a word for
// the grown-up reading along.
Object& add_mode_button(Object& menu, const char* name, float x, const char* steps,
                        const char* character, const char* words, std::function<void()> on_tap) {
  Object& button = app::add_picture(menu, name, "panel", {x, 134}, {560, 560}, true);
  button.add<Button>().add_listener(std::move(on_tap));
  add_label(button, "words", words, {0, -195}, {500, 80}, 60, kWhite, kBlue);
  app::add_picture(button, "steps", steps, {0, -40}, {340, 235});
  app::add_picture(button, "character", character, {0, 172}, {180, 180});
  return button;
}

}  // namespace

void build_arrangement_scene(Engine& /*engine*/, Object& root) {
  ActivityCanvases canvases = add_canvases(root, "MyCanvas");
  Object& canvas = *canvases.main;
  Object& templates = *canvases.templates;
  add_landscape(canvas);

  Object& menu_object = root.add_child("AC_DC_Controller");
  auto& menu = menu_object.add<AC_DC_Controller>();
  // Outside the activity, so that its idle timer runs on the menu too.
  auto& m = add_controller<AC_Controller>(root, canvases, "AC_Controller");

  // --- The activity --------------------------------------------------------------------------
  Object& activity = add_container(canvas, "ac_dc_canvas");
  menu.ac_dc_canvas = &activity;
  menu.ac_itom_obj = &add_cue(activity, "ac_itom_obj", "AC_Itoms_OBJ", true, m.AC_Itoms_OBJ);
  menu.dc_itom_obj = &add_cue(activity, "dc_itom_obj", "DC_Itoms_OBJ", false, m.DC_Itoms_OBJ);
  for (int k = 0; k < 4; ++k) {
    Object& box = add_drop_box(activity, field_name("ans_obj", k),
                               {kRowX + column(k, kStep), kBoxY}, kBoxSize);
    box.add<Ac_Drop>();
    m.ans_obj.push_back(&box);
  }
  for (int i = 0; i < 4; ++i) {
    Object& marker = activity.add_child(field_name("mcq_pos", i));
    marker.set_anchor({0.5f, 1});
    marker.set_anchored_position({kRowX + column(i, kStep), kPieceY});
    marker.set_size({0, 0});
    m.mcq_pos.push_back(&marker);
  }
  m.Mcq_parent = &add_container(activity, "Mcq_parent");

  // Each character stands in its own place, shown with its mode; both react to every "Drop".
  const std::map<std::string, Reaction> drop = {{"Drop", Reaction::Nudge}};
  Object& boy = add_container(activity, "Ac_boy");
  m.AC_Charecter = &add_character(boy, "AC_Charecter", "boy", {1, 1}, {-165, -165}, 300, drop);
  Object& girl = add_container(activity, "Dc_girl");
  m.DC_Charecter = &add_character(girl, "DC_Charecter", "girl", {1, 1}, {-165, -165}, 300, drop);
  menu.Ac_boy = &boy;
  menu.Dc_girl = &girl;

  for (int d = 0; d <= 9; ++d) {
    auto& piece = add_piece_template<Ac_Drag>(templates, field_name("mcq_numb", d),
                                              "tile_" + std::to_string(d), d);
    m.mcq_numb.push_back(&piece.object());
  }
  for (int k = 0; k < 9; ++k) m.Itoms_images.push_back("item_" + std::to_string(k));
  m.Hint_hand = &add_hand_template(templates);

  WinPanelParts win = add_win_panel(*canvases.win);
  m.Win_Panel = win.panel;
  m.win_title_text = win.title;
  win.line->set_shown(false);
  add_win_row(*win.area, "AC_Win_OBJ", m.AC_Win_OBJ);
  add_win_row(*win.area, "DC_Win_OBJ", m.DC_Win_OBJ);
  for (int i = 0; i < 3; ++i) {
    Object& sign = add_label(*win.area, field_name("win_sign", i), "",
                             {column(i, kWinStep) + kWinStep / 2, kWinPictureY}, {110, 200}, 170,
                             kBlue, kWhite);
    sign.set_shown(false);
    m.win_sign.push_back(&sign);
  }
  m.win_itom_parent = &add_container(*win.area, "win_itom_parent");

  // Above the win panel, so that the child can skip or leave while it shows; hidden with the
  // activity.
  Object& hud = add_container(*canvases.hud, "ac_dc_hud");
  menu.ac_dc_hud = &hud;
  add_skip_button(hud, [] {
    if (auto* controller = AC_Controller::instance_AC_Controller.get()) controller->Skip_();
  });
  // Built as every back slider is, so that it looks and handles the same, then given the
  // behaviour that brings the menu back instead of loading a scene.
  auto& generic = app::add_back_slider<app::Back_Btn>(hud, app::scene::Arrangement);
  Object& back = generic.object();
  back.remove_component(generic);
  back.set_name("ac_dc_Back_Btn");
  back.add<ac_dc_Back_Btn>();

  // --- The menu ------------------------------------------------------------------------------
  Object& menu_root = add_container(canvas, "ac_dc_menu");
  menu.ac_dc_menu = &menu_root;
  // Below the back slider, whose track reaches past the middle of a 4:3 screen.
  Object& title = app::add_title(menu_root, "title", "Put the numbers in order", {}, 72);
  title.set_size({1000, 110});
  title.set_anchor({0.5f, 0});
  title.set_anchored_position({0, 245});
  Object& up = add_mode_button(menu_root, "AC_Btn", -330, "steps_up", "boy", "Smallest first", [] {
    if (auto* c = AC_DC_Controller::instance_AC_DC_Controller.get()) c->Ac_click();
  });
  Object& down =
      add_mode_button(menu_root, "DC_Btn", 330, "steps_down", "girl", "Biggest first", [] {
        if (auto* c = AC_DC_Controller::instance_AC_DC_Controller.get()) c->Dc_click();
      });
  menu.AC_Btn = up.get<Button>();
  menu.DC_Btn = down.get<Button>();
  auto& home = app::add_back_slider<app::Back_Btn>(menu_root, app::scene::Home);
  home.categories = {menu.AC_Btn, menu.DC_Btn};
  menu.BackBtn = home.object().get<Scrollbar>();
  home.object().set_name("BackBtn");
}

}  // namespace nb::activities
