// Getting around: the intro, the fish transition, the home screen and the back sliders.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/back/back_btn.h"
#include "core/fish/fish_anim.h"
#include "core/frame/prefs_keys.h"
#include "core/frame/scenes.h"
#include "screens/home/home_controller.h"
#include "tests/app/game_world.h"

namespace nb::test {
namespace {

using app::FishAnim;

// A missing fish instance counts as "not allowed", so this can be polled from the very first
// frame, before the fish object exists.
bool navigation_allowed() {
  return FishAnim::instance_FishAnim && FishAnim::instance_FishAnim->fish_Bool;
}

// Waits until the fish have finished (navigation allowed again).
void settle(GameWorld& game) {
  // The result of the wait is dropped: if the fish are still swimming when the limit of 10 runs
  // out, the test goes on and its own expectations have to catch it.
  game.run_until(navigation_allowed, 10);
}

// Counts trace lines of one kind that begin with `prefix`, from `since` on; the default of 0 takes
// in the whole run. Tests use it to show that something happened exactly once or not at all.
int count_lines(GameWorld& game, const std::string& kind, const std::string& prefix,
                double since = 0) {
  int n = 0;
  // Searching backwards from position 0 can only match at the start of the text, so this is a
  // starts-with test, and its bool adds 0 or 1.
  for (auto& text : game.texts(kind, since)) n += text.rfind(prefix, 0) == 0;
  return n;
}

TEST(Intro, RunsBothScenesAndHandsOverToHomeBehindTheFish) {
  GameWorld game({.scene = ""});
  // The lower bounds checked below add up to 0.6 + 2.5 + 3.4 + 3.0 = 9.5 s, so a limit of 15
  // leaves room without hiding an intro that hangs.
  ASSERT_TRUE(game.run_until([&] { return game.engine.scene_name() == "Home"; }, 15));
  const double bubbles = game.first("sound", "sound start_clip");  // the start-up clip, 1 s in
  EXPECT_NEAR(bubbles, 1.0 + game.frame(), 0.02);
  const double second = game.first("scene", "1 scene2");
  // A line that never appeared gives a time of -1, which would make the differences below
  // meaningless, so the test stops here in that case.
  ASSERT_GT(second, 0);
  // The title's pop-in calls bubble_ON at 0.6 s; the second scene waits 2.5 s from there.
  EXPECT_GE(second, 0.6 + 2.5 - 1e-6);
  const double home = game.first("scene", "2 Home");
  EXPECT_GE(home - second, 3.4 + 3.0 - 1e-6);  // the welcome, then a whole fish transition
  // Everything that lives for the process exists once.
  int fish = 0;
  for (auto& c : game.engine.persistent_root().children()) fish += c->name() == "FishAnim";
  EXPECT_EQ(fish, 1);
}

TEST(Intro, ASecondVisitToTheFirstSceneLeavesOneCopyOfEachPersistentObject) {
  GameWorld game({.scene = ""});
  game.engine.load_scene(app::scene::Intro);
  // The second load gets a few frames to run before the names are counted, so that surplus copies
  // have had their chance to go.
  game.run_for(0.2);
  std::map<std::string, int> names;
  for (auto& c : game.engine.persistent_root().children()) ++names[c->name()];
  EXPECT_EQ(names["Audio_controller"], 1);
  EXPECT_EQ(names["FishAnim"], 1);
  EXPECT_EQ(names["AppServices"], 1);
  EXPECT_EQ(names["bubbleON"], 2);  // the second copy keeps its object, without the behaviour
}

TEST(Transition, TheNewSceneComesNoSoonerThanThreeSecondsAndButtonsWaitForTheFish) {
  GameWorld game({.scene = "Home"});
  // Entering the home screen has a fish swim of its own. It must be over before the tap, or the
  // button would still be disabled and `start` would not mark a fresh transition.
  settle(game);
  Object* counting = game.find("Counting_btn");
  ASSERT_NE(counting, nullptr);
  const double start = game.now();
  game.driver.tap(*counting);
  // A second tap in quick succession starts nothing more.
  game.driver.tap(*counting);
  auto* home = app::HomeController::instance.get();
  ASSERT_NE(home, nullptr);
  // Goes frame by frame so that the button is seen disabled throughout the wait, not just at its
  // end. The scene name is tested before each use of `home`, because the controller belongs to the
  // home scene.
  while (game.engine.scene_name() == "Home") {
    EXPECT_FALSE(home->LevelBtn[0]->interactable);
    game.driver.step();
  }
  // The trace writes a scene change as its index, a space and its name, so the index constant is
  // put in front here.
  const double arrived =
      game.first("scene", std::to_string(app::scene::Counting) + " Counting", start);
  EXPECT_GE(arrived - start, 3.0);
  EXPECT_LE(arrived - start, 3.1);
  // One scene line since the first tap shows that the second tap did not queue another load.
  EXPECT_EQ(count_lines(game, "scene", std::to_string(app::scene::Counting), start), 1);
  // The scene changes while the fish still cover it. Arrival and permission to navigate are two
  // separate moments, about 3 s and `kSwimSeconds` after the tap.
  EXPECT_FALSE(navigation_allowed());
  settle(game);
  EXPECT_NEAR(game.now() - start, app::kSwimSeconds, 0.05);
}

TEST(BackSlider, BelowTheThresholdNothingHappensAndTheHandleReturns) {
  GameWorld game({.scene = "Counting"});
  settle(game);
  std::string error;
  // Resolving first turns a missing slider into a readable failure; the lookup on the next line is
  // dereferenced without a check.
  ASSERT_NE(game.driver.resolve("Back_Btn", error), nullptr) << error;
  auto* bar = game.find("Back_Btn")->get<Scrollbar>();
  const double start = game.now();
  game.driver.slide(*bar, 0.94f);
  // A transition brings its scene about 3 s after it starts, so 4 s is long enough for a wrongly
  // triggered one to show up in the scene name.
  game.run_for(4);
  EXPECT_EQ(game.engine.scene_name(), "Counting");
  EXPECT_FLOAT_EQ(bar->value(), 0);
  EXPECT_TRUE(game.texts("log", start).empty() ||
              count_lines(game, "log", "Scene Loading", start) == 0);

  // The threshold is inclusive: 0.94 springs back, exactly 0.95 leaves.
  game.driver.slide(*bar, 0.95f);
  EXPECT_TRUE(game.run_until([&] { return game.engine.scene_name() == "Home"; }, 5));
  // `start` lies before the first slide, so the single line also proves that the 0.94 attempt
  // never began loading.
  EXPECT_EQ(count_lines(game, "log", "Scene Loading....", start), 1);
}

TEST(BackSlider, OnlyTheHandleSlidesAPressOnTheTrackMovesNothing) {
  GameWorld game({.scene = "Counting"});
  settle(game);
  Object& slider = *game.find("Back_Btn");
  auto* bar = slider.get<Scrollbar>();
  const double start = game.now();
  // Near the track's right end, then a wiggle there and a push to the end.
  const Rect track = slider.world_rect();
  // A point 20 pixels inside the right edge at half height is on the track but far from the
  // handle, which rests at the other end while the value is 0.
  const Vec2 near_end{track.x + track.w - 20, track.y + track.h / 2};
  game.driver.pointer_down(near_end);
  game.driver.step();
  // Offsets are measured from the press point and do not add up. The last one, 20, lands exactly
  // on the track's right edge, where a handle that had been grabbed would be past the threshold.
  for (float dx : {12.f, -12.f, 12.f, 20.f}) {
    game.driver.pointer_move(near_end + Vec2{dx, 0});
    game.driver.step();
  }
  game.driver.pointer_up();
  game.run_for(4);
  EXPECT_EQ(game.engine.scene_name(), "Counting");
  EXPECT_FLOAT_EQ(bar->value(), 0);
  EXPECT_EQ(count_lines(game, "log", "Scene Loading....", start), 0);

  // The same slider still works when taken by its handle, so the ignored press has left no stale
  // drag behind.
  game.driver.slide(*bar, 1);
  EXPECT_TRUE(game.run_until([&] { return game.engine.scene_name() == "Home"; }, 5));
}

// On a 420 dpi phone whose screen is 1080 pixels high, of every shape: a handle a finger can
// hold and a slide long enough to need intent.
TEST(BackSlider, TheHandleIsBigEnoughAndTheSlideLongEnoughOnEveryShape) {
  // A dp is 1/160 inch and an inch is 2.54 cm, so at 420 dpi there are 2.625 pixels to a dp and
  // about 165 to a centimetre. The 56 dp minimum is therefore 147 pixels.
  constexpr float kPixelsPerDp = 420.f / 160.f, kPixelsPerCm = 420.f / 2.54f;
  for (Vec2 screen : {Vec2{1440, 1080}, Vec2{1920, 1080}, Vec2{2340, 1080}, Vec2{2520, 1080}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)));
    GameWorld game({.scene = "Counting", .screen = screen});
    // World rectangles are read only after a frame has run, so that the layout for this screen
    // size is in place.
    game.driver.step();
    Object& slider = *game.find("Back_Btn");
    const Rect handle = slider.find_child("handle")->world_rect();
    const Rect track = slider.world_rect();
    EXPECT_GE(std::min(handle.w, handle.h) / kPixelsPerDp, 56);
    // The handle can travel the track's length less its own width. The bounds of 2.4 and 3.6 cm
    // come to roughly 397 and 595 pixels.
    const float travel_cm = (track.w - handle.w) / kPixelsPerCm;
    EXPECT_GE(travel_cm, 2.4);
    EXPECT_LE(travel_cm, 3.6);
    EXPECT_GE(track.x, 0);
    EXPECT_GE(track.y, 0);
  }
}

