/*
 * Two slider components turn a drag to the end, or the device's back key, into a change of scene.
 * Both ways reach fire, which clears SceneSync_bool and schedules load_syns by name; load_syns
 * then calls leave, which checks the fish and starts the load. on_start arms the flag and a
 * refused leave arms it again, so the child can retry. add_back_slider builds the object that
 * carries the scrollbar, the animator and the component.
 */
#include "app/back/back_btn.h"

#include "app/audio/audio_controller.h"
#include "app/fish/fish_anim.h"

namespace nb::app {

namespace {

// The drag counts as finished from this value up, so the handle need not land exactly on 1.
constexpr float kLeaveAt = 0.95f;

bool navigation_allowed() {
  auto* fish = FishAnim::instance_FishAnim.get();
  // Without a fish there is no transition to run, so navigation counts as not allowed.
  return fish && fish->fish_Bool;
}

}  // namespace

void SceneBackSlider::set_back_anim(Component& self, bool on) {
  if (auto* animator = self.object().get<Animator>()) animator->set_bool("backAnim", on);
}

CompRef<Scrollbar> SceneBackSlider::attach(Component& self, std::function<void(float)> on_value) {
  auto* bar = self.object().get<Scrollbar>();
  if (bar) bar->on_value_changed.push_back(std::move(on_value));
  // Empty when the object has no Scrollbar, which is why later uses test the reference.
  return bar;
}

void SceneBackSlider::fire(Component& self, bool& armed, double delay) {
  // Disarmed before the delayed call is scheduled, so a further value change or back key in the
  // meantime cannot schedule a second one.
  armed = false;
  play_sound(&Audio_controller::Button_Clip);
  self.invoke("load_syns", delay);
}

bool SceneBackSlider::leave(Component& self, bool& armed, int back_to_scene) {
  auto* fish = FishAnim::instance_FishAnim.get();
  // Tested here as well because the back key does not go through the scrollbar, and the flag may
  // have changed during the delay.
  if (!fish || !fish->fish_Bool) {
    armed = true;
    return false;
  }
  self.engine().log("Scene Loading....");
  audio_later("backbtn_audioPlay", 0.5);
  armed = false;
  fish->transition_start();
  auto load = self.engine().load_scene_async(back_to_scene);
  self.start_sequence(FishAnim::hold_and_release(load));
  return true;
}

// --- Back_Btn --------------------------------------------------------------------------------

void Back_Btn::on_start() {
  scrollbar = attach(*this, [this](float v) { value_changed(v); });
  SceneSync_bool = true;
}

void Back_Btn::on_pointer_down(PointerEvent&) { set_back_anim(*this, true); }

void Back_Btn::on_pointer_up(PointerEvent&) {
  if (auto* bar = scrollbar.get()) bar->set_value(0);
  animOff();
}

void Back_Btn::animOff() { set_back_anim(*this, false); }

void Back_Btn::value_changed(float value) {
  if (value < kLeaveAt) return;
  animOff();
  // Snaps the handle from, say, 0.96 to the very end.
  if (auto* bar = scrollbar.get()) bar->set_value(1);
  if (SceneSync_bool) fire(*this, SceneSync_bool, 0.1);
}

void Back_Btn::on_update(double) {
  if (engine().input().back_released() && SceneSync_bool) fire(*this, SceneSync_bool, 0.1);
  if (auto* bar = scrollbar.get()) bar->interactable = navigation_allowed();
}

void Back_Btn::load_syns() {
  // The buttons stay usable when leaving is refused; they are disabled only once the load has
  // begun.
  if (!leave(*this, SceneSync_bool, BackToScene)) return;
  for (auto& button : categories)
    if (auto* b = button.get()) b->interactable = false;
}

const Operations& Back_Btn::operations() const {
  // Built once, at the first call. The name load_syns must match the one that fire passes to
  // invoke.
  static const Operations ops =
      Operations::of<Back_Btn>({{"load_syns", &Back_Btn::load_syns}, {"animOff", &Back_Btn::animOff}});
  return ops;
}

// --- P_Back_Btn ------------------------------------------------------------------------------

void P_Back_Btn::on_start() {
  scrollbar = attach(*this, [this](float v) { value_changed(v); });
  SceneSync_bool = true;
}

void P_Back_Btn::on_pointer_down(PointerEvent&) { set_back_anim(*this, true); }

void P_Back_Btn::on_pointer_up(PointerEvent&) {
  engine().log("mouse upppppp");
  if (auto* bar = scrollbar.get()) bar->set_value(0);
  animOff();
}

void P_Back_Btn::animOff() { set_back_anim(*this, false); }

void P_Back_Btn::value_changed(float value) {
  if (value < kLeaveAt) return;
  if (auto* bar = scrollbar.get()) bar->set_value(1);
  // A disarmed slider still snaps to the end, but its pulse runs on until the finger lifts.
  if (!SceneSync_bool) return;
  animOff();
  fire(*this, SceneSync_bool, 0.1);
}

void P_Back_Btn::on_update(double) {
  if (engine().input().back_released() && SceneSync_bool) fire(*this, SceneSync_bool, 0.1);
  if (auto* bar = scrollbar.get()) bar->interactable = navigation_allowed();
}

void P_Back_Btn::load_syns() { leave(*this, SceneSync_bool, BackToScene); }

const Operations& P_Back_Btn::operations() const {
  static const Operations ops =
      Operations::of<P_Back_Btn>({{"load_syns", &P_Back_Btn::load_syns}, {"animOff", &P_Back_Btn::animOff}});
  return ops;
}

// --- Scene content ---------------------------------------------------------------------------

template <class T>
T& add_back_slider(Object& canvas, int scene) {
  Object& slider = canvas.add_child(std::string(T{}.type_name()));
  slider.set_anchor({0, 0});
  slider.set_anchored_position({230, 95});
  slider.set_size({360, 110});
  slider.set_draw_order(50);
  slider.add<Image>().sprite = "slider_track";
  Object& handle = slider.add_child("handle");
  handle.set_size({110, 110});
  handle.add<Image>().sprite = "slider_handle";
  auto& bar = slider.add<Scrollbar>();
  bar.handle = &handle;
  // While the finger is on it the track glows and dims, so the child sees it respond. Only its
  // colour moves: a changing size would move the handle under the finger.
  auto& animator = slider.add<Animator>();
  AnimationClip pulse;
  pulse.length = 0.6;
  pulse.loop = true;
  // The first and last keys are equal, so the loop repeats without a jump.
  pulse.alpha = {{0, 1.f}, {0.3, 0.7f}, {0.6, 1.f}};
  // The key must be the flag that set_back_anim switches, or the pulse never plays.
  animator.while_set["backAnim"] = pulse;
  T& back = slider.add<T>();
  back.BackToScene = scene;
  return back;
}

// The template's body is in this source file, so each kind of slider used elsewhere needs its own
// instantiation here to link.
template Back_Btn& add_back_slider<Back_Btn>(Object&, int);
template P_Back_Btn& add_back_slider<P_Back_Btn>(Object&, int);

}  // namespace nb::app
