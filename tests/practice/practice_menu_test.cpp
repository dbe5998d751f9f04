// The practice menu through the headless driver: the medal slots, the award of a pending medal
// with its flight, the test buttons' flags and voices, taps during a transition, the idle prompt
// and the way in from the home screen.
#include "core/back/back_btn.h"
#include "core/fish/fish_anim.h"
#include "tests/practice/practice_world.h"

namespace nb::test {
namespace {

using practice::practice_menu_manager;

// The position in this list is the medal number held in Win_medal and also the index into the
// menu's medal slots. Changing the order would break the tests that index it by medal.
const char* const kMedalKeys[] = {"counting_medal", "compare_medal",     "arrangement_medal",
                                  "addition_medal", "subtraction_medal", "random_medal",
                                  "t_f__medal"};

class PracticeMenuTest : public PracticeTest {
 protected:
  // Looked up afresh on each call, because opening a scene or starting a new world replaces the
  // menu object.
  practice_menu_manager& menu() {
    return *world->find("practice_menu_manager")->get<practice_menu_manager>();
  }
  // The pending number is stored before the scene opens, since the menu acts on it while opening.
  // Values 0 to 6 name a medal and 20 means none.
  void open_menu(int pending) {
    start_world();
    prefs().set_int(app::key::Win_medal, pending);
    open("PracticeMenu");
  }
  // Writes to the preference store since `t`, as "key value". The trace rounds its times to the
  // millisecond, so a write in the current frame may read a little earlier.
  std::vector<std::string> writes(double t) { return world->texts("pref", t - 0.001); }
};

TEST_F(PracticeMenuTest, FirstOpeningFromHomeShowsNoMedalAndNoPanel) {
  start_world();
  open("Home");
  auto* practice = world->find("Practice_btn");
  ASSERT_NE(practice, nullptr);
  ASSERT_TRUE(practice->shown());
  // Runs the button's handlers directly, so the way in is tested without depending on a tap
  // landing on it.
  for (auto& handler : practice->get<Button>()->on_click_handlers) handler();
  world->run_until([&] { return world->engine.scene_index() == app::scene::PracticeMenu; });
  EXPECT_EQ(prefs().get_int(app::key::Win_medal), 20);
  for (std::size_t k = 0; k < 7; ++k) EXPECT_FALSE(menu().medal[k]->shown_self()) << k;
  EXPECT_FALSE(menu().medalPanel->shown());
  const double opened = world->now();
  // Longer than the 3.8 seconds of a full award, so one that started late would still be heard.
  world->run_for(5);
  EXPECT_TRUE(world->times("sound", "sound WINNING_CLIP", opened).empty());
  for (const char* key : kMedalKeys) EXPECT_FALSE(prefs().has(key)) << key;
}

TEST_F(PracticeMenuTest, APendingMedalFliesToItsSlotAndStays) {
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    open_menu(k);
    const double opened = world->now();
    auto& m = menu();
    const auto slot = static_cast<std::size_t>(k);
    EXPECT_TRUE(m.medalPanel->shown());
    EXPECT_FALSE(m.medal[slot]->shown_self());
    const Vec2 start = m.MEDAL->world_position();
    // The medal must stay put for the first two seconds. The small margin keeps rounding in the
    // clock from carrying the run one frame past that moment.
    world->run_until([&] { return world->now() >= opened + 2 - kExact; });
    EXPECT_NEAR(m.MEDAL->world_position().x, start.x, 0.5f);
    world->run_for(0.5);
    EXPECT_GT(std::abs(m.MEDAL->world_position().x - start.x), 1.f);
    world->run_until([&] { return !m.medalPanel->shown(); });
    EXPECT_NEAR(world->now(), opened + 3.8, kExact);
    EXPECT_TRUE(m.medal[slot]->shown_self());
    EXPECT_NEAR(world->first("sound", "sound WINNING_CLIP", opened), opened + 0.7, kExact);
    // The whole list of writes is compared, so the award may store its own medal key once and
    // nothing else. Win_medal keeps its number, as the next check confirms.
    EXPECT_EQ(writes(opened), std::vector<std::string>{std::string(kMedalKeys[k]) + " 1"});
    EXPECT_EQ(prefs().get_int(app::key::Win_medal), k);
    for (std::size_t other = 0; other < 7; ++other)
      if (other != slot) {
        EXPECT_FALSE(m.medal[other]->shown_self());
      }
  }
}

TEST_F(PracticeMenuTest, WonMedalsStayAfterARestart) {
  // Each world started on this path reads what the previous one stored, which stands in for
  // closing and reopening the game.
  TempPrefs file;
  for (int k : {6, 3}) {
    start_world(1, file.path);
    prefs().set_int(app::key::Win_medal, k);
    open("PracticeMenu");
    // Lets the award finish, so that its key is stored before the world is replaced.
    world->run_for(4);
  }
  start_world(1, file.path);
  // Replaces the pending 3 left by the last award; otherwise a new award would run and the medals
  // shown would not come from the stored keys alone.
  prefs().set_int(app::key::Win_medal, 20);
  open("PracticeMenu");
  const bool shown[] = {false, false, false, true, false, false, true};
  for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(menu().medal[k]->shown_self(), shown[k]) << k;
}

TEST_F(PracticeMenuTest, PassingATestAlreadyPassedRunsTheWholeAwardAgain) {
  start_world();
  prefs().set_int(app::key::counting_medal, 1);
  prefs().set_int(app::key::Win_medal, 0);
  open("PracticeMenu");
  const double opened = world->now();
  // Unlike a first award, the slot is already filled when the panel opens, and yet the sound and
  // the write still follow.
  EXPECT_TRUE(menu().medal[0]->shown_self());
  EXPECT_TRUE(menu().medalPanel->shown());
  world->run_for(4);
  EXPECT_GE(world->first("sound", "sound WINNING_CLIP", opened), 0);
  EXPECT_EQ(writes(opened), std::vector<std::string>{"counting_medal 1"});
}

TEST_F(PracticeMenuTest, OnlyAMedalKeyHoldingOneShowsItsMedal) {
  start_world();
  prefs().set_int(app::key::Win_medal, 20);
  // The 2 here and the -1 below are nonzero but not 1, so a mere test for nonzero would wrongly
  // show their medals.
  prefs().set_int(app::key::counting_medal, 2);
  prefs().set_int(app::key::compare_medal, 1);
  prefs().set_int(app::key::arrangement_medal, -1);
  prefs().set_int(app::key::t_f__medal, 1);
  open("PracticeMenu");
  const bool shown[] = {false, true, false, false, false, false, true};
  for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(menu().medal[k]->shown_self(), shown[k]) << k;
  EXPECT_FALSE(menu().medalPanel->shown());
}

TEST_F(PracticeMenuTest, APendingMedalFromADamagedStoreAwardsAndShowsNothing) {
  // The values sit at the edges of what is valid: -1 and 7 around the medals 0 to 6, and 19 and 21
  // around the 20 that means none.
  for (int pending : {-1, 7, 8, 19, 21, 1000}) {
    SCOPED_TRACE(pending);
    open_menu(pending);
    const double opened = world->now();
    EXPECT_FALSE(menu().medalPanel->shown());
    world->run_for(5);
    EXPECT_FALSE(menu().medalPanel->shown());
    EXPECT_TRUE(world->times("sound", "sound WINNING_CLIP", opened).empty());
    EXPECT_TRUE(writes(opened).empty());
    for (std::size_t k = 0; k < 7; ++k) EXPECT_FALSE(menu().medal[k]->shown_self());
  }
}

// What one test button must do: the operation called by name, the one flag it sets to 1, whether
// the boy's voice is chosen, and the clip that names the test.
struct ButtonCase {
  const char* operation;
  const char* flag;
  bool boy;
  const char* topic;
};

TEST_F(PracticeMenuTest, EachTestButtonWritesOneFlagAndItsVoiceAndNamesItsTest) {
  const ButtonCase cases[] = {
      {"Count_Click", "Count_pBool", true, "Count_Clip"},
      {"Compare_Click", "Compare_pBool", false, "Compare_Clip"},
      {"Arrenge_Click", "Arrenge_pBool", false, "Arrange_Clip"},
      {"Addition_Click", "Addition_pBool", true, "Add_Clip"},
      {"Subtraction_Click", "Subtraction_pBool", false, "Sub_Clip"},
      {"TF_Click", "T_F_pBool", true, "t_f_Clip"},
      {"RANDOM_Click", "Random_pBool", false, "random_Clip"},
  };
  const char* const flags[] = {"Count_pBool",    "Compare_pBool",     "Arrenge_pBool",
                               "Addition_pBool", "Subtraction_pBool", "T_F_pBool",
                               "Random_pBool"};
  open_menu(20);
  for (const ButtonCase& b : cases) {
    SCOPED_TRACE(b.operation);
    const double t = world->now();
    menu().call(b.operation);
    std::vector<std::string> expected;
    for (const char* f : flags)
      expected.push_back(std::string(f) + (f == std::string(b.flag) ? " 1" : " 0"));
    expected.push_back(std::string("BOY ") + (b.boy ? "1" : "0"));
    expected.push_back(std::string("GIRl ") + (b.boy ? "0" : "1"));
    // The order counts as well as the content: seven flags in the order of the list above, then
    // the two voice keys. Compare_Click, for example, must end with "BOY 0" and "GIRl 1".
    EXPECT_EQ(writes(t), expected);
    world->driver.step();
    const auto said = world->texts("sound", t - 0.001);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "sound Button_Clip");
    EXPECT_EQ(said[1], std::string("sound ") + b.topic);
    // Equal time lists mean that the click and the spoken name start together, neither waiting for
    // the other.
    EXPECT_EQ(world->times("sound", said[0], t - 0.001), world->times("sound", said[1], t - 0.001));
  }
}