TEST(BackSlider, TwoQuickBackKeysLeaveOnceWithOneFarewell) {
  GameWorld game({.scene = "Counting"});
  settle(game);
  const double start = game.now();
  game.driver.back();
  // A frame between the presses makes the second one a separate key press, arriving when leaving
  // has already begun.
  game.driver.step();
  game.driver.back();
  game.driver.step();
  ASSERT_TRUE(game.run_until([&] { return game.engine.scene_name() == "Home"; }, 5));
  // Runs on after the arrival so that a late second farewell would still be in the trace when the
  // lines are counted.
  game.run_for(1);
  EXPECT_EQ(count_lines(game, "log", "Scene Loading....", start), 1);
  EXPECT_EQ(count_lines(game, "sound", "sound BackBtn_clips[", start), 1);
  const double leaving = game.first("log", "Scene Loading....", start);
  // Stays -1 if no farewell is found, which fails the timing check below. The match stops at the
  // bracket, leaving open which clip was chosen.
  double farewell = -1;
  for (auto& e : game.events(start))
    if (e.kind == "sound" && e.text.rfind("sound BackBtn_clips[", 0) == 0) farewell = e.t;
  EXPECT_NEAR(farewell - leaving, 0.5, 1e-6);
}

TEST(BackSlider, TheBackKeyDuringATransitionIsDroppedAndTheSliderStillWorks) {
  GameWorld game({.scene = "Home"});
  settle(game);
  game.driver.tap(*game.find("Counting_btn"));
  // Mid-transition: the counting scene is in, the fish still swim.
  ASSERT_TRUE(game.run_until([&] { return game.engine.scene_name() == "Counting"; }, 5));
  // Without this the key might be pressed after the swim had ended, and the test would no longer
  // cover a press in mid-transition.
  ASSERT_FALSE(navigation_allowed());
  const double start = game.now();
  game.driver.back();
  game.run_for(0.3);
  EXPECT_EQ(count_lines(game, "log", "Scene Loading....", start), 0);
  settle(game);
  game.driver.slide(*game.find("Back_Btn")->get<Scrollbar>(), 1);
  EXPECT_TRUE(game.run_until([&] { return game.engine.scene_name() == "Home"; }, 5));
}

