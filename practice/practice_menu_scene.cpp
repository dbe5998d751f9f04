// The practice menu's content: seven round test buttons in two rows, each with its medal slot on
// its shoulder, the medal panel with the flying medal, and the back slider to the home screen.
#include "activities/framework/activity_scene.h"
#include "core/back/back_btn.h"
#include "core/frame/scenes.h"
#include "practice/practice_menu_manager.h"
#include "practice/practice_scenes.h"

namespace nb::practice {

namespace {

using activities::add_label;
using activities::field_name;

const Color kWhite = Color::rgb(255, 255, 255);
const Color kBlue = Color::rgb(46, 104, 170);

struct TestButton {
  const char* title;
  const char* icon;
  int medal;  // test number
  void (practice_menu_manager::*click)();
  const char* clip;
  const char* field;
  Clip practice_menu_manager::*topic;
};

// In the order the child sees them; true or false comes before the random mix.
const TestButton kButtons[] = {
    {"Counting", "item_0", 0, &practice_menu_manager::Count_Click, "p_count_clip", "Count_Clip",
     &practice_menu_manager::Count_Clip},
    {"Compare", "tile_gt", 1, &practice_menu_manager::Compare_Click, "p_compare_clip",
     "Compare_Clip", &practice_menu_manager::Compare_Clip},
    {"Order", "tile_1", 2, &practice_menu_manager::Arrenge_Click, "p_arrange_clip", "Arrange_Clip",
     &practice_menu_manager::Arrange_Clip},
    {"Add", "tile_plus", 3, &practice_menu_manager::Addition_Click, "p_add_clip", "Add_Clip",
     &practice_menu_manager::Add_Clip},
    {"Take away", "tile_minus", 4, &practice_menu_manager::Subtraction_Click, "p_sub_clip",
     "Sub_Clip", &practice_menu_manager::Sub_Clip},
    {"True or false", "tf_true", 6, &practice_menu_manager::TF_Click, "p_tf_clip", "t_f_Clip",
     &practice_menu_manager::t_f_Clip},
    {"Mixed", "item_3", 5, &practice_menu_manager::RANDOM_Click, "p_random_clip", "random_Clip",
     &practice_menu_manager::random_Clip},
};

// Canvas units: four buttons above, three below, clear of the title and of the bottom edge on
// every board from 4:3 to 21:9.
constexpr float kButtonSize = 250;
constexpr float kMedalSize = 130;
constexpr float kStep = 390;
// The lower row is wider apart: its long names ("True or false") need room between them.
constexpr float kBottomStep = 450;
constexpr float kTopRowY = -120;
constexpr float kBottomRowY = 235;

Vec2 button_place(std::size_t i) {
  const bool top = i < 4;
  const float column = top ? static_cast<float>(i) - 1.5f : static_cast<float>(i - 4) - 1.f;
  return {column * (top ? kStep : kBottomStep), top ? kTopRowY : kBottomRowY};
}

}  // namespace

void build_practice_menu_scene(Engine& engine, Object& root) {
  activities::ActivityCanvases canvases = activities::add_canvases(root, "Canvas");
  Object& canvas = *canvases.main;
  activities::add_landscape(canvas);

  auto& m = root.add_child("practice_menu_manager").add<practice_menu_manager>();

  // Right of the back slider, which reaches past the middle's left on the narrowest screens.
  Object& title = add_label(canvas, "title", "Practice", {140, 101}, {440, 120}, 96, kWhite, kBlue);
  title.set_anchor({0.5f, 0});

  std::size_t i = 0;
  for (const TestButton& t : kButtons) {
    Object& b = canvas.add_child(field_name("AllBtn", static_cast<int>(i)));
    b.set_anchored_position(button_place(i));
    b.set_size({kButtonSize, kButtonSize});
    b.add<Image>().sprite = "button_round";
    auto& button = b.add<Button>();
    Object& icon = b.add_child("icon");
    icon.set_anchored_position({0, -6});
    icon.set_size({150, 150});
    auto& icon_image = icon.add<Image>();
    icon_image.sprite = t.icon;
    icon_image.raycast = false;
    add_label(b, "label", t.title, {0, kButtonSize / 2 + 38}, {380, 70}, 56, kWhite, kBlue);

    // The slot sits on the button's upper right shoulder, where the won medal stays.
    Object& slot = b.add_child(field_name("medal", t.medal));
    slot.set_anchored_position({kButtonSize * 0.4f, -kButtonSize * 0.4f});
    slot.set_size({kMedalSize, kMedalSize});
    auto& slot_image = slot.add<Image>();
    slot_image.sprite = "medal";
    slot_image.raycast = false;
    m.medal[static_cast<std::size_t>(t.medal)] = &slot;

    m.*t.topic = engine.audio().library().clip(t.clip, t.field);
    const auto click = t.click;
    button.add_listener([&m, click] {
      (m.*click)();
      m.sceneChange(app::scene::PracticeTest);
    });
    m.AllBtn.push_back(&button);
    ++i;
  }

  // The medal panel: a banner over the title and the medal, big in the middle, which flies to its
  // slot. Nothing covers the buttons, so the child sees where the medal lands and stays.
  Object& panel = activities::add_container(*canvases.win, "medalPanel");
  Object& banner = panel.add_child("banner");
  banner.set_anchor({0.5f, 0});
  banner.set_anchored_position({0, 85});
  banner.set_size({900, 150});
  auto& banner_image = banner.add<Image>();
  banner_image.sprite = "panel";
  banner_image.raycast = false;
  add_label(banner, "medal_title", "You won a medal!", {0, 0}, {820, 120}, 84,
            Color::rgb(236, 84, 56), kWhite);
  Object& flying = panel.add_child("MEDAL");
  flying.set_anchored_position({0, 40});
  flying.set_size({kMedalSize * 2.4f, kMedalSize * 2.4f});
  auto& flying_image = flying.add<Image>();
  flying_image.sprite = "medal";
  flying_image.raycast = false;
  auto& pop = flying.add<Animation>();
  pop.clip.length = 0.5;
  pop.clip.scale = {{0, {0.3f, 0.3f}}, {0.35, {1.15f, 1.15f}}, {0.5, {1, 1}}};
  panel.set_shown(false);
  m.medalPanel = &panel;
  m.MEDAL = &flying;

  auto& back = app::add_back_slider<app::P_Back_Btn>(*canvases.hud, app::scene::Home);
  back.object().set_name("BackBtn");
  back.object().set_tag("Back");
  m.BackBtn = &back.object();
}

}  // namespace nb::practice
