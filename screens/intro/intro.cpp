/*
 * Runs the two-scene intro on timers. The title's pop-in fires bubble_ON, which shows the bubbles,
 * starts loading scene2 and times the cover that hides the swap. The second scene opens under a
 * cover with the same sprite, drops it after 1.2 s, and leaves for the home screen through
 * FishAnim on a tap or at the end of its timeline. Clip events and invoke reach methods by name,
 * so each such name must also stand in its class's operations table.
 */
#include "screens/intro/intro.h"

#include "core/audio/audio_controller.h"
#include "core/audio/clip_table.h"
#include "core/bubble/bubble_on.h"
#include "core/fish/fish_anim.h"
#include "core/frame/scene_parts.h"
#include "core/frame/scenes.h"
#include "services/app_services.h"

namespace nb::app {

// --- Behaviour -------------------------------------------------------------------------------

void scene_1::bubble_ON() {
  // Counted from here, the cover appears at 1.5 s and its 0.4 s fade ends at about 1.9 s, while
  // scene2 may take over at 2.5 s. That leaves some 0.6 s of full cover; a longer delay or fade
  // that used it up would let the swap be seen.
  if (bubble_objj) bubble_objj->set_shown(true);
  invoke("blueOn", 1.5);
  // Loading starts now rather than after the wait, so it uses the time the bubbles and the cover
  // take anyway.
  start_sequence(loadScene2(engine().load_scene_async("scene2")));
}

// The load is taken by value, so the coroutine's frame keeps it alive across the wait after
// bubble_ON has returned.
Sequence scene_1::loadScene2(std::shared_ptr<SceneLoad> load) {
  co_await wait(2.5);
  load->allow_activation();
}

void scene_1::blueOn() {
  if (bluee) bluee->set_shown(true);
}

void scene_1::nextscene() {
  engine().load_scene_async("scene2")->allow_activation();
}

const Operations& scene_1::operations() const {
  static const Operations ops = Operations::of<scene_1>({{"bubble_ON", &scene_1::bubble_ON},
                                                         {"blueOn", &scene_1::blueOn},
                                                         {"nextscene", &scene_1::nextscene}});
  return ops;
}

void scene_2::on_start() {
  invoke("off_blueee", 1.2);
}

void scene_2::off_blueee() {
  if (blueeOff) blueeOff->set_shown(false);
}

void scene_2::Next_Scene() {
  // Without a FishAnim this does nothing and the welcome stays up, so the scene relies on
  // build_intro_scene1 having run before it.
  if (auto* fish = FishAnim::instance_FishAnim.get()) fish->Next_Scene3(scene::Home);
}

const Operations& scene_2::operations() const {
  static const Operations ops = Operations::of<scene_2>(
      {{"off_blueee", &scene_2::off_blueee}, {"Next_Scene", &scene_2::Next_Scene}});
  return ops;
}

// --- Scene content ---------------------------------------------------------------------------

namespace {

Object& canvas_with_sky(Object& root) {
  Object& canvas = add_canvas(root, "Canvas");
  add_backdrop(canvas, "sky", "land_sky");
  return canvas;
}

Object& full_cover(Object& canvas, std::string name) {
  Object& cover = canvas.add_child(std::move(name));
  cover.set_stretch(true);
  cover.set_size({0, 0});
  cover.set_draw_order(80);
  cover.add<Image>().sprite = "cover";
  return cover;
}

// A pop-in for titles and characters: small, a little too big, settled.
AnimationClip pop_in(double length) {
  // The key times are fixed and only the length varies: at 0.6 the scale settles at 0.5 and rests
  // for 0.1. A length under 0.5 would end before it is back to 1.
  AnimationClip clip;
  clip.length = length;
  clip.scale = {{0, {0.2f, 0.2f}}, {0.35, {1.12f, 1.12f}}, {0.5, {1, 1}}};
  return clip;
}

}  // namespace

void build_intro_scene1(Engine& engine, Object& root) {
  add_audio_controller(engine, root);
  add_fish_anim(root);
  add_bubble_on(root);
  add_app_services(root);

  Object& canvas = canvas_with_sky(root);
  Object& logo = add_title(canvas, "title", "Numbloom", {0, -40}, 190);
  auto& intro = logo.add<scene_1>();
  // The title's pop-in starts the bubbles once it has settled.
  auto& anim = logo.add<Animation>();
  anim.clip = pop_in(0.6);
  anim.clip.events = {{0.6, "bubble_ON"}};

  Object& bubbles = canvas.add_child("bubble_objj");
  bubbles.set_stretch(true);
  bubbles.set_size({0, 0});
  bubbles.set_shown(false);
  for (int i = 0; i < 14; ++i) {
    Object& b = bubbles.add_child("bubble[" + std::to_string(i) + "]");
    // Varied but the same on every run: i = 1 gives 107, i = 2 gives 144, i = 3 gives 91.
    const float size = 70.f + static_cast<float>((i * 37) % 90);
    b.set_size({size, size});
    auto& img = b.add<Image>();
    img.sprite = "bubble";
    img.raycast = false;
    auto& rise = b.add<Animation>();
    const float x = -880.f + static_cast<float>(i) * 135.f;
    // Different speeds and starting depths spread the bubbles out as they rise.
    const float below = 620.f + static_cast<float>((i * 7) % 5) * 140.f;
    rise.clip.length = 2.2 + (i % 4) * 0.3;
    rise.clip.loop = true;
    // On a 1080-high canvas both ends lie out of sight, beyond 540 below and above the centre, so
    // the jump back when the clip loops is not seen.
    rise.clip.anchored_position = {{0, {x, below}}, {rise.clip.length, {x + 40, -640}}};
    rise.clip.alpha = {{0, 0.9f}, {rise.clip.length, 0.9f}};
  }

  Object& cover = full_cover(canvas, "bluee");
  cover.set_shown(false);
  auto& fade = cover.add<Animation>();
  fade.clip.length = 0.4;
  fade.clip.alpha = {{0, 0}, {0.4, 1}};
  intro.bubble_objj = &bubbles;
  intro.bluee = &cover;
}

void build_intro_scene2(Engine&, Object& root) {
  Object& canvas = canvas_with_sky(root);
  add_picture(canvas, "hills", "land_hills", {0, 0}, {5760, 1080});

  Object& logo = add_title(canvas, "title", "Numbloom", {0, -250}, 170);
  logo.add<Animation>().clip = pop_in(0.6);
  add_title(canvas, "hello", "Let's play with numbers!", {0, -90}, 72);

  const char* kids[] = {"boy", "girl"};
  for (int i = 0; i < 2; ++i) {
    Object& kid = add_picture(canvas, kids[i], kids[i], {i == 0 ? -330.f : 330.f, 230}, {380, 380});
    auto& hop = kid.add<Animation>();
    hop.clip.length = 0.8;
    hop.clip.loop = true;
    // The keys set the whole position, so they must repeat the kid's own x or both would hop in
    // one column.
    const float x = kid.local_position().x;
    hop.clip.anchored_position = {{0, {x, 230}}, {0.4, {x, 190 - 20.f * i}}, {0.8, {x, 230}}};
  }

  // The whole screen is a button, so an eager child can go on at once; otherwise the welcome runs
  // its course and hands over by itself.
  Object& director = canvas.add_child("scene_2");
  director.set_stretch(true);
  director.set_size({0, 0});
  // Invisible, but it gives the button an area to be touched.
  director.add<Image>().color.a = 0;
  auto& intro = director.add<scene_2>();
  director.add<Button>().add_listener([&intro] { intro.Next_Scene(); });
  auto& timeline = director.add<Animation>();
  timeline.clip.length = 3.4;
  timeline.clip.events = {{3.4, "Next_Scene"}};

  Object& cover = full_cover(canvas, "blueeOff");
  intro.blueeOff = &cover;
}

}  // namespace nb::app