// The practice scenes' slider, on a scene of its own: it logs each release and leaves at 0.95.
TEST(BackSlider, ThePracticeSliderLogsItsReleaseAndLeavesAtTheThreshold) {
  GameWorld game({.scene = "Home"});
  settle(game);
  // Registers an extra scene at run time and gets back the index to load it by. It holds only a
  // canvas and the slider, so no practice logic can add log lines or leave the scene.
  const int index = game.engine.scenes().add("PracticeLike", [](Engine&, Object& root) {
    Object& canvas = root.add_child("Canvas");
    canvas.add<Canvas>();
    canvas.add<CanvasScaler>();
    app::add_back_slider<app::P_Back_Btn>(canvas, app::scene::Home);
  });
  game.engine.load_scene(index);
  game.driver.step();
  auto* bar = game.find("P_Back_Btn")->get<Scrollbar>();
  const double start = game.now();
  game.driver.slide(*bar, 0.9f);
  game.run_for(1);
  // The release is logged even when the slide falls short of the threshold.
  EXPECT_EQ(game.times("log", "mouse upppppp", start).size(), 1u);
  EXPECT_EQ(game.engine.scene_name(), "PracticeLike");
  game.driver.slide(*bar, 0.95f);
  EXPECT_TRUE(game.run_until([&] { return game.engine.scene_name() == "Home"; }, 5));
  // Counted from before the 0.9 slide, so that attempt must not have started a load either.
  EXPECT_EQ(count_lines(game, "log", "Scene Loading....", start), 1);
}

