/*
 * Builds the parental panels as object trees and wires them to one ParentGate. build_parental_area
 * creates the gate first, then each builder adds its panel, stores references to it in the gate
 * and, where the caller needs them, in the ParentalArea. The modal panels start hidden and are
 * shown and hidden through the gate. Tap handlers hold the gate and the panel components by
 * reference, so these must live as long as the buttons. Draw orders stack the layers: 62 for
 * settings and more apps, 64 for progress, 70 for privacy, 75 for exit and 90 for the notice.
 */
#include "parental/parental_scene.h"

#include <algorithm>
#include <string>

#include "core/audio/audio_controller.h"
#include "core/frame/scene_parts.h"
#include "parental/progress_panel.h"

namespace nb::parental {

namespace {

const Color kInk = Color::rgb(46, 58, 89);
const Color kPlate = Color::rgb(38, 50, 86);
const Color kGo = Color::rgb(76, 175, 80);
const Color kCalm = Color::rgb(66, 133, 200);

// Builds indexed object names: "code_pos" and 2 give "code_pos[2]".
std::string field_name(std::string_view field, std::size_t i) {
  return std::string(field) + "[" + std::to_string(i) + "]";
}

Object& label(Object& parent, std::string name, std::string text, Vec2 at, float width, float font,
              Color color = kInk, Align align = Align::Center) {
  Object& o = parent.add_child(std::move(name));
  o.set_local_position(at);
  // The box is one and a half times the font size high, so a font of 34 gives 51.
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
  // This image is what catches the touches, so the layer needs it for more than the dimming.
  o.add<Image>().color = {0, 0, 0, 0.45f};
  o.set_shown(false);
  return o;
}

// The window takes touches itself, so a tap between its controls ends there.
Object& window(Object& parent, Vec2 size) {
  return app::add_picture(parent, "window", "panel", {0, 0}, size, true);
}

// A grown-up's finger needs 48 dp: 126 px on a 420 dpi phone 1080 px high, which is 166 canvas
// units at 4:3, the narrowest shape, where a unit is smallest.
constexpr float kTouch = 170;

// A round button with an icon and, below it, its name. The touch area is at least kTouch square
// even where the drawing is smaller.
Button& icon_button(Object& parent, std::string name, const char* icon, Vec2 at, float size,
                    const char* caption = nullptr) {
  Object& b = parent.add_child(std::move(name));
  b.set_local_position(at);
  // A drawing of 110 gets a touch area of 170, while one of 220 keeps its own size.
  const float touch = std::max(size, kTouch);
  b.set_size({touch, touch});
  b.add<Image>().color = {1, 1, 1, 0.001f};  // catches taps on the whole touch area
  auto& button = b.add<Button>();
  // Face and icon let touches through, so a tap on the drawing lands on the button's own image.
  app::add_picture(b, "face", "button_round", {0, 0}, {size, size});
  // The icon takes 62 percent of the face and sits slightly above its middle: for a size of 130 it
  // is 80.6 wide and 3.9 higher.
  app::add_picture(b, "icon", icon, {0, -size * 0.03f}, {size * 0.62f, size * 0.62f});
  // Placed from the touch area, not the drawing: at size 130 the caption's centre is 85 + 26 = 111
  // below the button's centre.
  if (caption) label(b, "caption", caption, {0, touch * 0.5f + 26}, 300, 34);
  return button;
}

// A plain coloured button with a label, for grown-ups. A plate lower than kTouch is drawn inside
// a touch area of that height (such a button is never disabled: only its own image dims).
Button& text_button(Object& parent, std::string name, std::string text, Vec2 at, Vec2 size,
                    Color color, float font = 46) {
  Object& b = parent.add_child(std::move(name));
  b.set_local_position(at);
  b.set_size({size.x, std::max(size.y, kTouch)});
  auto& button = b.add<Button>();
  // Only a button lower than kTouch gets a child named "plate". Code that looks that child up
  // depends on the height passed in.
  if (size.y >= kTouch) {
    b.add<Image>().color = color;
  } else {
    b.add<Image>().color = {1, 1, 1, 0.001f};
    Object& plate = b.add_child("plate");
    plate.set_size(size);
    auto& image = plate.add<Image>();
    image.color = color;
    // Touches pass through the plate to the taller, nearly invisible image behind it.
    image.raycast = false;
  }
  label(b, "label", std::move(text), {0, 0}, size.x - 20, font, Color::rgb(255, 255, 255));
  return button;
}

// Every control of the panels clicks when tapped.
// A label whose text starts at `left`.
Object& left_label(Object& parent, std::string name, std::string text, float left, float y,
                   float width, float font) {
  // Labels are placed by their centre, so half the width is added: a left edge of -740 with a
  // width of 900 gives a centre of -290.
  return label(parent, std::move(name), std::move(text), {left + width / 2, y}, width, font, kInk,
               Align::Left);
}

void show_progress(ParentGate& gate, bool shown) {
  if (gate.Progress_panel) gate.Progress_panel->set_shown(shown);
}

// Gives a button its click sound and its action as two listeners. Buttons handed out through
// ParentalArea, such as gate_close, get neither here.
template <class F>
void on_tap(Button& button, F handler) {
  button.add_listener([] { app::play_sound(&app::Audio_controller::Button_Clip); });
  button.add_listener(std::move(handler));
}

// --- The gate ---------------------------------------------------------------------------------

// Wide enough for "seven" in large type; as high as a grown-up's finger needs.
constexpr Vec2 kDigitButton{240, kTouch};
// Leaves a gap of 22 between buttons 240 wide.
constexpr float kDigitStep = 262;

void build_gate(Object& gate_panel, Object& popup, ParentGate& gate, ParentalArea& area) {
  Object& win = window(popup, {1200, 800});
  // Hangs below and left of the tapped button, which sits near the top-right corner.
  win.set_local_position({-560, 450});
  label(win, "prompt", "Grown-ups: tap the words for these numbers", {-70, -262}, 880, 36);
  area.gate_close = &icon_button(win, "close_parent", "close", {480, -290}, 110);

  Object& plate = win.add_child("code_plate");
  plate.set_local_position({0, -70});
  plate.set_size({560, 180});
  plate.add<Image>().color = kPlate;
  plate.get<Image>()->raycast = false;
  const char* names[] = {"C_1", "C_2", "C_3"};
  CompRef<Text>* labels[] = {&gate.C_1, &gate.C_2, &gate.C_3};
  for (int i = 0; i < 3; ++i) {
    // The three places are -170, 0 and 170. The texts stay empty until new_Code writes the digits.
    Object& c = label(plate, names[i], "", {-170.f + 170.f * static_cast<float>(i), 0}, 160, 130,
                      kFreshCode);
    c.get<Text>()->outline = Color::rgb(20, 24, 40);
    *labels[i] = c.get<Text>();
  }

  // The markers draw nothing; new_Code reads their world positions to place the four buttons.
  Object& markers = win.add_child("code_pos");
  markers.set_stretch(true);
  markers.set_size({0, 0});
  for (std::size_t i = 0; i < 4; ++i) {
    Object& m = markers.add_child(field_name("code_pos", i));
    // Centres the row of four: the markers stand at -393, -131, 131 and 393.
    m.set_local_position({kDigitStep * (static_cast<float>(i) - 1.5f), 165});
    m.set_size(kDigitButton);
    gate.code_pos[i] = &m;
  }
  // Must hold nothing but the digit buttons, because new_Code removes all of its children.
  Object& buttons = win.add_child("Code_Parent");
  buttons.set_stretch(true);
  buttons.set_size({0, 0});
  gate.Code_Parent = &buttons;

  Object& templates = gate_panel.add_child("code_num");
  // Only the parent is hidden, not the templates themselves, so copies made under Code_Parent are
  // visible.
  templates.set_shown(false);
  for (std::size_t d = 0; d < 10; ++d) {
    Object& t = templates.add_child(field_name("code_num", d));
    t.set_size(kDigitButton);
    t.add<Image>().color = kCalm;
    t.add<Button>();
    // No numeral anywhere on the button, so that its word is all there is to go by.
    label(t, "word", std::string(digit_word(static_cast<int>(d))), {0, 0}, kDigitButton.x - 16, 66,
          Color::rgb(255, 255, 255));
    // The digit is set before CodeButton is added, as that component reads it in on_create.
    t.add<TapArgument>().value = static_cast<int>(d);
    t.add<CodeButton>();
    gate.code_num[d] = &t;
  }
  // The gate hides and shows the panel but moves the popup. Unlike the modal layers, the panel is
  // not hidden here, so its first state is the caller's.
  gate.parentCode_panel = &gate_panel;
  gate.window_anchor = &popup;
}

// --- The settings panel -----------------------------------------------------------------------

void build_settings(Object& canvas, ParentGate& gate, ParentalArea& area) {
  Object& panel = modal(canvas, "Setting_Panel", 62);
  auto& settings = panel.add<SettingsPanel>();
  Object& win = window(panel, {1700, 1040});
  app::add_title(win, "title", "Settings", {0, -352}, 72);
  on_tap(icon_button(win, "close_setting", "close", {735, -425}, 120),
         [&gate] { gate.close_setting(); });

  constexpr float kRow = -240, kStepX = 250;
  // Centres six columns: column 0 is at -625 and column 5 at 625.
  auto at = [](int column) { return Vec2{kStepX * (static_cast<float>(column) - 2.5f), kRow}; };
  auto& music = icon_button(win, "music", "music_on", at(0), 130, "Music");
  auto& sound = icon_button(win, "sound", "sound_on", at(1), 130, "Sound");
  for (Button* b : {&music, &sound}) {
    // Relies on icon_button naming its picture "icon". That picture becomes the "on" state, and an
    // "off" picture of the same place and size is added, hidden.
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
  // No listener is added to these two here; they are handed out through the area.
  area.music = &music;
  area.sound = &sound;

  on_tap(icon_button(win, "progress_btn", "trophy", at(2), 130, "Progress"),
         [&gate] { gate.open_progress(); });
  on_tap(icon_button(win, "Chimebox_link", "bell", at(3), 130, "Chimebox"),
         [&gate] { gate.Chimebox_link(); });
  on_tap(icon_button(win, "Critterhum_link", "bee", at(4), 130, "Critterhum"),
         [&gate] { gate.Critterhum_link(); });
  // Opens the link without a further code, since this panel already lies behind the gate; the
  // first-start privacy panel asks for one.
  on_tap(icon_button(win, "privacyPolicyLinkOpen", "info", at(5), 130, "Privacy policy"),
         [&gate] { gate.privacyPolicyLinkOpen(); });

  left_label(win, "medals_title", "Medals won in practice", -740, -50, 900, 38);
  for (std::size_t i = 0; i < kMedals.size(); ++i) {
    // Medals are 200 apart from -600, which puts the fourth at 0.
    const float x = -600.f + 200.f * static_cast<float>(i);
    Object& m = app::add_picture(win, field_name("medals", i), "medal", {x, 28}, {96, 96});
    label(m, "name", kMedals[i].name, {0, 70}, 200, 28);
    settings.medals[i] = &m;
  }

  // Status, not controls: a tick where the hint hand has been retired.
  left_label(win, "hints_title", "Hint hand no longer shown in", -740, 148, 900, 38);
  for (std::size_t i = 0; i < kHints.size(); ++i) {
    // Five marks to a row, by remainder and whole-number division: index 7 is column 2 of the
    // second row, at (-135, 244).
    const float x = -715.f + 290.f * static_cast<float>(i % 5);
    const float y = 198.f + 46.f * static_cast<float>(i / 5);
    Object& mark = app::add_picture(win, field_name("hints", i), "check_off", {x, y}, {40, 40});
    // Measured from the mark's centre: the mark reaches 20 to the right, which leaves a gap of 10
    // before the name.
    left_label(mark, "name", kHints[i].name, 30, 0, 240, 26);
    settings.hints[i] = mark.get<Image>();
  }

  auto& afresh = text_button(win, "start_afresh", SettingsPanel::kAfresh, {0, 325}, {900, 90},
                             kAfreshColor, 38);
  settings.afresh_label = afresh.object().find_child("label")->get<Text>();
  // The "plate" child exists because the height of 90 is below kTouch; at kTouch or more this
  // lookup would find none.
  settings.afresh_plate = afresh.object().find_child("plate")->get<Image>();
  on_tap(afresh, [&settings] { settings.start_afresh(); });
  gate.Setting_Panel = &panel;
  area.settings = &settings;
}

// --- The progress panel ---------------------------------------------------------------------

void build_progress(Object& canvas, ParentGate& gate) {
  // Drawn above the settings panel, which stays open beneath it.
  Object& panel = modal(canvas, "Progress_panel", 64);
  auto& progress = panel.add<ProgressPanel>();
  Object& win = window(panel, {1760, 1040});
  app::add_title(win, "title", "Progress", {0, -352}, 72);
  // Hides this panel alone, so the grown-up is back at the settings.
  on_tap(icon_button(win, "close_progress", "close", {765, -425}, 120),
         [&gate] { show_progress(gate, false); });
  auto& view = text_button(win, "progress_view", ProgressPanel::kShowTests, {-560, -352}, {330, 84},
                           kCalm, 36);
  progress.view_label = view.object().find_child("label")->get<Text>();
  on_tap(view, [&progress] { progress.switch_view(); });

  // Columns: the name, seven days of bars, the totals.
  constexpr float kNameX = -775, kFirstDayX = -355, kDayStep = 64, kTotalsX = 80;
  // Rows are 57 apart, so the third is centred at -71. Seven days 64 apart run from -355 to 29,
  // clear of the totals that start at 80.
  constexpr float kFirstRowY = -185, kRowStep = 57;
  // Everything tabular hangs under this one object, so the table can be hidden as a whole in
  // favour of the empty note.
  Object& table = win.add_child("table");
  table.set_stretch(true);
  table.set_size({0, 0});
  for (int d = 0; d < ProgressPanel::kChartDays; ++d) {
    const float x = kFirstDayX + kDayStep * static_cast<float>(d);
    Object& name =
        label(table, field_name("day", static_cast<std::size_t>(d)), "", {x, -250}, kDayStep, 26);
    progress.day_names[static_cast<std::size_t>(d)] = name.get<Text>();
  }
  left_label(table, "legend", "Questions a day; in green, right at the first try", kTotalsX, -250,
             700, 26);
  for (std::size_t i = 0; i < ProgressPanel::kRows; ++i) {
    // A reference into the component's own array: the assignments below fill the panel's row
    // directly.
    ProgressPanel::Row& row = progress.rows[i];
    Object& r = table.add_child(field_name("row", i));
    // The row keeps x at 0, so the same day positions line up the bars with the day names above.
    r.set_local_position({0, kFirstRowY + kRowStep * static_cast<float>(i)});
    r.set_size({1560, kRowStep});
    row.row = &r;
    row.name = left_label(r, "name", "", kNameX, 0, 420, 30).get<Text>();
    row.totals = left_label(r, "totals", "", kTotalsX, 0, 700, 26).get<Text>();
    for (std::size_t d = 0; d < static_cast<std::size_t>(ProgressPanel::kChartDays); ++d) {
      const float x = kFirstDayX + kDayStep * static_cast<float>(d);
      // The day's track, so that a day without play still shows as a day.
      app::add_picture(r, field_name("track", d), "", {x, progress.bar_base + 2}, {44, 4})
          .get<Image>()
          ->color = Color::rgb(214, 200, 170);
      row.count[d] = label(r, field_name("count", d), "", {x, -16}, 60, 20).get<Text>();
      // Both bars start with no height, so that only the track shows until the panel sizes them.
      // At 40 wide they stay within the track's 44.
      Object& right = app::add_picture(r, field_name("first_try", d), "", {x, 0}, {40, 0});
      right.get<Image>()->color = kGo;
      // The grey-blue bar is for the questions that were not right at the first try.
      Object& rest = app::add_picture(r, field_name("rest", d), "", {x, 0}, {40, 0});
      rest.get<Image>()->color = Color::rgb(176, 186, 204);
      row.first_try[d] = &right;
      row.rest[d] = &rest;
    }
  }
  progress.table = &table;

  // Not hidden here, and neither is the table: which of the two shows is left to ProgressPanel,
  // which gets references to both.
  Object& empty = win.add_child("progress_empty");
  app::add_picture(empty, "icon", "trophy", {0, -120}, {170, 170});
  label(empty, "text", "Nothing played yet", {0, 30}, 1400, 54);
  label(empty, "more", "Once your child plays, each activity's questions of every day appear here,",
        {0, 110}, 1400, 34);
  label(empty, "more2", "with how many were right at the first try, and the medals won.", {0, 160},
        1400, 34);
  progress.empty_note = &empty;
  gate.Progress_panel = &panel;
}

// --- More apps, privacy, exit, no internet ----------------------------------------------------

void build_moreapps(Object& canvas, ParentGate& gate, ParentalArea& area) {
  Object& panel = modal(canvas, "Moreapp_panel", 62);
  Object& win = window(panel, {1400, 820});
  app::add_title(win, "title", "More apps", {0, -272}, 72);
  on_tap(icon_button(win, "Close_moreapp", "close", {610, -330}, 120),
         [&gate] { gate.Close_moreapp(); });
  // The list is built empty and handed out through the area together with its note, so that
  // whoever fills it can hide the note.
  Object& list = win.add_child("more_ParentObj");
  list.set_local_position({0, 60});
  list.set_size({1200, 520});
  // Until a catalogue has been fetched there is nothing to list, and the panel says so.
  Object& empty = win.add_child("more_empty");
  empty.set_local_position({0, 40});
  app::add_picture(empty, "icon", "apps", {0, -110}, {150, 150});
  label(empty, "text", "No other apps to show yet", {0, 30}, 1100, 54);
  label(empty, "more", "They appear here once their list has been fetched.", {0, 110}, 1100, 38);
  gate.Moreapp_panel = &panel;
  area.more_list = &list;
  area.more_empty = &empty;
}

void build_privacy(Object& canvas, ParentGate& gate) {
  // There is no close button: the panel goes when AcceptBtnClick hides it, and that also stores
  // the acceptance.
  Object& panel = modal(canvas, "privacyPanel", 70);
  Object& win = window(panel, {1400, 1000});
  app::add_title(win, "title", "Privacy", {0, -345}, 76);
  label(win, "line1", "Before your child plays, please read our privacy policy.", {0, -250}, 1180,
        38);
  label(win, "line2", "Your child's play and progress stay on this device: nothing is sent.",
        {0, -202}, 1180, 34);
  label(win, "line3", "Tick the box and tap Accept to begin.", {0, -158}, 1180, 34);
  // Leaves the game, so a grown-up opens it through the gate.
  on_tap(text_button(win, "privacyPolicyLinkOpen", "Read the privacy policy", {0, -48},
                     {720, kTouch}, kCalm),
         [&gate] { gate.privacy_link_through_gate(); });

  // As high as kTouch, so it gets no separate plate and the image that dims is the one that
  // carries the colour.
  auto& accept = text_button(win, "AcceptClick", "Accept", {0, 286}, {440, kTouch}, kGo, 54);
  // Must agree with the unticked sprite the box starts with; from then on each tap on the box
  // changes both together.
  accept.interactable = false;
  on_tap(accept, [&gate] { gate.AcceptBtnClick(); });

  Object& box =
      app::add_picture(win, "privacyPolicy", "check_off", {-500, 115}, {kTouch, kTouch}, true);
  auto& check = box.add<privacyPolicy>();
  // The box's first sprite has to be one of these two names, or taps would never change it.
  check.selected = "check_on";
  check.unSelected = "check_off";
  check.AcceptClick = &accept;
  label(win, "accept_text", "I have read and accept the privacy policy", {90, 115}, 900, 40, kInk,
        Align::Left);
  gate.privacyPanel = &panel;
}

void build_exit(Object& canvas, ParentGate& gate) {
  // Stands above the privacy panel because the back key can open it there too: on_update does not
  // test privacyPanel.
  Object& panel = modal(canvas, "Exit_panel", 75);
  Object& win = window(panel, {1100, 680});
  app::add_title(win, "title", "Leave Numbloom?", {0, -200}, 80);
  // Staying runs the fish flow again, so the panel is hidden behind the cover and not at the tap.
  on_tap(icon_button(win, "Close_Exitpanel", "play", {-230, 60}, 220, "Stay"),
         [&gate] { gate.Close_Exitpanel(); });
  on_tap(icon_button(win, "Exiting_app", "door", {230, 60}, 220, "Leave"),
         [&gate] { gate.Exiting_app(); });
  gate.Exit_panel = &panel;
}

void build_no_internet(Object& canvas, ParentGate& gate) {
  // Not a modal layer: it takes no touches, has no button and leaves when its timer ends.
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
  // The gate sits on an object of its own, outside the panels, so hiding a panel does not hide the
  // component that has to show it again.
  Object& holder = canvas.add_child("ParentGate");
  auto& gate = holder.add<ParentGate>();
  area.gate = &gate;
  build_gate(gate_panel, popup, gate, area);
  build_settings(canvas, gate, area);
  build_progress(canvas, gate);
  build_moreapps(canvas, gate, area);
  // Has to run before the gate's on_start, which decides whether this panel shows and skips it if
  // it is unset.
  build_privacy(canvas, gate);
  build_exit(canvas, gate);
  build_no_internet(canvas, gate);
  return area;
}

}  // namespace nb::parental
