/*
 * Builds the two opening scenes and runs their timing. In the first, the title's pop-in clip ends
 * with an event that shows the bubbles, schedules the covering image and starts loading the second
 * scene, which is let in 2.5 seconds later. The second starts covered, takes the cover away, and
 * moves on by a tap or at the end of a timeline. Delayed calls and clip events find methods by the
 * strings registered in operations(), so a renamed method needs its string changed in each of
 * those places.
 */
#include "app/intro/intro.h"

#include "app/audio/audio_controller.h"
#include "app/audio/clip_table.h"
#include "app/bubble/bubble_on.h"
#include "app/fish/fish_anim.h"
#include "app/frame/scenes.h"
#include "services/app_services.h"

namespace nb::app {

// --- Behaviour -------------------------------------------------------------------------------

void scene_1::bubble_ON() {
  // The load starts here, at once, and only its activation waits. The cover appears at 1.5 s and
  // activation is allowed at 2.5 s, which leaves a full second for the cover's 0.4 s fade.
  if (bubble_objj) bubble_objj->set_shown(true);
  invoke("blueOn", 1.5);
  start_sequence(loadScene2(engine().load_scene_async("scene2")));
}

// `load` is taken by value so that the coroutine's own frame keeps the SceneLoad alive across the
// wait; a reference could outlive what it names.
Sequence scene_1::loadScene2(std::shared_ptr<SceneLoad> load) {
  co_await wait(2.5);
  load->allow_activation();
}

void scene_1::blueOn() {
  if (bluee) bluee->set_shown(true);
}

void scene_1::nextscene() { engine().load_scene_async("scene2")->allow_activation(); }

// The table is built on the first call and shared by later ones. loadScene2 is absent because
// bubble_ON starts it directly, not by name.
const Operations& scene_1::operations() const {
  static const Operations ops = Operations::of<scene_1>(
      {{"bubble_ON", &scene_1::bubble_ON}, {"blueOn", &scene_1::blueOn}, {"nextscene", &scene_1::nextscene}});
  return ops;
}

void scene_2::on_start() { invoke("off_blueee", 1.2); }

void scene_2::off_blueee() {
  if (blueeOff) blueeOff->set_shown(false);
}

// Reached from the button and from the timeline's last event. Without a FishAnim instance it does
// nothing.
void scene_2::Next_Scene() {
  if (auto* fish = FishAnim::instance_FishAnim.get()) fish->Next_Scene3(scene::Home);
}

const Operations& scene_2::operations() const {
  static const Operations ops =
      Operations::of<scene_2>({{"off_blueee", &scene_2::off_blueee}, {"Next_Scene", &scene_2::Next_Scene}});
  return ops;
}

// --- Scene content ---------------------------------------------------------------------------

namespace {

Object& canvas_with_sky(Object& root) {
  Object& canvas = root.add_child("Canvas");
  canvas.add<Canvas>();
  canvas.add<CanvasScaler>();
  Object& sky = canvas.add_child("sky");
  sky.set_stretch(true);
  sky.set_size({0, 0});
  auto& image = sky.add<Image>();
  image.sprite = "land_sky";
  image.raycast = false;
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

// The box follows the font size: 190 gives 1330 by 285, and 170 gives 1190 by 255.
Object& title(Object& parent, Vec2 at, float size) {
  Object& o = parent.add_child("title");
  o.set_local_position(at);
  o.set_size({size * 7, size * 1.5f});
  auto& text = o.add<Text>("Numbloom");
  text.font_size = size;
  text.color = Color::rgb(255, 255, 255);
  text.outline = Color::rgb(46, 104, 170);
  return o;
}

// A pop-in for titles and characters: small, a little too big, settled.
AnimationClip pop_in(double length) {
  AnimationClip clip;
  clip.length = length;
  // Key times are seconds, not fractions of `length`. The last key is at 0.5, so callers pass a
  // longer clip, here 0.6.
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
  Object& logo = title(canvas, {0, -40}, 190);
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
    // Multiplying by 37 scatters the sizes without a random source: i = 0, 1, 2, 3 give 70, 107,
    // 144, 91, and the largest is 154 at i = 12.
    const float size = 70.f + static_cast<float>((i * 37) % 90);
    b.set_size({size, size});
    auto& img = b.add<Image>();
    img.sprite = "bubble";
    img.raycast = false;
    auto& rise = b.add<Animation>();
    // Columns run from -880 at i = 0 to 875 at i = 13.
    const float x = -880.f + static_cast<float>(i) * 135.f;
    // Different speeds and starting depths spread the bubbles out as they rise.
    const float below = 620.f + static_cast<float>((i * 7) % 5) * 140.f;
    rise.clip.length = 2.2 + (i % 4) * 0.3;
    rise.clip.loop = true;
    // y grows downwards, so the bubble rises from `below` (620 to 1180) to -640 while drifting 40
    // to the right.
    rise.clip.anchored_position = {{0, {x, below}}, {rise.clip.length, {x + 40, -640}}};
    rise.clip.alpha = {{0, 0.9f}, {rise.clip.length, 0.9f}};
  }

  Object& cover = full_cover(canvas, "bluee");
  cover.set_shown(false);
  auto& fade = cover.add<Animation>();
  fade.clip.length = 0.4;
  fade.clip.alpha = {{0, 0}, {0.4, 1}};
  // Set last, once both objects exist; scene_1 holds plain pointers and skips a null one.
  intro.bubble_objj = &bubbles;
  intro.bluee = &cover;
}

void build_intro_scene2(Engine&, Object& root) {
  Object& canvas = canvas_with_sky(root);
  Object& hills = canvas.add_child("hills");
  hills.set_size({5760, 1080});
  hills.set_local_position({0, 0});
  auto& hill_image = hills.add<Image>();
  hill_image.sprite = "land_hills";
  hill_image.raycast = false;

  Object& logo = title(canvas, {0, -250}, 170);
  logo.add<Animation>().clip = pop_in(0.6);
  Object& hello = canvas.add_child("hello");
  hello.set_local_position({0, -90});
  hello.set_size({1200, 110});
  auto& hello_text = hello.add<Text>("Let's play with numbers!");
  hello_text.font_size = 72;
  hello_text.color = Color::rgb(255, 255, 255);
  hello_text.outline = Color::rgb(46, 104, 170);

  const char* kids[] = {"boy", "girl"};
  for (int i = 0; i < 2; ++i) {
    Object& kid = canvas.add_child(kids[i]);
    kid.set_local_position({i == 0 ? -330.f : 330.f, 230});
    kid.set_size({380, 380});
    auto& img = kid.add<Image>();
    img.sprite = kids[i];
    img.raycast = false;
    auto& hop = kid.add<Animation>();
    hop.clip.length = 0.8;
    hop.clip.loop = true;
    const float x = kid.local_position().x;
    // The boy rises 40 (230 to 190) and the girl 60 (230 to 170), each keeping its own x.
    hop.clip.anchored_position = {{0, {x, 230}}, {0.4, {x, 190 - 20.f * i}}, {0.8, {x, 230}}};
  }

  // The whole screen is a button, so an eager child can go on at once; otherwise the welcome runs
  // its course and hands over by itself.
  Object& director = canvas.add_child("scene_2");
  director.set_stretch(true);
  director.set_size({0, 0});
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