TEST_F(PracticeMenuTest, ATapDuringTheTransitionIsIgnored) {
  open_menu(20);
  world->run_for(0.5);
  world->driver.tap(*world->find("AllBtn[0]"));
  EXPECT_FALSE(app::FishAnim::instance_FishAnim->fish_Bool);
  for (auto& b : menu().AllBtn) EXPECT_FALSE(b->interactable);
  EXPECT_FALSE(menu().BackBtn->get<Scrollbar>()->interactable);
  // Puts a frame between the first tap's writes and t, because writes() looks back a millisecond
  // and would otherwise pick them up.
  world->driver.step();
  const double t = world->now();
  world->driver.tap(*world->find("AllBtn[1]"));
  // Asks for another scene directly as well, so the refusal cannot rest only on the buttons having
  // been switched off.
  menu().sceneChange(app::scene::Home);
  EXPECT_TRUE(writes(t).empty());
  world->run_until([&] { return world->engine.scene_index() == app::scene::PracticeTest; });
  // The test that opens is the one from the first tap, and the scene trace below shows that it was
  // loaded once and Home not at all.
  EXPECT_TRUE(c().Count_pBool);
  EXPECT_EQ(world->times("scene", "10 PracticeTest").size(), 1u);
  EXPECT_TRUE(world->times("scene", "2 Home", t).empty());
}

