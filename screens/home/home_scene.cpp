// The home scene's content: sky, drifting clouds, the scrolling landscape with its layers and
// activity buttons, and the toggles. Layout in canvas units of a 1920x1080 reference screen.
#include "core/audio/audio_controller.h"
#include "core/frame/scene_parts.h"
#include "core/frame/scenes.h"
#include "parental/parental_scene.h"
#include "screens/home/home_controller.h"
#include "services/firebase_setup.h"
#include "services/json_controller.h"

namespace nb::app {

namespace {

// Two reference screens and a bit: the six activities stand one button's width apart, so that a
// 4:3 or 16:9 screen shows three of them whole and a 21:9 screen four.
constexpr float kLandscapeWidth = 4160;
constexpr float kFirstButton = 420, kButtonSpacing = 620;

Object& clouds(Object& canvas, std::string name, float y, float height, float repeat, float speed,
               float alpha) {
  Object& strip = canvas.add_child(std::move(name));
  strip.set_anchor({0.5f, 0});
  strip.set_anchored_position({0, y});
  strip.set_size({3200, height});
  auto& img = strip.add<Image>();
  img.sprite = "cloud";
  img.raycast = false;
  img.uv_repeat = {repeat, 1};
  img.color.a = alpha;
  strip.add<cloudMove>().cloudSpeed = speed;
  return strip;
}

struct Activity {
  const char* object;
  const char* title;
  const char* icon;
  int scene;
  void (HomeController::*before)();
};

// A round button in a corner: drawn 150 across, in an invisible touch area of a grown-up's finger
// (48 dp on a 4:3 phone, where a unit is 0.76 px) that takes the touch for it, so that the drawn
// plate still looks pressed.
Object& toggle(Object& canvas, std::string name, Vec2 at, const char* on_sprite,
               const char* off_sprite) {
  constexpr float kTouch = 168;
  Object& b = canvas.add_child(std::move(name));
  b.set_anchor({0, 0});
  b.set_anchored_position(at);
  b.set_size({150, 150});
  b.set_draw_order(40);
  b.add<Image>().sprite = "button_round";
  b.add<Button>();
  add_picture(b, "reach", "", {0, 0}, {kTouch, kTouch}, true).get<Image>()->color.a = 0;
  add_picture(b, "on", on_sprite, {0, -4}, {96, 96});
  add_picture(b, "off", off_sprite, {0, -4}, {96, 96}).set_shown(false);
  return b;
}

// The remote configuration and the catalogue it fills: the list entries inside the more-apps
// panel (`list`) and the promotion strip in the bottom-left corner, hidden until switched on.
void add_catalogue(Object& canvas, Object& list, Object& empty) {
  canvas.add_child("FireBaseSetup").add<services::FireBaseSetup>();
  Object& holder = canvas.add_child("JSon_Controller");
  auto& json = holder.add<services::JSon_Controller>();
  Object& templates = holder.add_child("templates");
  templates.set_shown(false);

  Object& entry = templates.add_child("more_obj");
  entry.set_size({280, 440});
  entry.add<Image>().color = {1, 1, 1, 0.001f};  // catches taps on the whole entry
  entry.add<Button>();
  Object& frame = add_picture(entry, "frame", "button_round", {0, -90}, {200, 200});
  add_picture(frame, "icon", "apps", {0, -4}, {150, 150});
  Object& name = entry.add_child("name");
  name.set_local_position({0, 50});
  name.set_size({280, 60});
  auto& text = name.add<Text>("");
  text.font_size = 36;
  // A plate of 90 in a touch area a grown-up's finger finds (48 dp at every shape).
  Object& install = entry.add_child("install");
  install.set_local_position({0, 135});
  install.set_size({220, 170});
  install.add<Image>().color = {1, 1, 1, 0.001f};
  install.add<Button>();
  add_picture(install, "plate", "", {0, 0}, {220, 90}).get<Image>()->color =
      Color::rgb(76, 175, 80);
  add_title(install, "label", "Get", {0, 0}, 44);

  Object& icon = templates.add_child("Icon_obj");
  icon.set_size({190, 190});
  icon.set_scale(0);  // invisible until its turn in the strip
  icon.add<Image>().sprite = "button_round";
  icon.add<Button>();
  add_picture(icon, "icon", "apps", {0, -4}, {140, 140});

  Object& strip = canvas.add_child("Icon_parentobj");
  strip.set_anchor({0, 1});
  strip.set_anchored_position({150, -150});
  strip.set_size({190, 190});
  strip.set_draw_order(40);
  strip.set_shown(false);

  list.add<services::RowLayout>().spacing = 320;
  json.more_obj = &entry;
  json.more_ParentObj = &list;
  json.more_empty = &empty;
  json.Icon_obj = &icon;
  json.Icon_parentobj = &strip;
}

}  // namespace

void build_home_scene(Engine& engine, Object& root) {
  Object& canvas = add_canvas(root, "Canvas");
  canvas.add<Canvas_match_Handler>();
  auto& home = canvas.add_child("HomeController").add<HomeController>();

  add_backdrop(canvas, "sky", "land_sky");
  Object& sun = add_picture(canvas, "sun", "sun", {0, 0}, {260, 260});
  sun.set_anchor({1, 0});
  sun.set_anchored_position({-260, 150});
  clouds(canvas, "clouds_far", 120, 150, 7, 0.004f, 0.7f);
  clouds(canvas, "clouds_near", 250, 210, 5, 0.009f, 0.95f);

  // The landscape: a viewport the size of the screen and content three screens wide.
  Object& viewport = canvas.add_child("scrollRect");
  viewport.set_stretch(true);
  viewport.set_size({0, 0});
  auto& catcher = viewport.add<Image>();
  catcher.color.a = 0;  // invisible, but it catches the finger anywhere on the landscape
  auto& scroll = viewport.add<ScrollView>();
  // A child's quick flick glides about as far again as the finger went, some one activity in
  // all; the hardest flick stops within two.
  scroll.deceleration = 0.005f;
  scroll.max_fling_speed = 2400;
  Object& content = viewport.add_child("content");
  content.set_size({kLandscapeWidth, 1080});
  // Standing on the bottom edge: a taller screen shows more sky, never a gap under the hills.
  content.set_anchor({0.5f, 1});
  content.set_anchored_position({0, -540});
  scroll.content = &content;
  home.scrollRect = &scroll;

  Object& mount = add_picture(content, "mount", "land_mountains", {0, -40}, {6400, 600});
  Object& fog = add_picture(content, "fogcloud", "land_fog", {0, 150}, {6400, 400});
  add_picture(content, "hills", "land_hills", {0, 0}, {kLandscapeWidth, 1080});
  home.mount = &mount;
  home.fogcloud = &fog;
  add_title(content, "title", "Numbloom", {-kLandscapeWidth / 2 + 760, -300}, 150);
  add_title(content, "subtitle", "Let's play with numbers!", {-kLandscapeWidth / 2 + 760, -160},
            64);

  const Activity activities[] = {
      {"Counting_btn", "Counting", "item_0", scene::Counting, nullptr},
      {"Compare_btn", "Compare", "tile_gt", scene::Compare, nullptr},
      {"Arrangement_btn", "Order", "tile_1", scene::Arrangement, nullptr},
      {"Addition_btn", "Add", "tile_plus", scene::AddSubMenu, &HomeController::adition_bool_set},
      {"Subtraction_btn", "Take away", "tile_minus", scene::AddSubMenu,
       &HomeController::Subtraction_bool_set},
      {"Practice_btn", "Practice", "medal", scene::PracticeMenu, &HomeController::Practice_click},
  };
  float x = -kLandscapeWidth / 2 + kFirstButton;
  int i = 0;
  for (const Activity& a : activities) {
    Object& b = content.add_child(a.object);
    b.set_local_position({x, i % 2 == 0 ? 170.f : 250.f});
    b.set_size({300, 300});
    b.add<Image>().sprite = "button_round";
    auto& button = b.add<Button>();
    add_picture(b, "icon", a.icon, {0, -8}, {190, 190});
    add_title(b, "label", a.title, {0, 200}, 64);
    const int scene_no = a.scene;
    const auto before = a.before;
    button.add_listener([] { play_sound(&Audio_controller::Button_Clip); });
    button.add_listener([&home, before, scene_no] {
      if (before) (home.*before)();
      home.scene_change(scene_no);
    });
    // An activity whose scene is not in the catalogue keeps its place but stays hidden.
    b.set_shown(scene_ready(engine, a.scene));
    home.LevelBtn.push_back(&button);
    x += kButtonSpacing;
    ++i;
  }
  scroll.on_change.push_back([&home](float) { home.mountpos(); });

  // More lies beyond: a pointer at the right edge, over the landscape but never in a finger's way.
  Object& cue = canvas.add_child("more_cue");
  cue.set_anchor({1, 0.5f});
  cue.set_anchored_position({-70, 60});
  cue.set_size({110, 110});
  cue.set_draw_order(30);
  auto& disc = cue.add<Image>();
  disc.sprite = "button_round";
  disc.color.a = 0.85f;
  disc.raycast = false;
  add_picture(cue, "arrow", "play", {4, -3}, {70, 70}).get<Image>()->raycast = false;
  home.more_cue = &cue;

  // Toggles in the top-left corner, over the landscape.
  Object& music = toggle(canvas, "music_btn", {110, 100}, "music_on", "music_off");
  Object& sound = toggle(canvas, "sound_btn", {280, 100}, "sound_on", "sound_off");
  home.music_btn = music.get<Button>();
  home.sound_btn = sound.get<Button>();
  home.on_music = music.find_child("on");
  home.off_music = music.find_child("off");
  home.on_sound = sound.find_child("on");
  home.off_sound = sound.find_child("off");
  music.get<Button>()->add_listener([&home] { home.BGMusic_Btn_Click(); });
  sound.get<Button>()->add_listener([&home] { home.Sound_Btn_Click(); });

  // Grown-up buttons, and the parental area they lead to: drawn as the toggles are, no larger,
  // so that they do not call to a child.
  const char* grown_up[][2] = {{"setting_btn", "gear"},
                               {"share_btn", "share"},
                               {"rate_btn", "star_rate"},
                               {"moreapp_btn", "apps"}};
  void (HomeController::*grown_up_ops[])() = {
      &HomeController::Setting_Btn_Click, &HomeController::Share_Btn_Click,
      &HomeController::rate_Btn_Click, &HomeController::Moreapp_Btn_Click};
  float gx = -110;
  for (std::size_t i = 0; i < 4; ++i) {
    Object& b = toggle(canvas, grown_up[i][0], {0, 0}, grown_up[i][1], grown_up[i][1]);
    b.set_anchor({1, 0});
    b.set_anchored_position({gx, 100});
    auto op = grown_up_ops[i];
    b.get<Button>()->add_listener([] { play_sound(&Audio_controller::Button_Clip); });
    b.get<Button>()->add_listener([&home, op] { (home.*op)(); });
    gx -= 170;
  }
  home.setting_btn = canvas.find_child("setting_btn");
  home.share_btn = canvas.find_child("share_btn");
  home.rate_btn = canvas.find_child("rate_btn");
  Object& gate = canvas.add_child("ParentGate_Panel");
  gate.set_stretch(true);
  gate.set_size({0, 0});
  // Above every panel, whose links out of the game it may be asked to guard.
  gate.set_draw_order(80);
  gate.add<Image>().color = {0, 0, 0, 0.45f};
  gate.set_shown(false);
  Object& popup = gate.add_child("Popup");
  popup.set_size({0, 0});
  home.ParentGate_Panel = &gate;
  home.Popup = &popup;

  const parental::ParentalArea area = parental::build_parental_area(canvas, gate, popup);
  add_catalogue(canvas, *area.more_list, *area.more_empty);
  home.covers = {&gate, canvas.find_child("privacyPanel")};
  area.gate_close->add_listener([] { play_sound(&Audio_controller::Button_Clip); });
  area.gate_close->add_listener([&home] { home.close_parent(); });
  auto* settings = area.settings;
  area.music->add_listener([&home, settings] {
    home.BGMusic_Btn_Click();
    settings->refresh();
  });
  area.sound->add_listener([&home, settings] {
    home.Sound_Btn_Click();
    settings->refresh();
  });
}

}  // namespace nb::app
