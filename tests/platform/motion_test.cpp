// Tweens, animation clips and flags, the canvas scaler, and the script runner.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/platform/harness.h"

namespace nb::test {
namespace {

// The three steps last 0.5, 0.25 and 0.25 s, so the whole sequence takes 1 s, and the three runs
// below (0.25, 0.25 and 0.5 s) stop at half of the move, at its end, and at the end of everything.
TEST(Tweens, StepsRunInSequenceLandExactlyAndEndWithTheirObject) {
  World world;
  Object& o = world.canvas().add_child("o");
  o.set_world_position({100, 100});
  bool done = false;
  world.engine.tweens().play(o, {move_to({300, 100}, 0.5), pause_for(0.25), scale_to({2, 2}, 0.25)},
                             [&] { done = true; });
  world.driver.run_for(0.25);
  EXPECT_GT(o.world_position().x, 200);  // eased out: past half way at half time
  EXPECT_LT(o.world_position().x, 300);
  world.driver.run_for(0.25);
  // Compared without a tolerance: a finished step has to set its target itself, because a position
  // summed up frame by frame could stop a rounding error away from it.
  EXPECT_EQ(o.world_position(), (Vec2{300, 100}));
  world.driver.run_for(0.5);
  EXPECT_EQ(o.scale(), (Vec2{2, 2}));
  EXPECT_TRUE(done);

  Object& gone = world.canvas().add_child("gone");
  bool gone_done = false;
  world.engine.tweens().play(gone, {move_to({0, 0}, 1)}, [&] { gone_done = true; });
  // The object goes before its one-second move has run a single frame. The 1.5 s that follow would
  // be enough to finish it, so a tween that outlived its object would show up in the callback or
  // in the active count. The reference is not used again after this line.
  gone.remove();
  world.driver.run_for(1.5);
  EXPECT_FALSE(gone_done);
  EXPECT_EQ(world.engine.tweens().active_count(), 0u);
}

TEST(Tweens, ColourGlidesTheImage) {
  World world;
  Object& o = world.canvas().add_child("o");
  auto& image = o.add<Image>();
  world.engine.tweens().play(o, {color_to({0.5f, 0.5f, 0.5f, 1}, 0.3)});
  world.driver.run_for(0.3);
  EXPECT_EQ(image.color, (Color{0.5f, 0.5f, 0.5f, 1}));
}

// Notes each call together with the frame it came in, so a test can check the moment as well as
// the order. Clip events name their operation by a string, and operations() is the table that
// turns such a string into a member function.
class FishLike : public ComponentOf<FishLike> {
 public:
  std::vector<std::string> calls;
  void fishAnimOff() { calls.push_back("fishAnimOff@" + std::to_string(engine().frame_count())); }
  void Bool_on() { calls.push_back("Bool_on@" + std::to_string(engine().frame_count())); }
  const Operations& operations() const override {
    // Static because the function returns a reference: the table has to outlive the call. It is
    // built on the first call and shared by all instances.
    static const Operations ops = Operations::of<FishLike>(
        {{"fishAnimOff", &FishLike::fishAnimOff}, {"Bool_on", &FishLike::Bool_on}});
    return ops;
  }
};

TEST(Animation, AClipRestartsWhenSwitchedOnAndCallsItsOperationsAtTheirMoments) {
  World world;
  Object& fish = world.canvas().add_child("fish");
  // Hidden while the clip is being filled in, so that set_shown(true) below is the moment the clip
  // starts and the frame count taken right after it is frame zero for the events.
  fish.set_shown(false);
  auto& f = fish.add<FishLike>();
  auto& anim = fish.add<Animation>();
  anim.clip.length = 1;
  // Keys are pairs of time and value. From -1000 at 0 s to 1000 at 1 s the fish passes x = 0 at
  // 0.5 s, which is the position checked after the first run.
  anim.clip.anchored_position = {{0, {-1000, 0}}, {1, {1000, 0}}};
  anim.clip.events = {{0.5, "fishAnimOff"}, {0.75, "Bool_on"}};
  fish.set_shown(true);
  const auto start = world.engine.frame_count();
  world.driver.run_for(0.5);
  EXPECT_NEAR(fish.anchored_position().x, 0, 1e-3);
  world.driver.run_for(0.6);
  // The driver runs 60 frames a second, so 0.5 s is frame 30 and 0.75 s is frame 45 after the
  // start. The runs add up to 1.1 s, past the clip's length, so an event that fired twice would
  // show here as well.
  EXPECT_EQ(f.calls, (std::vector<std::string>{"fishAnimOff@" + std::to_string(start + 30),
                                               "Bool_on@" + std::to_string(start + 45)}));
  EXPECT_FALSE(anim.playing());
  fish.set_shown(false);
  fish.set_shown(true);  // off and on again: the swim starts over
  EXPECT_TRUE(anim.playing());
  // No frame has run since the object was switched on, so the first key has to be applied by
  // set_shown itself and not by the next step.
  EXPECT_EQ(fish.anchored_position(), (Vec2{-1000, 0}));
}

TEST(Animation, FlagsReactOnTheRisingEdgeOnly) {
  World world;
  Object& c = world.canvas().add_child("Count_Charecter");
  auto& animator = c.add<Animator>();
  AnimationClip jump;
  jump.length = 0.4;
  jump.scale = {{0, {1, 1}}, {0.2, {1.3f, 1.3f}}, {0.4, {1, 1}}};
  animator.on_rise["right"] = jump;
  world.driver.step();
  animator.set_bool("right", true);
  EXPECT_EQ(animator.playing(), "right");
  // Longer than the 0.4 s clip, so the empty name expected below means that nothing started again,
  // not that the first jump is still under way.
  world.driver.run_for(0.5);
  animator.set_bool("right", true);  // still set: no new edge
  EXPECT_EQ(animator.playing(), "");
  animator.set_bool("right", false);
  EXPECT_EQ(c.scale(), (Vec2{1, 1}));
  // Three calls to set_bool have taken effect or not, but only two lines appear: setting a flag to
  // the value it already has leaves no trace, while clearing it does, even though it plays
  // nothing.
  EXPECT_EQ(world.trace("anim"),
            (std::vector<std::string>{"Count_Charecter right 1", "Count_Charecter right 0"}));
}

TEST(CanvasScaler, BlendsWidthAndHeightFitIncludingWeightsBeyondOne) {
  CanvasScaler s;
  struct Case {
    Vec2 screen;
    float match;
    float expected;
  };
  const Case cases[] = {
      {{1920, 1080}, 0.5f, 1.f}, {{3840, 2160}, 0.3f, 2.f}, {{1440, 1080}, 0.f, 0.75f},
      {{1440, 1080}, 1.f, 1.f},  {{2560, 1080}, 1.f, 1.f},  {{2560, 1080}, 0.f, 4.f / 3},
      {{1920, 540}, 2.f, 0.25f}, {{1920, 540}, -1.f, 2.f},
  };
  for (auto& c : cases) {
    s.match = c.match;
    EXPECT_NEAR(s.scale_factor_for(c.screen), c.expected, 1e-4)
        << c.screen.x << "x" << c.screen.y << " @ " << c.match;
  }
}

TEST(Script, RunsCommandsAndFailsWithTheLineThatFailed) {
  World world;
  Object& b = world.canvas().add_child("Button");
  b.add<Image>();
  auto& button = b.add<Button>();
  button.add_listener([&world] { world.engine.log("CLICKED"); });
  b.add<Text>().set_text("Tap me");
  world.engine.prefs().set_int("BOY", 1);
  // GIRl is never set, so its line passes only because a missing preference reads as 0.
  std::istringstream ok(
      "# a comment\nwait 0.5\ntap Button\nexpect-log \"CLICKED\"\ntree Button\n"
      "expect-pref BOY 1\nexpect-pref GIRl 0\nexpect-text Button \"Tap me\"\n");
  std::ostringstream out, err;
  EXPECT_EQ(world.driver.run_script(ok, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("Button shown"), std::string::npos);

  const std::pair<const char*, const char*> failures[] = {
      {"tap Nowhere\n", "no shown object named \"Nowhere\""},
      {"expect-log \"CLICKED\"\n", "did not appear"},  // already consumed above
      {"wait soon\n", "not a duration"},
      {"fly Button\n", "unknown command"},
      {"expect-pref BOY 0\n", "preference BOY is 1, not 0"},
      {"expect-pref BOY\n", "usage: expect-pref KEY VALUE"},
      {"expect-text Button \"Tap\"\n", "Button shows \"Tap me\", not \"Tap\""},
      {"expect-text Nowhere \"Tap me\"\n", "no shown object named \"Nowhere\""},
  };
  for (auto& [script, message] : failures) {
    std::istringstream in(script);
    std::ostringstream o, e;
    EXPECT_EQ(world.driver.run_script(in, o, e), 1) << script;
    EXPECT_NE(e.str().find(message), std::string::npos) << e.str();
    EXPECT_NE(e.str().find("script line 1"), std::string::npos);
  }
  // The earlier CLICKED was used up by the first script, so only a new click could satisfy
  // expect-log. Only the exit code is checked, not which of the two lines failed.
  button.interactable = false;
  std::istringstream disabled("tap Button\nexpect-log \"CLICKED\"\n");
  std::ostringstream o2, e2;
  EXPECT_EQ(world.driver.run_script(disabled, o2, e2), 1);
}

// Shown means the object and every parent are shown; an object under a hidden parent is hidden,
// and a name that names nothing is neither, so a misspelt expect-hidden fails too.
TEST(Script, ExpectShownAndHiddenReadTheObjectAndItsParents) {
  World world;
  Object& panel = world.canvas().add_child("Panel");
  panel.add_child("Title");
  Object& lid = world.canvas().add_child("Lid");
  lid.add_child("Label");
  lid.set_shown(false);
  const struct {
    const char* line;
    const char* failure;  // null: the line passes
  } cases[] = {
      {"expect-shown Panel", nullptr},
      {"expect-shown Panel/Title", nullptr},
      {"expect-hidden Lid", nullptr},
      {"expect-hidden Label", nullptr},
      {"expect-hidden Lid/Label", nullptr},
      {"expect-hidden Panel", "Panel is shown"},
      {"expect-shown Label", "Label is hidden"},
      {"expect-shown Lid/Label", "Lid/Label is hidden"},
      {"expect-hidden Lids", "no object named \"Lids\""},
      {"expect-shown Panel/Nothing", "no object named \"Panel/Nothing\""},
      {"expect-shown", "usage: expect-shown|expect-hidden OBJ"},
  };
  for (const auto& c : cases) {
    std::istringstream in(std::string(c.line) + "\n");
    std::ostringstream o, e;
    EXPECT_EQ(world.driver.run_script(in, o, e), c.failure ? 1 : 0) << c.line << ": " << e.str();
    if (c.failure) {
      EXPECT_NE(e.str().find(c.failure), std::string::npos) << e.str();
    }
  }
  // Only the parent changes; Label was never hidden itself, so it has to become shown along with
  // Lid.
  lid.set_shown(true);
  std::istringstream in("expect-shown Lid/Label\n");
  std::ostringstream o, e;
  EXPECT_EQ(world.driver.run_script(in, o, e), 0) << e.str();
}

TEST(Script, ExpectLogNeedsNoKeptTraceAndKeepsOnlyWhatItMayStillAskFor) {
  World world;
  world.engine.trace().set_keep_lines(false);
  const std::size_t kept = world.engine.trace().lines().size();
  world.engine.log("EARLY");
  for (int i = 0; i < 10; ++i) world.engine.log("line " + std::to_string(i));
  std::istringstream in("expect-log \"line 2\"\nexpect-log \"line 7\"\n");
  std::ostringstream out, err;
  EXPECT_EQ(world.driver.run_script(in, out, err), 0) << err.str();
  EXPECT_EQ(world.engine.trace().lines().size(), kept);
  EXPECT_EQ(world.driver.log_lines_kept(), 2u);  // "line 8" and "line 9"

  // A long run without expect-log keeps a bounded tail, and says so when an older line is asked.
  for (std::size_t i = 0; i < HeadlessDriver::kMaxLogLines + 5; ++i) world.engine.log("tick");
  EXPECT_EQ(world.driver.log_lines_kept(), HeadlessDriver::kMaxLogLines);
  std::istringstream old("expect-log \"line 9\"\n");
  std::ostringstream o2, e2;
  EXPECT_EQ(world.driver.run_script(old, o2, e2), 1);
  EXPECT_NE(e2.str().find("only the last 100000 lines are kept"), std::string::npos) << e2.str();
}

}  // namespace
}  // namespace nb::test