TEST_F(PracticeMenuTest, IdlePromptEveryThirteenSecondsInEitherVoice) {
  open_menu(20);
  const double opened = world->now();
  world->run_for(40);
  std::vector<double> prompts;
  // The voice may differ from one prompt to the next, so both clips count as the same prompt. Only
  // the gaps are measured, not the delay before the first.
  for (auto& e : world->events(opened))
    if (e.kind == "sound" && (e.text == "sound No_ans[4]" || e.text == "sound G_No_ans[4]"))
      prompts.push_back(e.t);
  ASSERT_EQ(prompts.size(), 3u);
  EXPECT_NEAR(prompts[1] - prompts[0], 13, 2 * world->frame());
  EXPECT_NEAR(prompts[2] - prompts[1], 13, 2 * world->frame());
}

TEST_F(PracticeMenuTest, LeavingATestEarlyLeavesNothingPending) {
  start_test(app::key::Count_pBool);
  // Plants a leftover medal and opens the test again, so the 20 read next shows that opening a
  // test clears it. Without that, leaving early would award medal 3.
  prefs().set_int(app::key::Win_medal, 3);
  open("PracticeTest");
  EXPECT_EQ(prefs().get_int(app::key::Win_medal), 20);
  until_question(1);
  world->driver.slide(*world->find("P_Back_Btn")->get<Scrollbar>(), 1);
  world->run_until([&] { return world->engine.scene_index() == app::scene::PracticeMenu; });
  EXPECT_FALSE(menu().medalPanel->shown());
  world->run_for(5);
  for (const char* key : kMedalKeys) EXPECT_FALSE(prefs().has(key)) << key;
}

}  // namespace
}  // namespace nb::test
