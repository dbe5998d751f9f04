// Still screens: once laid out and waiting for the child, nothing on them changes and the engine
// asks for no frame until something is due, so the window sleeps and draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/frame/prefs_keys.h"
#include "core/frame/scenes.h"
#include "tests/app/game_world.h"

namespace nb::test {
namespace {

// The game started for a returning child (every hint seen), in `scene` with `prefs` set.
std::unique_ptr<GameWorld> returning_child(const std::string& scene,
                                           std::vector<std::pair<std::string_view, int>> prefs) {
  auto game = std::make_unique<GameWorld>(GameWorldOptions{.scene = ""});
  using namespace app::key;
  for (auto key : {Count_hint, Comp_hint, AC_hint, DC_hint, AP_hint, SP_hint, AQ_hint, SQ_hint,
                   AF_hint, SF_hint})
    game->engine.prefs().set_int(key, 1);
  for (auto [key, value] : prefs) game->engine.prefs().set_int(key, value);
  game->engine.load_scene(scene);
  game->driver.step();
  return game;
}

// Frames the way the window runs them for `seconds`: the next one when the engine has something
// due, at the latest after `longest`. Counts frames and frames whose draw list changed.
struct Woken {
  int frames = 0, changed = 0;
};
Woken run_like_the_window(GameWorld& game, double seconds, double longest = 10) {
  Woken woken;
  const Tick end = game.engine.now() + ticks_from_seconds(seconds);
  std::vector<DrawItem> last = build_draw_list(game.engine);
  while (game.engine.now() < end) {
    const Tick dt = std::clamp<Tick>(std::min(game.engine.quiet_ticks(), end - game.engine.now()),
                                     kTicksPerSecond / 60, ticks_from_seconds(longest));
    game.engine.frame(dt);
    ++woken.frames;
    std::vector<DrawItem> now = build_draw_list(game.engine);
    if (now != last) ++woken.changed;
    last = std::move(now);
  }
  return woken;
}

TEST(StillScreen, ActivitiesTestsMenusAndTheGateDrawNothingAndSleep) {
  struct Case {
    const char* what;
    const char* scene;
    std::vector<std::pair<std::string_view, int>> prefs;
    const char* tap;  // on the way in, or null
  };
  using namespace app::key;
  const Case cases[] = {
      {"counting", "Counting", {}, nullptr},
      {"compare", "Compare", {}, nullptr},
      {"order up", "Arrangement", {}, "AC_Btn"},
      {"add puzzle", "PuzzleQuiz", {{Addition_bool, 1}, {Puzzle_bool, 1}}, nullptr},
      {"practice menu", "PracticeMenu", {}, nullptr},
      {"counting test", "PracticeTest", {{Count_pBool, 1}}, nullptr},
      {"parent gate over the drifting clouds", "Home", {}, "setting_btn"},
  };
  for (const Case& c : cases) {
    auto game = returning_child(c.scene, c.prefs);
    game->run_for(3);
    if (c.tap) {
      std::string error;
      Object* button = game->driver.resolve(c.tap, error);
      ASSERT_TRUE(button) << c.what << ": " << error;
      game->driver.tap(*button);
      game->run_for(3);
    }
    // Past the question's spoken line, which the activity waits out frame by frame; the tap
    // starts the idle timer again, which must not run out while measured.
    game->run_for(2.5);
    // Six seconds, well before the idle prompt: the only frames are the connectivity check's,
    // every five seconds, each with the frame after it.
    const Woken woken = run_like_the_window(*game, 6);
    EXPECT_EQ(woken.changed, 0) << c.what;
    EXPECT_LE(woken.frames, 5) << c.what;
  }
}

TEST(StillScreen, TheIdlePromptStillComesWhenNothingPollsForIt) {
  auto game = returning_child("Counting", {});
  const double shown = game->now();
  game->run_for(4);
  // Frames only when asked for: the prompt's own frame must be among them, on time (13 s after
  // the question came with nobody touching, and its line 1.5 s later), not at the next frame
  // something else happens to wake.
  run_like_the_window(*game, 14);
  const double prompt = game->first("sound", "sound No_ans[0]", shown);
  ASSERT_GT(prompt, 0) << "no idle prompt";
  EXPECT_GE(prompt - shown, 14.49);  // the trace keeps milliseconds
  EXPECT_LT(prompt - shown, 14.6);
}

TEST(StillScreen, CloudsRestUnderAPanelAndDriftOnFromWhereTheyWere) {
  auto game = returning_child("Home", {});
  game->run_for(4);
  auto cloud_offsets = [&] {
    std::vector<float> x;
    for (const DrawItem& item : build_draw_list(game->engine))
      if (item.sprite == "cloud") x.push_back(item.uv_offset.x);
    return x;
  };
  std::string error;
  Object* gear = game->driver.resolve("setting_btn", error);
  ASSERT_TRUE(gear) << error;
  game->driver.tap(*gear);
  game->run_for(0.5);
  const std::vector<float> under = cloud_offsets();
  ASSERT_FALSE(under.empty());
  run_like_the_window(*game, 20);
  EXPECT_EQ(cloud_offsets(), under);
  // Closed again: the first frames go on from the same place, by a pixel at most, not by twenty
  // seconds of drift.
  Object* close = game->driver.resolve("close_parent", error);
  ASSERT_TRUE(close) << error;
  game->driver.tap(*close);
  game->run_for(0.2);
  const std::vector<float> after = cloud_offsets();
  ASSERT_EQ(after.size(), under.size());
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], under[i], 0.002f) << i;
  game->run_for(10);
  EXPECT_NE(cloud_offsets(), under);
}

TEST(StillScreen, BothCloudLayersStepInTheFasterOnesFrames) {
  // At 1920 x 1080 the near layer drifts 5.76 px a second and the far one 1.83: the far one's
  // pixels ride in the near one's frames, so the window wakes about six times a second, not eight.
  auto game = returning_child("Home", {});
  game->run_for(6);  // past the first-visit glide
  auto offsets = [&] {
    std::vector<float> x;
    for (const DrawItem& item : build_draw_list(game->engine))
      if (item.sprite == "cloud") x.push_back(item.uv_offset.x);
    return x;
  };
  std::vector<float> last = offsets();
  ASSERT_EQ(last.size(), 2u);  // far, then near
  int frames = 0, far_steps = 0, near_steps = 0, far_alone = 0;
  const Tick end = game->engine.now() + ticks_from_seconds(10);
  while (game->engine.now() < end) {
    const Tick dt = std::clamp<Tick>(std::min(game->engine.quiet_ticks(), end - game->engine.now()),
                                     kTicksPerSecond / 60, 10 * kTicksPerSecond);
    game->engine.frame(dt);
    ++frames;
    const std::vector<float> now = offsets();
    const bool far = now[0] != last[0], near = now[1] != last[1];
    far_steps += far;
    near_steps += near;
    far_alone += far && !near;
    last = now;
  }
  EXPECT_EQ(far_alone, 0);
  EXPECT_GE(near_steps, 57);
  EXPECT_LE(near_steps, 58);
  EXPECT_GE(far_steps, 18);
  EXPECT_LE(far_steps, 19);
  // Besides the drift, only the connectivity check's frames, every five seconds with the one
  // after each, and the one that ends the span.
  EXPECT_LE(frames, near_steps + 5);
}

}  // namespace
}  // namespace nb::test
