// The parent gate: fresh codes, the three taps in order, the wrong tap, and the purposes it leads
// to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "core/fish/fish_anim.h"
#include "core/frame/prefs_keys.h"
#include "parental/parent_gate.h"
#include "screens/home/home_controller.h"
#include "services/app_services.h"
#include "tests/parental/parental_world.h"

namespace nb::test {
namespace {

using parental::ParentGate;

TEST(ParentGate, EveryCodeHasFourDifferentDigitsOnFourMarkersAndADecoyOutsideIt) {
  for (std::uint64_t seed : {1u, 7u, 42u}) {
    ParentalWorld world({.seed = seed});
    ParentGate& gate = world.gate();
    std::set<int> decoys;
    for (int round = 0; round < 60; ++round) {
      world.open("setting_btn");
      const std::vector<int> code{gate.code1, gate.code2, gate.code3};
      EXPECT_EQ(std::find(code.begin(), code.end(), gate.code4), code.end());
      std::set<int> digits{gate.code1, gate.code2, gate.code3, gate.code4};
      EXPECT_EQ(digits.size(), 4u);
      decoys.insert(gate.code4);
      // No button of an earlier code is left over; each marker holds exactly one.
      auto buttons = world.digit_buttons();
      ASSERT_EQ(buttons.size(), 4u);
      std::set<int> shown, markers;
      for (Object* b : buttons) {
        shown.insert(b->get<parental::TapArgument>()->value);
        for (int m = 0; m < 4; ++m)
          if ((b->world_position() - gate.code_pos[m]->world_position()).length() < 0.5f)
            markers.insert(m);
        EXPECT_TRUE(b->get<Button>()->interactable);
      }
      EXPECT_EQ(shown, digits);
      EXPECT_EQ(markers, (std::set<int>{0, 1, 2, 3}));
      for (const CompRef<Text>* label : {&gate.C_1, &gate.C_2, &gate.C_3})
        EXPECT_EQ((*label)->color, parental::kFreshCode);
      EXPECT_EQ(gate.C_1->text(), std::to_string(gate.code1));
      EXPECT_EQ(gate.C_3->text(), std::to_string(gate.code3));
      EXPECT_EQ(gate.type_count, 0);
      world.game.driver.tap(*world.game.find("close_parent"));
    }
    // Over many codes the decoy takes many values: it is drawn, not fixed.
    EXPECT_GE(decoys.size(), 8u) << seed;
  }
}

TEST(ParentGate, ThreeRightTapsOpenTheSettings1sLaterAndLockTheButtons) {
  ParentalWorld world;
  ParentGate& gate = world.gate();
  const double start = world.mark();
  world.open("setting_btn");
  EXPECT_TRUE(gate.Setting_Bool);
  world.tap_digit(gate.code1);
  // Only the first label turns green; the others wait in yellow.
  EXPECT_EQ(gate.C_1->color, parental::kRightDigit);
  EXPECT_EQ(gate.C_2->color, parental::kFreshCode);
  EXPECT_EQ(gate.C_3->color, parental::kFreshCode);
  world.tap_digit(gate.code2);
  world.tap_digit(gate.code3);
  const double third = world.game.now();
  EXPECT_EQ(gate.C_3->color, parental::kRightDigit);
  for (Object* b : world.digit_buttons()) EXPECT_FALSE(b->get<Button>()->interactable);
  // A locked button neither counts nor clicks.
  world.tap_digit(gate.code4);
  EXPECT_EQ(gate.type_count, 3);
  world.game.run_until([&] { return gate.Setting_Panel->shown(); }, 2);
  EXPECT_NEAR(world.game.now() - third, 1.0, 0.05);
  EXPECT_FALSE(gate.parentCode_panel->shown());
  EXPECT_FALSE(gate.Setting_Bool);
  EXPECT_EQ(
      world.log_since(start),
      (std::vector<std::string>{std::to_string(gate.code1), "right", std::to_string(gate.code2),
                                "right", std::to_string(gate.code3), "right", "code right done"}));
}

TEST(ParentGate, AWrongTapVibratesTurnsRedAndClosesTheGate04sLaterStillCountingTaps) {
  ParentalWorld world;
  ParentGate& gate = world.gate();
  world.open("share_btn");
  const double start = world.game.now();
  world.tap_digit(gate.code4);  // the decoy, first
  const double wrong = world.game.now();
  EXPECT_EQ(gate.C_1->color, parental::kWrongDigit);
  EXPECT_EQ(world.game.texts("device", start), (std::vector<std::string>{"vibrate"}));
  // Until the gate closes, taps are still compared with the next code digit.
  world.tap_digit(gate.code2);
  EXPECT_EQ(gate.C_2->color, parental::kRightDigit);
  world.tap_digit(gate.code1);
  EXPECT_EQ(gate.C_3->color, parental::kWrongDigit);
  // A fourth tap changes no label but still clicks.
  const double fourth = world.mark();
  world.tap_digit(gate.code3);
  EXPECT_EQ(gate.type_count, 4);
  EXPECT_EQ(gate.C_3->color, parental::kWrongDigit);
  EXPECT_EQ(world.game.texts("sound", fourth), (std::vector<std::string>{"sound Button_Clip"}));
  world.game.run_until([&] { return !gate.parentCode_panel->shown(); }, 1);
  EXPECT_NEAR(world.game.now() - wrong, 0.4, 0.05);
  EXPECT_FALSE(gate.Share_Bool);
  world.game.run_for(1.5);
  // Nothing was shared: one attempt per code.
  EXPECT_EQ(world.game.first("device", "share", start), -1);
  EXPECT_EQ(world.game.texts("device", start), (std::vector<std::string>{"vibrate", "vibrate"}));
}

TEST(ParentGate, TheBackKeyInTheSecondAfterTheThirdDigitOpensNothing) {
  ParentalWorld world;
  ParentGate& gate = world.gate();
  world.open("rate_btn");
  const double start = world.game.now();
  world.enter_code();
  world.game.driver.back();
  world.game.driver.step();
  EXPECT_FALSE(gate.parentCode_panel->shown());
  world.game.run_for(2);
  // code_right still runs and finds no purpose: no store page, no exit panel.
  EXPECT_EQ(world.game.texts("device", start), std::vector<std::string>{});
  EXPECT_FALSE(gate.Exit_panel->shown_self());
  EXPECT_TRUE(gate.esc_bool);
}

TEST(ParentGate, ShareAndRateOpenTheDeviceWithTheMessageAndTheStorePage) {
  ParentalWorld world;
  world.open("share_btn");
  double start = world.game.now();
  world.enter_code();
  world.game.run_for(1.2);
  EXPECT_EQ(world.game.texts("device", start),
            (std::vector<std::string>{
                "share  | Hey, Recently I have found an interesting Numbloom game. The app helps "
                "kids to build basic math skills and develop logical thinking. Check it out now. "
                "Your little one will definitely love it! "
                "https://play.google.com/store/apps/details?id=com.numbloom.puzzles"}));
  EXPECT_NE(world.game.first("log", "Share link open", start), -1);

  world.open("rate_btn");
  start = world.game.now();
  world.enter_code();
  world.game.run_for(1.2);
  EXPECT_EQ(world.game.texts("device", start),
            (std::vector<std::string>{
                "open https://play.google.com/store/apps/details?id=com.numbloom.puzzles"}));
  EXPECT_NE(world.game.first("log", "RateUs link open", start), -1);
}

TEST(ParentGate, MoreAppsSkipsTheChallengeAndOfflineShowsOnlyTheNotice) {
  ParentalWorld world;
  ParentGate& gate = world.gate();
  world.device().set_online(false);
  world.game.run_for(5.1);  // one connectivity check
  ASSERT_FALSE(app::AppServices::instance->Internet);
  world.game.driver.tap(*world.game.find("moreapp_btn"));
  const double tapped = world.game.now();
  EXPECT_FALSE(gate.parentCode_panel->shown());
  world.game.run_until([&] { return gate.NoInternet_panel->shown(); }, 1);
  EXPECT_NEAR(world.game.now() - tapped, 0.3, 0.05);
  const double shown = world.game.now();
  world.game.run_until([&] { return !gate.NoInternet_panel->shown(); }, 4);
  EXPECT_NEAR(world.game.now() - shown, 2.5, 0.05);
  EXPECT_FALSE(gate.Moreapp_panel->shown_self());

  // Back online: the flag follows within one check, and the panel opens instead.
  world.device().set_online(true);
  world.game.run_until([&] { return app::AppServices::instance->Internet; }, 5.1);
  world.game.driver.tap(*world.game.find("moreapp_btn"));
  world.game.run_for(0.4);
  EXPECT_TRUE(gate.Moreapp_panel->shown());
  EXPECT_FALSE(gate.NoInternet_panel->shown());
  world.game.driver.tap(*world.game.find("Close_moreapp"));
  EXPECT_FALSE(gate.Moreapp_panel->shown());
}

// A child who knows digit shapes matches what a button shows to what a label shows; a grown-up
// reads the words. Over many codes the child never finds a match, and the reader always passes.
TEST(ParentGate, AChildWhoMatchesShapesNeverPassesWhileAReaderAlwaysDoes) {
  ParentalWorld world({.seed = 5});
  ParentGate& gate = world.gate();
  int child_passes = 0, reader_passes = 0;
  for (int round = 0; round < 40; ++round) {
    // The child's turn: for each label the button showing the same text, if any.
    world.open("setting_btn");
    for (Object* b : world.digit_buttons()) {
      for (const std::string& text : visible_texts(*b))
        EXPECT_EQ(text.find_first_of("0123456789"), std::string::npos) << text;
      EXPECT_TRUE(b->get<Image>()->sprite.empty()) << "no numeral tile";
    }
    bool matched = true;
    for (const CompRef<Text>* label : {&gate.C_1, &gate.C_2, &gate.C_3}) {
      Object* same = nullptr;
      for (Object* b : world.digit_buttons())
        for (const std::string& text : visible_texts(*b))
          if (text == (*label)->text()) same = b;
      if (!same) {
        matched = false;
        break;
      }
      world.game.driver.tap(*same);
    }
    world.game.run_for(1.2);
    child_passes += matched && gate.Setting_Panel->shown();
    if (gate.parentCode_panel->shown()) world.game.driver.tap(*world.game.find("close_parent"));

    // The reader's turn, with no sound on the way that names a digit: only clicks.
    world.open("setting_btn");
    const double start = world.mark();
    world.enter_code();
    world.game.run_for(1.2);
    reader_passes += gate.Setting_Panel->shown();
    for (const std::string& sound : world.game.texts("sound", start))
      EXPECT_EQ(sound, "sound Button_Clip");
    world.game.driver.tap(*world.game.find("close_setting"));
  }
  EXPECT_EQ(child_passes, 0);
  EXPECT_EQ(reader_passes, 40);
}

// Three taps on random buttons: the first right digit one time in four, the next two one time in
// four each, so one try in 64 passes. There is no lock-out, and the measure must stay there.
TEST(ParentGate, RandomTappingPassesAboutOneTryIn64) {
  ParentalWorld world({.seed = 11});
  ParentGate& gate = world.gate();
  auto* home = app::HomeController::instance.get();
  Random taps(2024);
  constexpr int kTries = 6400;
  int passes = 0;
  for (int i = 0; i < kTries; ++i) {
    home->Setting_Btn_Click();
    const auto buttons = world.digit_buttons();
    for (int t = 0; t < 3; ++t) {
      Object* b = buttons[static_cast<std::size_t>(taps.range(0, 4))];
      b->get<parental::CodeButton>()->code_click(b->get<parental::TapArgument>()->value);
    }
    passes += gate.C_3->color == parental::kRightDigit &&
              gate.C_1->color == parental::kRightDigit && gate.C_2->color == parental::kRightDigit;
    gate.Close_ParentGate();
    world.game.driver.step();  // the last code's buttons go
  }
  // 100 expected; the bounds are four standard deviations either side.
  EXPECT_GE(passes, 61);
  EXPECT_LE(passes, 139);
  std::printf("random tapping passed %d of %d tries\n", passes, kTries);
}

}  // namespace
}  // namespace nb::test
