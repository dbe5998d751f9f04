// The addition and subtraction menu through the headless driver: the operation it shows, the keys
// each mode button writes and where it leads, a second tap during the transition, and the prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "activities/addsub/add_sub_menu_control.h"
#include "core/frame/prefs_keys.h"
#include "tests/app/game_world.h"

namespace nb::test {
namespace {

using activities::Add_Sub_Menu_Control;

// Two frames at 60 a second plus 2 ms, about 0.035 s: the tolerance for moments that fall on a
// frame.
constexpr double kFrameSlack = 2.0 / 60 + 0.002;

class AddSubMenuTest : public ::testing::Test {
 protected:
  // The idle prompts played since `since`.
  std::vector<std::string> prompts(double since) {
    // The search is for a part of the text, so "No_ans" finds the clips named G_No_ans as well.
    std::vector<std::string> out;
    for (const auto& s : world->texts("sound", since))
      if (s.find("No_ans") != std::string::npos) out.push_back(s);
    return out;
  }
  std::unique_ptr<GameWorld> world;
  void start(int add, int sub) {
    // The old world goes before the new one is built; assigning alone would have both alive for a
    // moment, while control() reads one static instance.
    world.reset();
    // The world starts without a scene so that both keys are already written when AddSubMenu
    // loads.
    world = std::make_unique<GameWorld>(GameWorldOptions{.scene = ""});
    world->engine.prefs().set_int(app::key::Addition_bool, add);
    world->engine.prefs().set_int(app::key::Subtraction_bool, sub);
    world->engine.load_scene("AddSubMenu");
    world->driver.step();
    started = world->now();
  }
  // Valid only while the menu scene is loaded, so call it after start() or once Home has led
  // there.
  Add_Sub_Menu_Control& control() {
    return *Add_Sub_Menu_Control::instance_Add_Sub_Menu_Control.get();
  }
  double started = 0;
};

TEST_F(AddSubMenuTest, TheOperationShownFollowsTheKeysAndBothOrNeitherChangeNothing) {
  const struct {
    int add, sub;
    bool addition_shown, subtraction_shown;
  } cases[] = {
      {1, 0, true, false}, {0, 1, false, true}, {0, 0, false, false}, {1, 1, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.add) + std::to_string(c.sub));
    start(c.add, c.sub);
    EXPECT_EQ(control().Addition_flag->shown(), c.addition_shown);
    EXPECT_EQ(control().Subtraction_Flag->shown(), c.subtraction_shown);
  }
}

TEST_F(AddSubMenuTest, EachButtonSavesItsVoiceAndModeInOrderThenLeavesOnceForItsScene) {
  const struct {
    const char* button;
    std::vector<std::string> prefs;
    const char* clip;
    const char* scene;
  } cases[] = {
      {"Puzzle_Btn",
       {"BOY 1", "GIRl 0", "Puzzle_bool 1", "Quiz_bool 0"},
       "sound Puzzle_Clip",
       "8 PuzzleQuiz"},
      {"Quiz_btn",
       {"BOY 1", "GIRl 0", "Puzzle_bool 0", "Quiz_bool 1"},
       "sound Quiz_Clip",
       "8 PuzzleQuiz"},
      // Fun leaves the puzzle and quiz mode as it was.
      {"Fun_Btn", {"BOY 0", "GIRl 1"}, "sound Fun_Clip", "9 Fun"},
  };
  for (const auto& c : cases) {
    // The second pair opens the menu with neither operation chosen; the buttons must behave the
    // same.
    for (const auto& keys : {std::pair{1, 0}, std::pair{0, 0}}) {
      SCOPED_TRACE(std::string(c.button) + " " + std::to_string(keys.first));
      start(keys.first, keys.second);
      // Neither button writes 7, so a 7 found at the end proves that Fun left both keys alone.
      world->engine.prefs().set_int(app::key::Puzzle_bool, 7);
      world->engine.prefs().set_int(app::key::Quiz_bool, 7);
      // Half a frame past now, so the two writes above fall before the mark and whatever the tap
      // causes falls after it.
      const double since = world->now() + world->frame() / 2;
      Object& button = *world->find(c.button);
      world->driver.tap(button);
      // Whole lists are compared, so an extra, missing or reordered write fails too.
      EXPECT_EQ(world->texts("pref", since), c.prefs);
      EXPECT_EQ(world->texts("sound", since),
                (std::vector<std::string>{"sound Button_Clip", c.clip}));
      EXPECT_FALSE(button.get<Button>()->interactable);
      EXPECT_FALSE(world->find("Back_Btn")->get<Scrollbar>()->enabled());

      // A second tap while the fish swim: nothing more is saved, played or loaded.
      const double again = world->now() + world->frame() / 2;
      world->driver.tap(button);
      // Calling the control directly goes round the disabled button, so its own guard against a
      // second choice is tested as well.
      control().Puzzle_Click();
      control().scene_change(2);
      EXPECT_TRUE(world->texts("pref", again).empty());
      EXPECT_TRUE(world->texts("sound", again).empty());
      world->run_for(4);
      // Counted from before the first tap, so exactly one scene load may come from all the taps
      // and calls together.
      EXPECT_EQ(world->texts("scene", since), std::vector<std::string>{c.scene});
      if (std::string(c.button) == "Fun_Btn") {
        EXPECT_EQ(world->engine.prefs().get_int(app::key::Puzzle_bool), 7);
        EXPECT_EQ(world->engine.prefs().get_int(app::key::Quiz_bool), 7);
      }
    }
  }
}

TEST_F(AddSubMenuTest, UntouchedForThirteenSecondsItPromptsInEitherVoiceAndAFingerHoldsTheTimer) {
  start(1, 0);
  // Just past the first prompt at 13 s and well short of a second at 26 s.
  world->run_for(13.1);
  const auto said = prompts(started);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(said[0] == "sound No_ans[4]" || said[0] == "sound G_No_ans[4]") << said[0];
  EXPECT_NEAR(world->first("sound", said[0], started), started + 13, kFrameSlack);

  // Both voices come up over a few prompts.
  world->run_for(13.0 * 12 + 0.5);
  // About 169.6 s have now passed: the thirteenth prompt is due at 13 * 13 = 169 s and the
  // fourteenth not until 182 s, which leaves 0.6 s for frame rounding to add up.
  const auto all = prompts(started);
  EXPECT_EQ(all.size(), 13u);
  EXPECT_NE(std::count(all.begin(), all.end(), "sound No_ans[4]"), 0);
  EXPECT_NE(std::count(all.begin(), all.end(), "sound G_No_ans[4]"), 0);

  const double held = world->now();
  world->driver.pointer_down({5, 1075});
  // Longer than the 13 s wait, so a timer that kept running under the finger would have prompted
  // by now.
  world->run_for(20);
  world->driver.pointer_up();
  EXPECT_TRUE(prompts(held).empty());
}

TEST_F(AddSubMenuTest, TheHomeScreensAdditionAndSubtractionButtonsOpenTheMenu) {
  // The number is 1 where the addition flag is expected and 0 where the subtraction flag is.
  for (const auto& [button, add] :
       {std::pair{"Addition_btn", 1}, std::pair{"Subtraction_btn", 0}}) {
    SCOPED_TRACE(button);
    world.reset();
    world = std::make_unique<GameWorld>(GameWorldOptions{.scene = "Home"});
    world->run_for(3.5);
    Object& b = *world->find(button);
    ASSERT_TRUE(b.shown());
    world->driver.tap(b);
    world->run_for(4);
    EXPECT_EQ(world->texts("scene").back(), "6 AddSubMenu");
    // This test writes no keys itself, so the flag shown has to follow from the button tapped on
    // Home.
    EXPECT_EQ(control().Addition_flag->shown(), add == 1);
    EXPECT_EQ(control().Subtraction_Flag->shown(), add == 0);
  }
}

}  // namespace
}  // namespace nb::test
