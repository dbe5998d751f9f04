#include "parental/parental_scene.h"

#include <string>

#include "core/audio/audio_controller.h"
#include "core/frame/scene_parts.h"

namespace nb::parental {

namespace {

const Color kInk = Color::rgb(46, 58, 89);
const Color kPlate = Color::rgb(38, 50, 86);
const Color kGo = Color::rgb(76, 175, 80);
const Color kCalm = Color::rgb(66, 133, 200);
const Color kCaution = Color::rgb(226, 112, 64);

std::string field_name(std::string_view field, std::size_t i) {
  return std::string(field) + "[" + std::to_string(i) + "]";
}

Object& label(Object& parent, std::string name, std::string text, Vec2 at, float width, float font,
              Color color = kInk, Align align = Align::Center) {
  Object& o = parent.add_child(std::move(name));
  o.set_local_position(at);
  o.set_size({width, font * 1.5f});
  auto& t = o.add<Text>(std::move(text));
  t.font_size = font;
  t.color = color;
  t.align = align;
  return o;
}

// A full-screen dimmed layer that keeps touches off everything below it, hidden.
Object& modal(Object& canvas, std::string name, int order) {
  Object& o = canvas.add_child(std::move(name));
  o.set_stretch(true);
  o.set_size({0, 0});
  o.set_draw_order(order);
  o.add<Image>().color = {0, 0, 0, 0.45f};
  o.set_shown(false);
  return o;
}

Object& window(Object& parent, Vec2 size) {
  return app::add_picture(parent, "window", "panel", {0, 0}, size, true);
}

// A round button with an icon and, below it, its name.
Button& icon_button(Object& parent, std::string name, const char* icon, Vec2 at, float size,
                    const char* caption = nullptr) {
  Object& b = parent.add_child(std::move(name));
  b.set_local_position(at);
  b.set_size({size, size});
  b.add<Image>().sprite = "button_round";
  auto& button = b.add<Button>();
  app::add_picture(b, "icon", icon, {0, -size * 0.03f}, {size * 0.62f, size * 0.62f});
  if (caption) label(b, "caption", caption, {0, size * 0.5f + 30}, size * 2.2f, 34);
  return button;
}

// A plain coloured button with a label, for grown-ups.
Button& text_button(Object& parent, std::string name, std::string text, Vec2 at, Vec2 size,
                    Color color, float font = 46) {
  Object& b = parent.add_child(std::move(name));
  b.set_local_position(at);
  b.set_size(size);
  b.add<Image>().color = color;
  auto& button = b.add<Button>();
  label(b, "label", std::move(text), {0, 0}, size.x - 20, font, Color::rgb(255, 255, 255));
  return button;
}

// Every control of the panels clicks when tapped.
// A label whose text starts at `left`.
Object& left_label(Object& parent, std::string name, std::string text, float left, float y,
                   float width, float font) {
  return label(parent, std::move(name), std::move(text), {left + width / 2, y}, width, font, kInk,
               Align::Left);
}

template <class F>
void on_tap(Button& button, F handler) {
  button.add_listener([] { app::play_sound(&app::Audio_controller::Button_Clip); });
  button.add_listener(std::move(handler));
}

// --- The gate ---------------------------------------------------------------------------------

constexpr float kDigitButton = 190;  // about 74 dp on a 19.5:9 phone

void build_gate(Object& gate_panel, Object& popup, ParentGate& gate, ParentalArea& area) {
  Object& win = window(popup, {1080, 700});
  // Hangs below and left of the tapped button, which sits near the top-right corner.
  win.set_local_position({-470, 440});
  label(win, "prompt", "Grown-ups: tap these numbers in order", {-30, -240}, 800, 40);
  area.gate_close = &icon_button(win, "close_parent", "close", {430, -240}, 110);

  Object& plate = win.add_child("code_plate");
  plate.set_local_position({0, -75});
  plate.set_size({560, 180});
  plate.add<Image>().color = kPlate;
  plate.get<Image>()->raycast = false;
  const char* names[] = {"C_1", "C_2", "C_3"};
  CompRef<Text>* labels[] = {&gate.C_1, &gate.C_2, &gate.C_3};
  for (int i = 0; i < 3; ++i) {
    Object& c = label(plate, names[i], "", {-170.f + 170.f * static_cast<float>(i), 0}, 160, 130,
                      kFreshCode);
    c.get<Text>()->outline = Color::rgb(20, 24, 40);
    *labels[i] = c.get<Text>();
  }

  Object& markers = win.add_child("code_pos");
  markers.set_stretch(true);
  markers.set_size({0, 0});
  for (std::size_t i = 0; i < 4; ++i) {
    Object& m = markers.add_child(field_name("code_pos", i));
    m.set_local_position({-330.f + 220.f * static_cast<float>(i), 160});
    m.set_size({kDigitButton, kDigitButton});
    gate.code_pos[i] = &m;
  }
  Object& buttons = win.add_child("Code_Parent");
  buttons.set_stretch(true);
  buttons.set_size({0, 0});
  gate.Code_Parent = &buttons;

  Object& templates = gate_panel.add_child("code_num");
  templates.set_shown(false);
  for (std::size_t d = 0; d < 10; ++d) {
    Object& t = templates.add_child(field_name("code_num", d));
    t.set_size({kDigitButton, kDigitButton});
    t.add<Image>().sprite = "tile_" + std::to_string(d);
    t.add<Button>();
    t.add<TapArgument>().value = static_cast<int>(d);
    t.add<CodeButton>();
    gate.code_num[d] = &t;
  }
  gate.parentCode_panel = &gate_panel;
}

// --- The settings panel -----------------------------------------------------------------------

void build_settings(Object& canvas, ParentGate& gate, ParentalArea& area) {
  Object& panel = modal(canvas, "Setting_Panel", 62);
  auto& settings = panel.add<SettingsPanel>();
  Object& win = window(panel, {1660, 1020});
  app::add_title(win, "title", "Settings", {0, -385}, 80);
  on_tap(icon_button(win, "close_setting", "close", {730, -385}, 120),
         [&gate] { gate.close_setting(); });

  auto& music = icon_button(win, "music", "music_on", {-620, -255}, 140, "Music");
  auto& sound = icon_button(win, "sound", "sound_on", {-420, -255}, 140, "Sound");
  for (Button* b : {&music, &sound}) {
    Object& on = *b->object().find_child("icon");
    on.set_name("on");
    const std::string off_sprite = b == &music ? "music_off" : "sound_off";
    app::add_picture(b->object(), "off", off_sprite, on.local_position(), on.size())
        .set_shown(false);
  }
  settings.music_on = music.object().find_child("on");
  settings.music_off = music.object().find_child("off");
  settings.sound_on = sound.object().find_child("on");
  settings.sound_off = sound.object().find_child("off");
  area.music = &music;
  area.sound = &sound;

  on_tap(icon_button(win, "Chimebox_link", "bell", {40, -255}, 140, "Chimebox"),
         [&gate] { gate.Chimebox_link(); });
  on_tap(icon_button(win, "Critterhum_link", "bee", {290, -255}, 140, "Critterhum"),
         [&gate] { gate.Critterhum_link(); });
  on_tap(icon_button(win, "privacyPolicyLinkOpen", "info", {540, -255}, 140, "Privacy policy"),
         [&gate] { gate.privacyPolicyLinkOpen(); });

  left_label(win, "medals_title", "Medals won in practice", -700, -90, 900, 40);
  for (std::size_t i = 0; i < kMedals.size(); ++i) {
    const float x = -600.f + 200.f * static_cast<float>(i);
    Object& m = app::add_picture(win, field_name("medals", i), "medal", {x, 0}, {110, 110});
    label(m, "name", kMedals[i].name, {0, 85}, 200, 30);
    settings.medals[i] = &m;
  }

  left_label(win, "hints_title", "Hint hand no longer shown in", -700, 150, 900, 40);
  for (std::size_t i = 0; i < kHints.size(); ++i) {
    const float x = -670.f + 290.f * static_cast<float>(i % 5);
    const float y = 210.f + 58.f * static_cast<float>(i / 5);
    Object& mark = app::add_picture(win, field_name("hints", i), "check_off", {x, y}, {50, 50});
    left_label(mark, "name", kHints[i].name, 36, 0, 230, 26);
    settings.hints[i] = mark.get<Image>();
  }

  auto& afresh =
      text_button(win, "start_afresh", SettingsPanel::kAfresh, {0, 337}, {980, 84}, kCaution, 40);
  settings.afresh_label = afresh.object().find_child("label")->get<Text>();
  on_tap(afresh, [&settings] { settings.start_afresh(); });
  gate.Setting_Panel = &panel;
  area.settings = &settings;
}

// --- More apps, privacy, exit, no internet ----------------------------------------------------

void build_moreapps(Object& canvas, ParentGate& gate, ParentalArea& area) {
  Object& panel = modal(canvas, "Moreapp_panel", 62);
  Object& win = window(panel, {1400, 820});
  app::add_title(win, "title", "More apps", {0, -300}, 80);
  on_tap(icon_button(win, "Close_moreapp", "close", {600, -300}, 120),
         [&gate] { gate.Close_moreapp(); });
  Object& list = win.add_child("more_ParentObj");
  list.set_local_position({0, 60});
  list.set_size({1200, 520});
  gate.Moreapp_panel = &panel;
  area.more_list = &list;
}

void build_privacy(Object& canvas, ParentGate& gate) {
  Object& panel = modal(canvas, "privacyPanel", 70);
  Object& win = window(panel, {1400, 960});
  app::add_title(win, "title", "Privacy", {0, -320}, 80);
  label(win, "line1", "Before your child plays, please read our privacy policy.", {0, -205}, 1200,
        40);
  label(win, "line2", "Tick the box and tap Accept to begin.", {0, -150}, 1200, 40);
  on_tap(text_button(win, "privacyPolicyLinkOpen", "Read the privacy policy", {0, -40}, {720, 110},
                     kCalm),
         [&gate] { gate.privacyPolicyLinkOpen(); });

  auto& accept = text_button(win, "AcceptClick", "Accept", {0, 255}, {440, 120}, kGo, 54);
  accept.interactable = false;
  on_tap(accept, [&gate] { gate.AcceptBtnClick(); });

  Object& box = app::add_picture(win, "privacyPolicy", "check_off", {-470, 110}, {110, 110}, true);
  auto& check = box.add<privacyPolicy>();
  check.selected = "check_on";
  check.unSelected = "check_off";
  check.AcceptClick = &accept;
  label(win, "accept_text", "I have read and accept the privacy policy", {80, 110}, 960, 40, kInk,
        Align::Left);
  gate.privacyPanel = &panel;
}

void build_exit(Object& canvas, ParentGate& gate) {
  Object& panel = modal(canvas, "Exit_panel", 75);
  Object& win = window(panel, {1100, 680});
  app::add_title(win, "title", "Leave Numbloom?", {0, -200}, 80);
  on_tap(icon_button(win, "Close_Exitpanel", "play", {-230, 60}, 220, "Stay"),
         [&gate] { gate.Close_Exitpanel(); });
  on_tap(icon_button(win, "Exiting_app", "door", {230, 60}, 220, "Leave"),
         [&gate] { gate.Exiting_app(); });
  gate.Exit_panel = &panel;
}

void build_no_internet(Object& canvas, ParentGate& gate) {
  Object& notice = canvas.add_child("NoInternet_panel");
  notice.set_anchor({0.5f, 0});
  notice.set_anchored_position({0, 170});
  notice.set_size({900, 220});
  notice.set_draw_order(90);
  auto& image = notice.add<Image>();
  image.sprite = "panel";
  image.raycast = false;
  app::add_picture(notice, "icon", "no_signal", {-300, 0}, {130, 130});
  label(notice, "text", "No internet connection", {90, 0}, 620, 50);
  notice.set_shown(false);
  gate.NoInternet_panel = &notice;
}

}  // namespace

ParentalArea build_parental_area(Object& canvas, Object& gate_panel, Object& popup) {
  ParentalArea area;
  Object& holder = canvas.add_child("ParentGate");
  auto& gate = holder.add<ParentGate>();
  area.gate = &gate;
  build_gate(gate_panel, popup, gate, area);
  build_settings(canvas, gate, area);
  build_moreapps(canvas, gate, area);
  build_privacy(canvas, gate);
  build_exit(canvas, gate);
  build_no_internet(canvas, gate);
  return area;
}

}  // namespace nb::parental