TEST(Home, ResetsTheAdditionChoiceAndRemembersMusicOffAcrossARestart) {
  TempPrefs prefs;
  {
    // The inner scope ends the first game before the second one opens the same preferences file,
    // as a real restart would.
    GameWorld game({.scene = "Home", .prefs_file = prefs.path});
    // The fallback of -1 tells a stored 0 from a key that was never written. For the music setting
    // below the fallback is 1 for the same reason.
    EXPECT_EQ(game.engine.prefs().get_int(app::key::Addition_bool, -1), 0);
    EXPECT_EQ(game.engine.prefs().get_int(app::key::Subtraction_bool, -1), 0);
    settle(game);
    game.driver.tap(*game.find("music_btn"));
    EXPECT_EQ(game.engine.prefs().get_int(app::key::music_val, 1), 0);
    EXPECT_TRUE(game.engine.audio().music().muted());
  }
  GameWorld again({.scene = "", .prefs_file = prefs.path});
  again.engine.load_scene("Home");
  again.driver.step();
  // Muted in the very frame the home screen started.
  EXPECT_TRUE(again.engine.audio().music().muted());
  EXPECT_FALSE(again.engine.audio().sound().muted());
  // The button has one child picture for each state, and a lookup finds the one on show: with
  // music off that is `off`, not `on`.
  EXPECT_FALSE(again.find("music_btn/on"));
  EXPECT_TRUE(again.find("music_btn/off"));
}

TEST(Home, TheSoundToggleSilencesItsOwnClickAndLeavesTheMusicAlone) {
  GameWorld game({.scene = "Home"});
  settle(game);
  // A first launch: both settings on, the music playing.
  EXPECT_TRUE(game.find("sound_btn/on"));
  EXPECT_TRUE(game.find("music_btn/on"));
  EXPECT_TRUE(game.engine.audio().music().is_playing());
  EXPECT_FALSE(game.engine.audio().music().muted());
  const double start = game.now();
  game.driver.tap(*game.find("sound_btn"));
  game.driver.tap(*game.find("sound_btn"));
  // The setting changes before the click is played: the tap that turns sound off has a muted
  // click, and the one that turns it on again is heard.
  EXPECT_EQ(game.texts("sound", start),
            (std::vector<std::string>{"sound Button_Clip muted", "sound Button_Clip"}));
  EXPECT_EQ(game.texts("pref", start), (std::vector<std::string>{"sound_val 0", "sound_val 1"}));
  EXPECT_FALSE(game.engine.audio().music().muted());
}

