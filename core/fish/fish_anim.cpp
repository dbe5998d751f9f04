#include "core/fish/fish_anim.h"

#include "core/frame/persistent.h"

namespace nb::app {

CompRef<FishAnim> FishAnim::instance_FishAnim;

void FishAnim::on_create() {
  keep_first(*this, instance_FishAnim);
}

void FishAnim::on_remove() {
  if (instance_FishAnim.get() == this) instance_FishAnim = {};
}

void FishAnim::transition_start() {
  fish_Bool = false;
  for (ObjRef* fish : {&rFish, &lFish}) {
    if (!*fish) continue;
    (*fish)->set_shown(false);
    (*fish)->set_shown(true);
  }
}

void FishAnim::BlueON() {
  if (Bluee) Bluee->set_shown(true);
}

void FishAnim::swim_over(Component& caller, std::string_view operation) {
  transition_start();
  caller.invoke(operation, 3);
  if (Bluee) Bluee->set_shown(false);
  invoke("BlueON", 2);
}

void FishAnim::Next_Scene3(int Scene_No) {
  if (!fish_Bool) return;
  transition_start();
  start_sequence(hold_and_release(engine().load_scene_async(Scene_No)));
}

Sequence FishAnim::hold_and_release(std::shared_ptr<SceneLoad> load) {
  if (auto* fish = instance_FishAnim.get(); fish && fish->Bluee) fish->Bluee->set_shown(false);
  co_await wait(2);
  if (auto* fish = instance_FishAnim.get()) fish->BlueON();
  co_await wait(1);
  if (!load->loaded()) co_await next_frame();
  load->allow_activation();
}

const Operations& FishAnim::operations() const {
  static const Operations ops = Operations::of<FishAnim>({{"BlueON", &FishAnim::BlueON}});
  return ops;
}

void fishanimOff::fishAnimOff() {
  object().set_shown(false);
  if (auto* fish = FishAnim::instance_FishAnim.get(); fish && fish->Bluee)
    fish->Bluee->set_shown(false);
}

void fishanimOff::Bool_on() {
  if (auto* fish = FishAnim::instance_FishAnim.get()) fish->fish_Bool = true;
}

const Operations& fishanimOff::operations() const {
  static const Operations ops = Operations::of<fishanimOff>(
      {{"fishAnimOff", &fishanimOff::fishAnimOff}, {"Bool_on", &fishanimOff::Bool_on}});
  return ops;
}

namespace {

// A swim across the whole screen, from well beyond one edge to well beyond the other, with a
// tail-beat wiggle. `dir` is +1 for left to right.
Object& add_fish(Object& parent, std::string name, std::string sprite, float size, float y,
                 float dir) {
  Object& fish = parent.add_child(std::move(name));
  fish.set_size({size, size});
  fish.set_shown(false);
  fish.set_draw_order(2);
  auto& image = fish.add<Image>();
  image.sprite = std::move(sprite);
  image.raycast = false;
  image.flip_x = dir < 0;
  auto& trail = fish.add<Trail>();
  trail.emitting = true;
  trail.sprite = "bubble";
  trail.width = 56;
  trail.spacing = 70;
  trail.lifetime = 0.9;
  trail.color = {1, 1, 1, 0.8f};
  fish.add<fishanimOff>();
  auto& swim = fish.add<Animation>();
  AnimationClip& clip = swim.clip;
  clip.length = kSwimSeconds;
  const float far = 1900;  // beyond the edge of a 21:9 screen
  // In quickly, slowly across the middle while the cover comes up behind, out as the new scene
  // is in: the fish are on screen for most of the change.
  clip.anchored_position = {{0, {-far * dir, y}},
                            {1.1, {-560 * dir, y - 50}},
                            {2.7, {560 * dir, y + 30}},
                            {kSwimSeconds, {far * dir, y}}};
  for (int i = 0; i <= 14; ++i)
    clip.rotation.push_back({kSwimSeconds * i / 14, (i % 2 == 0 ? 6.f : -6.f) * dir});
  clip.scale = {{0, {1, 1}}, {kSwimSeconds * 0.5, {1.15f, 1.15f}}, {kSwimSeconds, {1, 1}}};
  // Navigation first, then the cover: switching the fish off ends its animation.
  clip.events = {{kSwimSeconds, "Bool_on"}, {kSwimSeconds, "fishAnimOff"}};
  return fish;
}

}  // namespace

Object& add_fish_anim(Object& parent) {
  Object& object = parent.add_child("FishAnim");
  object.add<Canvas>().sort_order = 100;
  object.add<CanvasScaler>();
  auto& anim = object.add<FishAnim>();

  Object& cover = object.add_child("Bluee");
  cover.set_stretch(true);
  cover.set_size({0, 0});
  cover.set_shown(false);
  cover.add<Image>().sprite = "cover";
  auto& fade = cover.add<Animation>();
  fade.clip.length = 0.3;
  fade.clip.alpha = {{0, 0}, {0.3, 1}};

  anim.Bluee = &cover;
  anim.rFish = &add_fish(object, "rFish", "fish_a", 760, -120, 1);
  anim.lFish = &add_fish(object, "lFish", "fish_b", 620, 200, -1);
  return object;
}

}  // namespace nb::app
