/*
 * Turns a tap on a mode button into saved preferences followed by a scene change. The scene
 * builder gives a mode button two listeners: a click method that goes through choose(), then
 * scene_change(). Both test the fish's fish_Bool for themselves, so a tap made while it is false
 * neither saves nor leaves. on_start() shows the sign of the saved operation, and on_update()
 * speaks the idle prompt.
 */
#include "activities/addsub/add_sub_menu_control.h"

#include "activities/framework/question_loop.h"
#include "core/audio/audio_controller.h"
#include "core/fish/fish_anim.h"
#include "core/frame/prefs_keys.h"
#include "core/frame/voice.h"

namespace nb::activities {

using app::Audio_controller;

CompRef<Add_Sub_Menu_Control> Add_Sub_Menu_Control::instance_Add_Sub_Menu_Control;

namespace {

// A missing fish counts as a running transition, so without one a tap saves nothing and plays
// nothing.
bool transition_running() {
  auto* fish = app::FishAnim::instance_FishAnim.get();
  return !fish || !fish->fish_Bool;
}

// Voice first ("BOY", "GIRl"), then the mode of the puzzle and quiz scene if the button has one.
void choose(Engine& engine, app::Voice voice, int puzzle, int quiz, Clip Audio_controller::*clip) {
  if (transition_running()) return;
  app::play_sound(&Audio_controller::Button_Clip);
  app::select_voice(engine.prefs(), voice);
  // Fun passes -1 for both, which leaves the saved puzzle and quiz flags as they were.
  if (puzzle >= 0) {
    engine.prefs().set_int(app::key::Puzzle_bool, puzzle);
    engine.prefs().set_int(app::key::Quiz_bool, quiz);
  }
  app::play_sound(clip);
}

}  // namespace

void Add_Sub_Menu_Control::on_start() {
  instance_Add_Sub_Menu_Control = this;
  const int add = engine().prefs().get_int(app::key::Addition_bool);
  const int sub = engine().prefs().get_int(app::key::Subtraction_bool);
  if (add == 1 && sub == 0) {
    Addition_flag->set_shown(true);
    Subtraction_Flag->set_shown(false);
  } else if (add == 0 && sub == 1) {
    Addition_flag->set_shown(false);
    Subtraction_Flag->set_shown(true);
  }
}

void Add_Sub_Menu_Control::Puzzle_Click() {
  choose(engine(), app::Voice::Boy, 1, 0, &Audio_controller::Puzzle_Clip);
}

void Add_Sub_Menu_Control::Quiz_Click() {
  choose(engine(), app::Voice::Boy, 0, 1, &Audio_controller::Quiz_Clip);
}

void Add_Sub_Menu_Control::Fun_Click() {
  choose(engine(), app::Voice::Girl, -1, -1, &Audio_controller::Fun_Clip);
}

void Add_Sub_Menu_Control::scene_change(int scene_no) {
  auto* fish = app::FishAnim::instance_FishAnim.get();
  if (!fish || !fish->fish_Bool) return;
  // Input goes off before the transition starts, so that a second tap or a slide back cannot ask
  // for another scene meanwhile.
  if (auto* slider = Backbtn->get<Scrollbar>()) slider->set_enabled(false);
  for (const ObjRef* button : {&Puzzle_Btn, &Fun_Btn, &Quiz_btn})
    if (auto* b = (*button)->get<Button>()) b->interactable = false;
  fish->Next_Scene3(scene_no);
}

void Add_Sub_Menu_Control::on_update(double dt) {
  // The menu's prompt comes at once, in a voice chosen at random, with nobody to animate.
  if (!idle_elapsed(touchtime, dt, engine(), {})) return;
  if (engine().random().range(0, 2) == 0)
    app::play_sound(&Audio_controller::No_ans, 4);
  else
    app::play_sound(&Audio_controller::G_No_ans, 4);
}

}  // namespace nb::activities