TEST(Home, ScrollingEndToEndMovesTheMountainAndTheFogAtTheirOwnRates) {
  GameWorld game({.scene = "Home"});
  settle(game);
  Object* mount = game.find("mount");
  Object* fog = game.find("fogcloud");
  auto* view = game.find("scrollRect")->get<ScrollView>();
  // Positions are in canvas units. The differences are divided back into scene units, where a full
  // scroll moves the mountain 0.8 and the fog 2.0, two and a half times as far.
  const float m0 = mount->local_position().x, f0 = fog->local_position().x;
  game.driver.scroll(*view, 1);
  EXPECT_NEAR(view->position(), 1, 1e-3);
  EXPECT_NEAR((mount->local_position().x - m0) / app::kCanvasUnitsPerSceneUnit, 0.8, 1e-3);
  EXPECT_NEAR((fog->local_position().x - f0) / app::kCanvasUnitsPerSceneUnit, 2.0, 1e-3);
}

// A flick: the finger moves `pixels` to the left in six frames (a tenth of a second) and lifts.
// Returns how far the landscape went in all, in activities (760 canvas units apart).
float flick_in_activities(float pixels, Vec2 screen) {
  GameWorld game({.scene = "Home", .screen = screen});
  settle(game);
  Object& content = *game.find("content");
  // One activity is taken as 620 canvas units, turned into pixels by the content's scale, so
  // results from different screen sizes can be compared.
  const float per_activity = 620 * content.world_scale().x;
  const float x0 = content.world_position().x;
  // Starting at 70% of the width leaves room to the left: on the narrowest screen, 1440 wide, a
  // 600 pixel flick runs from 1008 to 408.
  const Vec2 from{screen.x * 0.7f, screen.y * 0.6f};
  game.driver.pointer_down(from);
  game.driver.step();
  for (int i = 1; i <= 6; ++i) {
    // Each position is worked out from the starting point, giving equal steps: 240 pixels make 40
    // a frame, 600 make 100.
    game.driver.pointer_move(from - Vec2{pixels * static_cast<float>(i) / 6, 0});
    game.driver.step();
  }
  game.driver.pointer_up();
  // The landscape coasts on after the finger lifts; the distance is read once that has had 3 s to
  // die down.
  game.run_for(3);
  return (x0 - content.world_position().x) / per_activity;
}

TEST(Home, AChildsFlickCarriesTheLandscapeAboutOneActivity) {
  for (Vec2 screen : {Vec2{1920, 1080}, Vec2{1440, 1080}, Vec2{2520, 1080}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)));
    const float quick = flick_in_activities(240, screen);
    EXPECT_GE(quick, 0.6f);
    EXPECT_LE(quick, 1.4f);
    // However hard the flick, it ends within two activities.
    EXPECT_LE(flick_in_activities(600, screen), 2.f);
  }
}

