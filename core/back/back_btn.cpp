#include "core/back/back_btn.h"

#include "core/audio/audio_controller.h"
#include "core/fish/fish_anim.h"

namespace nb::app {

namespace {

constexpr float kLeaveAt = 0.95f;
// The slider's size in canvas units; the handle is as tall as the track.
constexpr Vec2 kTrack{640, 170};

bool navigation_allowed() {
  auto* fish = FishAnim::instance_FishAnim.get();
  return fish && fish->fish_Bool;
}

}  // namespace

void BackSlider::on_start() {
  if (auto* bar = object().get<Scrollbar>()) {
    bar->on_value_changed.push_back([this](float v) { value_changed(v); });
    scrollbar = bar;
  }
  armed() = true;
}

void BackSlider::on_pointer_down(PointerEvent&) {
  if (auto* animator = object().get<Animator>()) animator->set_bool("backAnim", true);
}

void BackSlider::on_pointer_up(PointerEvent&) {
  on_release();
  if (auto* bar = scrollbar.get()) bar->set_value(0);
  animOff();
}

void BackSlider::animOff() {
  if (auto* animator = object().get<Animator>()) animator->set_bool("backAnim", false);
}

void BackSlider::fire() {
  armed() = false;
  play_sound(&Audio_controller::Button_Clip);
  invoke("load_syns", fire_delay());
}

void BackSlider::on_update(double) {
  if (engine().input().back_released() && armed()) fire();
  if (auto* bar = scrollbar.get()) bar->interactable = navigation_allowed();
}

void BackSlider::load_syns() {
  if (!navigation_allowed()) {
    // A transition runs: the request is dropped and the slider works again.
    armed() = true;
    return;
  }
  audio_later("backbtn_audioPlay", 0.5);
  armed() = false;
  leave();
}

const Operations& BackSlider::operations() const {
  static const Operations ops = Operations::of<BackSlider>(
      {{"load_syns", &BackSlider::load_syns}, {"animOff", &BackSlider::animOff}});
  return ops;
}

template <class D>
void SceneBackSlider<D>::leave() {
  this->engine().log("Scene Loading....");
  auto* fish = FishAnim::instance_FishAnim.get();
  fish->transition_start();
  on_leaving();
  this->start_sequence(FishAnim::hold_and_release(this->engine().load_scene_async(BackToScene)));
}

void Back_Btn::value_changed(float value) {
  if (value < kLeaveAt) return;
  animOff();
  if (auto* bar = scrollbar.get()) bar->set_value(1);
  if (SceneSync_bool) fire();
}

void Back_Btn::on_leaving() {
  for (auto& button : categories)
    if (auto* b = button.get()) b->interactable = false;
}

void P_Back_Btn::value_changed(float value) {
  if (value < kLeaveAt) return;
  if (auto* bar = scrollbar.get()) bar->set_value(1);
  if (!SceneSync_bool) return;
  animOff();
  fire();
}

void P_Back_Btn::on_release() {
  engine().log("mouse upppppp");
}

template class SceneBackSlider<Back_Btn>;
template class SceneBackSlider<P_Back_Btn>;

// --- Scene content ---------------------------------------------------------------------------

template <class T>
T& add_back_slider(Object& canvas, int scene) {
  Object& slider = canvas.add_child(std::string(T{}.type_name()));
  slider.set_anchor({0, 0});
  // At least 56 dp of handle and some 3 cm of travel on a 420 dpi phone of any shape, so that
  // leaving takes a deliberate slide.
  slider.set_anchored_position({24 + kTrack.x / 2, 16 + kTrack.y / 2});
  slider.set_size(kTrack);
  slider.set_draw_order(50);
  slider.add<Image>().sprite = "slider_track";
  Object& handle = slider.add_child("handle");
  handle.set_size({kTrack.y, kTrack.y});
  handle.add<Image>().sprite = "slider_handle";
  auto& bar = slider.add<Scrollbar>();
  bar.handle = &handle;
  // While the finger is on it the track glows and dims, so the child sees it respond. Only its
  // colour moves: a changing size would move the handle under the finger.
  auto& animator = slider.add<Animator>();
  AnimationClip pulse;
  pulse.length = 0.6;
  pulse.loop = true;
  pulse.alpha = {{0, 1.f}, {0.3, 0.7f}, {0.6, 1.f}};
  animator.while_set["backAnim"] = pulse;
  T& back = slider.add<T>();
  back.BackToScene = scene;
  return back;
}

template Back_Btn& add_back_slider<Back_Btn>(Object&, int);
template P_Back_Btn& add_back_slider<P_Back_Btn>(Object&, int);

}  // namespace nb::app
