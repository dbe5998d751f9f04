// The panels behind the gate and the ones that need none: privacy, exit, settings, sibling apps.
#include <gtest/gtest.h>

#include "core/fish/fish_anim.h"
#include "core/frame/prefs_keys.h"
#include "parental/parent_gate.h"
#include "parental/settings_panel.h"
#include "screens/home/home_controller.h"
#include "services/app_services.h"
#include "tests/parental/parental_world.h"

namespace nb::test {
namespace {

using parental::ParentGate;

// Two worlds run on one preference file: the first accepts the policy, and the second must find
// that answer in the file and not greet again. The inner block destroys the first world before the
// second one starts.
TEST(PrivacyPanel, GreetsAFirstStartUntilAcceptedWithTheBoxTicked) {
  // Declared outside the block so that the file outlives the first world and is still there for
  // the second.
  TempPrefs prefs;
  {
    ParentalWorld world({.prefs_file = prefs.path, .privacy_accepted = false});
    ParentGate& gate = world.gate();
    ASSERT_TRUE(gate.privacyPanel->shown());
    Object* box = world.game.find("privacyPolicy");
    Object* accept = world.game.find("AcceptClick");
    // The accept button does nothing until the box is ticked.
    world.game.driver.tap(*accept);
    EXPECT_TRUE(gate.privacyPanel->shown());
    const double start = world.game.now();
    // The count has to be odd. The taps leave the box ticked, unticked, ticked, so accept is
    // enabled when it is tapped further down; an even count would leave it disabled and the panel
    // up.
    for (int i = 0; i < 3; ++i) {
      world.game.driver.tap(*box);
      const bool ticked = i % 2 == 0;
      EXPECT_EQ(box->get<Image>()->sprite, ticked ? "check_on" : "check_off");
      EXPECT_EQ(accept->get<Button>()->interactable, ticked);
    }
    // The clock was read after the tap on the disabled accept button, so these three clicks belong
    // to the box alone.
    EXPECT_EQ(world.game.times("sound", "sound Button_Clip", start).size(), 3u);
    // The home screen beneath takes no taps while the panel is up.
    world.game.driver.tap(*world.game.find("setting_btn"));
    EXPECT_FALSE(gate.parentCode_panel->shown());
    world.game.driver.tap(*accept);
    EXPECT_FALSE(gate.privacyPanel->shown());
    EXPECT_EQ(world.game.engine.prefs().get_int(app::key::Privacy), 1);
  }
  // The option again says not accepted, which leaves the 1 stored in the file as the reason for
  // the panel to stay away.
  ParentalWorld again({.prefs_file = prefs.path, .privacy_accepted = false});
  EXPECT_FALSE(again.gate().privacyPanel->shown());
}

// The device and the Internet flag are made to disagree, and the outcome shows which one the link
// follows: first the notice with the flag still true, then the page once the device is online
// again.
TEST(PrivacyPanel, ThePolicyLinkAsksTheDeviceNotTheLaggingFlag) {
  ParentalWorld world({.privacy_accepted = false});
  ParentGate& gate = world.gate();
  ASSERT_TRUE(app::AppServices::instance->Internet);
  world.device().set_online(false);  // the flag still says online until the next check
  // It leaves the game, so it waits for the parent gate first.
  world.game.driver.tap(*world.game.find("privacyPolicyLinkOpen"));
  world.enter_code();
  world.game.run_until([&] { return !gate.parentCode_panel->shown(); }, 2);
  // Dated one frame back, because the loop notices the closed gate only after the frame that
  // closed it. The 3 s of the notice are measured from here.
  const double start = world.game.now() - world.game.frame();
  // Still true here, so the notice cannot have come from the flag. If a connectivity check had
  // already run, the test would no longer tell the two sources apart.
  EXPECT_TRUE(app::AppServices::instance->Internet);
  EXPECT_TRUE(gate.NoInternet_panel->shown());
  world.game.run_until([&] { return !gate.NoInternet_panel->shown(); }, 4);
  EXPECT_NEAR(world.game.now() - start, 3.0, 0.06);
  EXPECT_EQ(world.game.first("device", "open https://numbloom.example/privacy"), -1);

  world.device().set_online(true);
  const double online = world.game.now();
  world.game.driver.tap(*world.game.find("privacyPolicyLinkOpen"));
  // Having passed the gate once does not carry over: the second tap on the link needs a code of
  // its own.
  world.enter_code();
  // Long enough for the second that passes between the third right digit and the opening.
  world.game.run_for(1.1);
  EXPECT_EQ(world.game.texts("device", online),
            (std::vector<std::string>{"open https://numbloom.example/privacy"}));
  EXPECT_NE(world.game.first("log", "privacyPolicy link open", online), -1);
}

// Timeline from the key press: blue fish at 1.6 s, panel at 2.6 s, goodbye at 3.2 s, end of the
// flow at 5.0 s. Closing with the back key runs the same length, with the panel gone at 2.6 s, but
// without the goodbye.
TEST(ExitPanel, TheBackKeyRunsTheFishOpensThePanelSaysGoodbyeAndWaitsFiveSeconds) {
  ParentalWorld world;
  ParentGate& gate = world.gate();
  auto& fish = *app::FishAnim::instance_FishAnim.get();
  world.game.driver.back();
  world.game.driver.step();
  // The step has already moved the clock on by a frame, so the press is dated one frame before
  // now.
  const double pressed = world.game.now() - world.game.frame();
  EXPECT_FALSE(fish.fish_Bool);
  EXPECT_FALSE(gate.esc_bool);
  EXPECT_TRUE(fish.rFish->shown());
  world.game.run_until([&] { return fish.Bluee->shown(); }, 3);
  EXPECT_NEAR(world.game.now() - pressed, 1.6, 0.05);
  world.game.run_until([&] { return gate.Exit_panel->shown_self(); }, 3);
  EXPECT_NEAR(world.game.now() - pressed, 2.6, 0.05);
  // Pressed again at 4 s: ignored, though the swim has ended and navigation is back.
  world.game.run_for(4.0 - (world.game.now() - pressed));
  EXPECT_NEAR(world.game.first("sound", "sound ByeBye", pressed) - pressed, 3.2, 0.05);
  world.game.driver.back();
  // This reaches 4.9 s, just short of the end. The flow must still be running here and must finish
  // at 5.0 s, so the second press neither cut it short nor started it again.
  world.game.run_for(0.9);
  EXPECT_TRUE(gate.exit_flow_running());
  EXPECT_TRUE(gate.Exit_panel->shown());
  world.game.run_until([&] { return !gate.exit_flow_running(); }, 2);
  EXPECT_NEAR(world.game.now() - pressed, 5.0, 0.05);
  EXPECT_TRUE(fish.fish_Bool);

  // Now the back key closes the panel, 2.6 s later behind the same fish.
  world.game.driver.back();
  world.game.driver.step();
  const double closing = world.game.now() - world.game.frame();
  EXPECT_FALSE(fish.fish_Bool);
  world.game.run_until([&] { return !gate.Exit_panel->shown_self(); }, 3);
  EXPECT_NEAR(world.game.now() - closing, 2.6, 0.05);
  // The key is released as soon as the panel is gone, while the flow itself runs on to 5.0 s.
  EXPECT_TRUE(gate.esc_bool);
  world.game.run_until([&] { return !gate.exit_flow_running(); }, 3);
  EXPECT_NEAR(world.game.now() - closing, 5.0, 0.05);
  // Counted from the first press, so it covers opening and closing: only the opening speaks.
  EXPECT_EQ(world.game.times("sound", "sound ByeBye", pressed).size(), 1u);
  EXPECT_EQ(world.game.first("device", "quit"), -1);
}

TEST(ExitPanel, LeavingQuitsTheGame) {
  ParentalWorld world;
  world.game.driver.back();
  // Past the 5 s of the exit flow, so the tap meets a panel at rest.
  world.game.run_for(5.2);
  world.game.driver.tap(*world.game.find("Exiting_app"));
  EXPECT_TRUE(world.device().quit_requested());
  EXPECT_NE(world.game.first("device", "quit"), -1);
}

TEST(ExitPanel, TheBackKeyClosesAnOpenPanelAndNeverStartsTheExit) {
  ParentalWorld world;
  ParentGate& gate = world.gate();
  // Both rounds share one world, so the first must leave the flags fit for the second to open its
  // panel.
  for (const char* which : {"gate", "settings"}) {
    // Compared as a std::string, since == on two const char* would compare addresses.
    if (std::string(which) == "gate") {
      world.open("setting_btn");
      ASSERT_TRUE(gate.parentCode_panel->shown());
    } else {
      world.open_settings();
      ASSERT_TRUE(gate.Setting_Panel->shown());
    }
    world.game.driver.back();
    world.game.driver.step();
    EXPECT_FALSE(gate.parentCode_panel->shown()) << which;
    EXPECT_FALSE(gate.Setting_Panel->shown()) << which;
    EXPECT_FALSE(gate.Setting_Bool) << which;
    EXPECT_TRUE(gate.esc_bool) << which;
    // This reads the fish's flag, which the exit flow clears at once; still true means that no
    // swim began.
    EXPECT_TRUE(world.navigation_allowed()) << which;
    // Longer than the 2.6 s the exit panel takes to appear, so an exit started by mistake would
    // show.
    world.game.run_for(3);
    EXPECT_FALSE(gate.Exit_panel->shown_self()) << which;
  }
}

TEST(SiblingApps, AnInstalledAppLaunchesOtherwiseItsStorePageOpensWithTheReferrer) {
  ParentalWorld world;
  // Just one of the two apps is installed, so the links take different branches: the first
  // launches, the second fails to launch and falls back to its store page.
  world.device().set_installed_apps({"com.chimebox.tunes"});
  world.open_settings();
  double start = world.mark();
  world.game.driver.tap(*world.game.find("Chimebox_link"));
  EXPECT_EQ(world.game.texts("device", start),
            (std::vector<std::string>{"launch com.chimebox.tunes"}));
  EXPECT_EQ(world.log_since(start),
            (std::vector<std::string>{" ********LaunchOtherApp ", "install"}));
  start = world.mark();
  world.game.driver.tap(*world.game.find("Critterhum_link"));
  // The failed launch is traced before the page opens. In the referrer, %3D is an encoded equals
  // sign, which keeps utm_source=numbloomhome together as the value of one parameter.
  EXPECT_EQ(world.game.texts("device", start),
            (std::vector<std::string>{"launch com.critterhum.sounds not-installed",
                                      "open https://play.google.com/store/apps/details"
                                      "?id=com.critterhum.sounds"
                                      "&referrer=utm_source%3Dnumbloomhome"}));
}

TEST(SettingsPanel, SwitchesFollowTheHomeToggles) {
  ParentalWorld world;
  world.open_settings();
  auto& settings = *world.gate().Setting_Panel->get<parental::SettingsPanel>();
  EXPECT_TRUE(settings.music_on->shown());
  world.game.driver.tap(*world.game.find("Setting_Panel/window/music"));
  // The default is 1, so reading 0 proves that the tap stored the value.
  EXPECT_EQ(world.game.engine.prefs().get_int(app::key::music_val, 1), 0);
  EXPECT_TRUE(world.game.engine.audio().music().muted());
  EXPECT_TRUE(settings.music_off->shown());
  EXPECT_FALSE(settings.music_on->shown());
  // The home screen's own toggle shows the same.
  auto* home = app::HomeController::instance.get();
  EXPECT_FALSE(home->on_music->shown_self());
  EXPECT_TRUE(home->off_music->shown_self());
}

// The two arrays are ordered by activity: index 0 is counting and index 1 compare. One medal and
// the other activity's hint are set, so a mixed-up index would fail.
TEST(SettingsPanel, ShowsMedalsAndRetiredHintsAndStartsAfreshOnlyOnTheSecondTap) {
  ParentalWorld world;
  auto& prefs = world.game.engine.prefs();
  prefs.set_int(app::key::compare_medal, 1);
  prefs.set_int(app::key::Count_hint, 1);
  world.open_settings();
  auto& settings = *world.gate().Setting_Panel->get<parental::SettingsPanel>();
  EXPECT_FLOAT_EQ(settings.medals[1]->get<Image>()->color.a, 1.f);  // compare: won
  EXPECT_LT(settings.medals[0]->get<Image>()->color.a, 0.5f);       // counting: not yet
  EXPECT_EQ(settings.hints[0]->sprite, "check_on");
  EXPECT_EQ(settings.hints[1]->sprite, "check_off");

  Object* afresh = world.game.find("start_afresh");
  world.game.driver.tap(*afresh);
  EXPECT_EQ(prefs.get_int(app::key::compare_medal), 1);
  EXPECT_EQ(settings.afresh_label->text(), parental::SettingsPanel::kConfirm);
  // Closing the panel forgets the first tap.
  world.game.driver.tap(*world.game.find("close_setting"));
  world.open_settings();
  EXPECT_EQ(settings.afresh_label->text(), parental::SettingsPanel::kAfresh);
  world.game.driver.tap(*afresh);
  world.game.driver.tap(*afresh);
  // With -1 as the default, 0 means that the key is present and holds zero, not that it was
  // removed.
  EXPECT_EQ(prefs.get_int(app::key::compare_medal, -1), 0);
  EXPECT_EQ(prefs.get_int(app::key::Count_hint, -1), 0);
  // The panel is still open, so clearing has to refresh the ticks and medals on the spot.
  EXPECT_EQ(settings.hints[0]->sprite, "check_off");
  EXPECT_LT(settings.medals[1]->get<Image>()->color.a, 0.5f);
}

// Armed by the first tap for 3 s: a second tap within them clears, one after them only arms again.
TEST(SettingsPanel, StartAfreshDisarmsByItselfAfterThreeSecondsAndSaysSo) {
  ParentalWorld world;
  auto& prefs = world.game.engine.prefs();
  prefs.set_int(app::key::random_medal, 1);
  world.open_settings();
  auto& settings = *world.gate().Setting_Panel->get<parental::SettingsPanel>();
  Object* afresh = world.game.find("start_afresh");
  // The wait in seconds between the two taps, and whether the second should still find the button
  // armed.
  struct Case {
    double wait;
    bool clears;
  };
  // The clearing case comes last because the medal is set once, before the loop: it must survive
  // the first two rounds to be there for the third. Waits of 3.1 s and 5.0 s overrun the 3 s,
  // while 2.8 s falls inside them.
  for (Case c : {Case{3.1, false}, Case{5.0, false}, Case{2.8, true}}) {
    SCOPED_TRACE(c.wait);
    world.game.driver.tap(*afresh);
    ASSERT_TRUE(settings.armed());
    EXPECT_EQ(settings.afresh_label->text(), parental::SettingsPanel::kConfirm);
    EXPECT_EQ(settings.afresh_plate->color, parental::kArmedColor);
    world.game.run_for(c.wait);
    if (!c.clears) {
      EXPECT_FALSE(settings.armed());
      EXPECT_EQ(settings.afresh_label->text(), parental::SettingsPanel::kAfresh);
      EXPECT_EQ(settings.afresh_plate->color, parental::kAfreshColor);
      continue;
    }
    EXPECT_EQ(prefs.get_int(app::key::random_medal), 1);
    world.game.driver.tap(*afresh);
    EXPECT_EQ(prefs.get_int(app::key::random_medal, -1), 0);
    EXPECT_EQ(settings.afresh_label->text(), parental::SettingsPanel::kCleared);
    // Cleared, it is at rest: the old timer changes nothing.
    world.game.run_for(3);
    EXPECT_EQ(settings.afresh_label->text(), parental::SettingsPanel::kCleared);
  }
  // One line for each of the two waits that ran out. The round that cleared adds none, even though
  // its 3 s have passed by now.
  EXPECT_EQ(world.game.times("log", "Settings: start afresh disarmed").size(), 2u);
  // Closing the panel disarms it too, and a tap after opening it again only arms.
  prefs.set_int(app::key::random_medal, 1);
  // This tap arms the button, and the back key then closes the settings with it still armed.
  world.game.driver.tap(*afresh);
  world.game.driver.back();
  world.game.driver.step();
  world.open_settings();
  EXPECT_FALSE(settings.armed());
  world.game.driver.tap(*afresh);
  // Had the arming outlived the closed panel, this tap would have counted as the second and set
  // the medal to 0.
  EXPECT_EQ(prefs.get_int(app::key::random_medal), 1);
}

TEST(MoreApps, WithNoCatalogueThePanelSaysThereIsNothingToShowYet) {
  ParentalWorld world;
  world.game.driver.tap(*world.game.find("moreapp_btn"));
  // The panel opens a moment after the tap, not in the same frame.
  world.game.run_for(0.4);
  ASSERT_TRUE(world.gate().Moreapp_panel->shown());
  // The path starts at the panel, so it finds this panel's own notice; the null check must stop
  // the test before the pointer is used.
  Object* empty = world.game.find("Moreapp_panel/window/more_empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->shown());
  EXPECT_EQ(empty->find_child("text")->get<Text>()->text(), "No other apps to show yet");
}

}  // namespace
}  // namespace nb::test
