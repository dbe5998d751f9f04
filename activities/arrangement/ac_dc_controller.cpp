/*
 * Moves one scene between its two-button menu and the arrangement activity. A click locks the
 * controls, selects the voice and sends the fish across with the name of the operation that opens
 * the mode; open then sets the flags, swaps the canvases and queues the first question on
 * AC_Controller. The back slider returns through menu_Load to back_to_menu, which unlocks the
 * controls and ends the question. AC_Controller reads its mode from Ac_bool and Dc_bool: open sets
 * exactly one of them, and back_to_menu clears both.
 */
#include "activities/arrangement/ac_dc_controller.h"

#include "activities/arrangement/ac_controller.h"
#include "core/audio/audio_controller.h"
#include "core/fish/fish_anim.h"
#include "core/frame/prefs_keys.h"
#include "core/frame/voice.h"

namespace nb::activities {

using app::Audio_controller;
using app::FishAnim;

CompRef<AC_DC_Controller> AC_DC_Controller::instance_AC_DC_Controller;

// What tells the two modes apart, from the button to the open activity.
struct AC_DC_Controller::Mode {
  bool ascending;
  app::Voice voice;
  Clip Audio_controller::*name;
  // Must match a name in operations(), because the fish is given this string and not a function.
  std::string_view open;
  std::string_view hint_key;
};

const AC_DC_Controller::Mode AC_DC_Controller::kAscending{
    true, app::Voice::Boy, &Audio_controller::AC_Clip, "Ac_Open", app::key::AC_hint};
const AC_DC_Controller::Mode AC_DC_Controller::kDescending{
    false, app::Voice::Girl, &Audio_controller::DC_clip, "Dc_Open", app::key::DC_hint};

namespace {

FishAnim* fish() {
  return FishAnim::instance_FishAnim.get();
}

void set_interactable(const CompRef<Button>& button, bool on) {
  if (Button* b = button.get()) b->interactable = on;
}

}  // namespace

void AC_DC_Controller::on_start() {
  instance_AC_DC_Controller = this;
  ac_dc_menu->set_shown(true);
  show_activity(false);
  ac_itom_obj->set_shown(false);
  dc_itom_obj->set_shown(false);
}

void AC_DC_Controller::show_activity(bool on) {
  ac_dc_canvas->set_shown(on);
  if (ac_dc_hud) ac_dc_hud->set_shown(on);
}

void AC_DC_Controller::Ac_click() {
  click(kAscending);
}

void AC_DC_Controller::Dc_click() {
  click(kDescending);
}

void AC_DC_Controller::Ac_Open() {
  open(kAscending);
}

void AC_DC_Controller::Dc_Open() {
  open(kDescending);
}

void AC_DC_Controller::click(const Mode& mode) {
  FishAnim* f = fish();
  // Leaves before anything is locked, so a click that comes while the fish can't swim costs
  // nothing and the menu stays usable.
  if (!f || !f->fish_Bool) return;
  app::play_sound(&Audio_controller::Button_Clip);
  app::select_voice(engine().prefs(), mode.voice);
  // Locked until the menu is back: a second choice would open a second mode.
  set_interactable(AC_Btn, false);
  set_interactable(DC_Btn, false);
  if (Scrollbar* bar = BackBtn.get()) bar->interactable = false;
  app::play_sound(mode.name);
  f->swim_over(*this, mode.open);
}

void AC_DC_Controller::open(const Mode& mode) {
  // Set before the calls below are queued, as both the question and its instruction depend on the
  // mode.
  Ac_bool = mode.ascending;
  Dc_bool = !mode.ascending;
  ac_dc_menu->set_shown(false);
  show_activity(true);
  ac_itom_obj->set_shown(mode.ascending);
  dc_itom_obj->set_shown(!mode.ascending);
  Ac_boy->set_shown(mode.ascending);
  Dc_girl->set_shown(!mode.ascending);
  for (const ObjRef* cue : {&ac_itom_obj, &dc_itom_obj})
    for (std::size_t i = 0; i < 4 && i < (*cue)->child_count(); ++i)
      (*cue)->child(i)->set_shown(false);
  AC_Controller* activity = AC_Controller::instance_AC_Controller.get();
  if (!activity) return;
  activity->invoke("Next_AC_Que", 1.3);
  // Queued second but due first, 0.2 s ahead of the question.
  activity->invoke("playAwakeSound", 1.1);
  // Each mode has its own key, and 0 means its hint is still due, so having seen one mode's hint
  // doesn't switch off the other's.
  activity->Hint_on = engine().prefs().get_int(mode.hint_key) == 0;
}

void AC_DC_Controller::back_to_menu() {
  set_interactable(AC_Btn, true);
  set_interactable(DC_Btn, true);
  if (Scrollbar* bar = BackBtn.get()) bar->interactable = true;
  ac_dc_menu->set_shown(true);
  show_activity(false);
  Ac_bool = false;
  Dc_bool = false;
  for (const ObjRef* o : {&ac_itom_obj, &dc_itom_obj, &Ac_boy, &Dc_girl}) (*o)->set_shown(false);
  // Comes after the flags are cleared, so the activity already sees no open mode while it stops
  // its sequences and pending calls.
  if (AC_Controller* activity = AC_Controller::instance_AC_Controller.get()) activity->leave();
}

const Operations& AC_DC_Controller::operations() const {
  static const Operations ops = Operations::of<AC_DC_Controller>({
      {"Ac_click", &AC_DC_Controller::Ac_click},
      {"Dc_click", &AC_DC_Controller::Dc_click},
      {"Ac_Open", &AC_DC_Controller::Ac_Open},
      {"Dc_Open", &AC_DC_Controller::Dc_Open},
      {"back_to_menu", &AC_DC_Controller::back_to_menu},
  });
  return ops;
}

// --- The activity's back slider ----------------------------------------------------------------

namespace {

constexpr float kLeaveAt = 0.85f;

}  // namespace

void ac_dc_Back_Btn::on_release() {
  engine().log("mouse upppppp");
}

void ac_dc_Back_Btn::value_changed(float value) {
  // A pull to 0.84 does nothing, one to 0.9 leaves. Once scene_bool is false, further movement
  // past the mark is ignored until menu_Load sets it again.
  if (value < kLeaveAt || !scene_bool) return;
  animOff();
  fire();
}

void ac_dc_Back_Btn::leave() {
  if (FishAnim* f = fish()) f->swim_over(*this, "menu_Load");
}

void ac_dc_Back_Btn::menu_Load() {
  // The slider goes back to 0 before scene_bool is set, so a value still past the mark can't fire
  // a second time.
  if (Scrollbar* bar = scrollbar.get()) bar->set_value(0);
  if (auto* menu = AC_DC_Controller::instance_AC_DC_Controller.get()) menu->back_to_menu();
  scene_bool = true;
}

const Operations& ac_dc_Back_Btn::operations() const {
  static const Operations ops = Operations::of<ac_dc_Back_Btn>(
      BackSlider::operations(), {{"menu_Load", &ac_dc_Back_Btn::menu_Load}});
  return ops;
}

}  // namespace nb::activities
