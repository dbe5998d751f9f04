/*
 * Builds the start scene: first the audio, fish, bubble and service objects, then a title card
 * carrying FirstScene. That component runs one sequence, which waits for the sound to end and then
 * loads next_scene.
 */
#include "app/frame/first_scene.h"

#include "app/audio/audio_controller.h"
#include "app/audio/clip_table.h"
#include "app/bubble/bubble_on.h"
#include "app/fish/fish_anim.h"
#include "app/frame/scenes.h"
#include "services/app_services.h"

namespace nb::app {

namespace {

Object& add_title_card(Object& root, std::string title) {
  Object& canvas = root.add_child("Canvas");
  canvas.add<Canvas>();
  canvas.add<CanvasScaler>().match = 0.5f;
  Object& sky = canvas.add_child("sky");
  sky.set_stretch(true);
  sky.set_size({0, 0});
  auto& sky_image = sky.add<Image>();
  sky_image.sprite = "land_sky";
  sky_image.raycast = false;
  Object& label = canvas.add_child("title");
  label.set_size({1600, 240});
  auto& text = label.add<Text>(std::move(title));
  text.font_size = 170;
  text.color = Color::rgb(255, 255, 255);
  text.outline = Color::rgb(52, 120, 200);
  return canvas;
}

}  // namespace

void FirstScene::on_start() {
  start_sequence(go_on());
}

Sequence FirstScene::go_on() {
  // The start-up clip is scheduled for this very moment and delayed calls run before sequences
  // resume, so by now it is playing.
  co_await wait(1.0);
  // Silence is tested only after the first second, so the card stays up at least that long even
  // with no sound.
  co_await wait_until(sound_silent);
  engine().load_scene(next_scene);
}

void build_first_scene(Engine& engine, Object& root) {
  add_audio_controller(engine, root);
  add_fish_anim(root);
  add_bubble_on(root);
  add_app_services(root);
  Object& card = add_title_card(root, "Numbloom");
  // go_on reads next_scene only after its waits, so setting it after add is early enough.
  card.add_child("FirstScene").add<FirstScene>().next_scene = scene::Counting;
}

SceneBuilder placeholder_scene(std::string name) {
  // The captured name is copied for each build, so the same builder can run again.
  return [name](Engine&, Object& root) { add_title_card(root, name); };
}

}  // namespace nb::app