TEST(Home, TheFirstScreenShowsActivitiesWholeAndACueThatMoreFollow) {
  // 4:3, 16:9, a 19.5:9 and a 21:9 phone: three activities whole, four on the widest.
  const struct {
    Vec2 screen;
    int whole;
  } cases[] = {{{1440, 1080}, 3}, {{1920, 1080}, 3}, {{2340, 1080}, 3}, {{2520, 1080}, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.screen.x)));
    GameWorld game({.scene = "Home", .screen = c.screen});
    game.driver.step();
    const Rect screen{0, 0, c.screen.x, c.screen.y};
    int whole = 0;
    for (const char* name : {"Counting_btn", "Compare_btn", "Arrangement_btn", "Addition_btn",
                             "Subtraction_btn", "Practice_btn"}) {
      const Rect r = game.find(name)->world_rect();
      // A button counts only if all four edges are on the screen; touching the border is still
      // whole.
      if (r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.w && r.y + r.h <= screen.h) ++whole;
    }
    EXPECT_EQ(whole, c.whole);
    Object& cue = *game.find("more_cue");
    EXPECT_TRUE(cue.shown());
    // At the far end nothing more follows, so the cue has to disappear there.
    game.driver.scroll(*game.find("scrollRect")->get<ScrollView>(), 1);
    game.driver.step();
    EXPECT_FALSE(cue.shown());
  }
}

TEST(Home, TheFirstVisitGlidesToTheNextActivitiesAndBackButNeverUnderAFinger) {
  TempPrefs prefs;
  { std::ofstream(prefs.path) << R"({"Privacy": 1})"; }
  GameWorld game({.scene = "Home", .prefs_file = prefs.path});
  auto& view = *game.find("scrollRect")->get<ScrollView>();
  float widest = 0;
  // The predicate doubles as a probe: it is called as the game advances and keeps the furthest
  // position seen, so a glide that went out and came back in between would not be missed.
  game.run_until([&] {
    widest = std::max(widest, view.position());
    return game.now() >= 1.4;
  });
  EXPECT_FLOAT_EQ(widest, 0);
  // Out by 640 of the 2240 units the landscape travels at 16:9, and home again by 4.2 s.
  game.run_until([&] {
    widest = std::max(widest, view.position());
    return game.now() >= 4.5;
  });
  // 640 / 2240 = 0.2857, the furthest point of the glide as a share of the whole travel.
  EXPECT_NEAR(widest, 0.2857f, 0.001f);
  EXPECT_FLOAT_EQ(view.position(), 0);

  // The next visit of the same run stays put; so does a glide a finger has stopped.
  game.engine.load_scene("Home");
  game.run_for(3);
  EXPECT_FLOAT_EQ(game.find("scrollRect")->get<ScrollView>()->position(), 0);

  // A new game glides again although it reads the same preferences file: the glide is limited to
  // once per run, not once per installation.
  GameWorld fresh({.scene = "Home", .prefs_file = prefs.path});
  auto& again = *fresh.find("scrollRect")->get<ScrollView>();
  // The glide passes 0.1 on its way to 0.2857, so the finger comes down while the landscape is
  // moving.
  fresh.run_until([&] { return again.position() > 0.1f; });
  fresh.driver.pointer_down({100, 900});
  fresh.driver.step();
  const float held = again.position();
  fresh.run_for(1);
  EXPECT_FLOAT_EQ(again.position(), held);
  fresh.driver.pointer_up();
  fresh.run_for(3);
  // Lifting the finger must not resume the glide; it has been cancelled, not paused.
  EXPECT_FLOAT_EQ(again.position(), held);
}

TEST(Home, CanvasMatchLeansWithTheScreenShape) {
  struct Case {
    Vec2 screen;
    float match;
  };
  // The expected match is the aspect ratio + 0.5 - 16/9: 0.5 at 16:9, about 0.056 at 4:3 and about
  // 1.056 at 21:9. The last one shows that the stored value is not capped at 1.
  for (Case c : {Case{{1920, 1080}, 0.5f}, Case{{1440, 1080}, 4.f / 3 + 0.5f - 16.f / 9},
                 Case{{2520, 1080}, 21.f / 9 + 0.5f - 16.f / 9}}) {
    GameWorld game({.scene = "Home", .screen = c.screen});
    EXPECT_NEAR(game.find("Canvas")->get<CanvasScaler>()->match, c.match, 1e-4) << c.screen.x;
  }
}

}  // namespace
}  // namespace nb::test
