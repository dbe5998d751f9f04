// Every way out of the game (a web page, a store page) waits behind the parent gate: it opens
// after the code, and a wrong digit or closing the gate opens nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "parental/parent_gate.h"
#include "services/json_controller.h"
#include "tests/parental/parental_world.h"
#include "tests/services/catalogue_world.h"

namespace nb::test {
namespace {

using parental::ParentGate;

// The home screen with a catalogue of three apps on its way, and a push message with a link
// opened from the notification area when asked.
class WayOutWorld {
 public:
  WayOutWorld(bool first_start, bool push)
      : game({.scene = "", .privacy_accepted = !first_start}),
        config(game.engine.mailbox()),
        images(game.engine.mailbox()) {
    config.next.values = catalogue(kThreeApps, R"({"ads": "1"})");
    game.engine.local_service_layer().set_remote_config(&config);
    game.engine.local_service_layer().set_image_downloads(&images);
    if (push) {
      std::ifstream in(std::string(NUMBLOOM_TEST_DATA) + "/push/link.json", std::ios::binary);
      std::stringstream payload;
      payload << in.rdbuf();
      game.engine.local_service_layer().local_push().open(payload.str());
    }
    game.engine.load_scene("Home");
    game.run_for(0.8);
  }
  ~WayOutWorld() {
    game.engine.local_service_layer().set_remote_config(nullptr);
    game.engine.local_service_layer().set_image_downloads(nullptr);
  }
  // The catalogue is built and the first strip icon has grown in.
  void catalogue_up() {
    game.run_until([] { return JSon_Controller::instance_JSon_Controller->ICON.size() == 3; }, 5);
    game.run_for(1.2);
  }
  JSon_Controller& json() { return *JSon_Controller::instance_JSon_Controller.get(); }
  ParentGate& gate() { return *ParentGate::instance_ParentGate.get(); }

  GameWorld game;
  ScriptedConfig config;
  ScriptedImages images;
};

struct WayOut {
  const char* name;
  bool first_start, push;
  // Brings up the control and returns it.
  std::function<Object*(WayOutWorld&)> control;
  const char* opens;
};

const WayOut kWaysOut[] = {
    {"first-start privacy link", true, false,
     [](WayOutWorld& w) { return w.game.find("privacyPanel/window/privacyPolicyLinkOpen"); },
     "open https://numbloom.example/privacy"},
    {"push popup's open button", false, true,
     [](WayOutWorld& w) { return w.game.find("oneSignal_open"); }, "open https://example.org/news"},
    {"more-apps entry", false, false,
     [](WayOutWorld& w) -> Object* {
       w.catalogue_up();
       w.game.driver.tap(*w.game.find("moreapp_btn"));
       w.game.run_for(0.4);
       return w.json().icons[0].get();
     },
     "open https://example.org/chimebox"},
    {"more-apps entry's button", false, false,
     [](WayOutWorld& w) -> Object* {
       w.catalogue_up();
       w.game.driver.tap(*w.game.find("moreapp_btn"));
       w.game.run_for(0.4);
       return w.json().icons[0]->find_child("install");
     },
     "open https://example.org/chimebox"},
    {"promotion strip", false, false,
     [](WayOutWorld& w) -> Object* {
       w.catalogue_up();
       return w.json().ICON[0].get();
     },
     "open https://example.org/chimebox"},
};

enum class Then { Code, WrongDigit, Close };

TEST(WayOut, EachLinkOutOpensOnlyAfterTheCodeAndNeverAfterAWrongDigitOrClosing) {
  for (const WayOut& way : kWaysOut) {
    for (Then then : {Then::Code, Then::WrongDigit, Then::Close}) {
      SCOPED_TRACE(std::string(way.name) + " then " +
                   (then == Then::Code    ? "the code"
                    : then == Then::Close ? "close"
                                          : "wrong"));
      WayOutWorld world(way.first_start, way.push);
      Object* control = way.control(world);
      ASSERT_NE(control, nullptr);
      ASSERT_TRUE(control->shown());
      const double start = world.game.now();
      world.game.driver.tap(*control);
      ParentGate& gate = world.gate();
      // The gate stands over everything, the panel that asked included, with a purpose of its own.
      ASSERT_TRUE(gate.parentCode_panel->shown());
      EXPECT_TRUE(gate.Link_Bool);
      EXPECT_FALSE(gate.Setting_Bool || gate.Moreapp_Bool || gate.Share_Bool || gate.Rate_Bool);
      const Vec2 middle = world.game.engine.screen_size() / 2;
      EXPECT_LT((gate.window_anchor->find_child("window")->world_position() - middle).length(),
                2.f);
      world.game.run_for(0.2);
      EXPECT_EQ(world.game.texts("device", start), std::vector<std::string>{});
      switch (then) {
        case Then::Code:
          enter_code(world.game);
          break;
        case Then::WrongDigit:
          for (Object* b : gate_buttons())
            if (b->find_child("word")->get<Text>()->text() == parental::digit_word(gate.code4))
              world.game.driver.tap(*b);
          break;
        case Then::Close:
          world.game.driver.tap(*world.game.find("close_parent"));
          break;
      }
      world.game.run_for(2);
      EXPECT_FALSE(gate.parentCode_panel->shown());
      EXPECT_FALSE(gate.Link_Bool);
      std::vector<std::string> expected;
      if (then == Then::Code) expected = {way.opens};
      if (then == Then::WrongDigit) expected = {"vibrate"};
      EXPECT_EQ(world.game.texts("device", start), expected);
    }
  }
}

// A late call left by an earlier code that failed after its third right digit finds a new code
// that is not yet given, and lets no link out.
TEST(WayOut, ALateCallFromAnEarlierCodeLetsNoLinkOut) {
  WayOutWorld world(true, false);
  ParentGate& gate = world.gate();
  Object* link = world.game.find("privacyPanel/window/privacyPolicyLinkOpen");
  world.game.driver.tap(*link);
  const double start = world.game.now();
  // Wrong first, then the second and third right: the third still calls code_right 1 s later,
  // after the gate has closed on the wrong one.
  for (Object* b : gate_buttons())
    if (b->find_child("word")->get<Text>()->text() == parental::digit_word(gate.code4))
      world.game.driver.tap(*b);
  read_and_tap(world.game, gate.C_2);
  read_and_tap(world.game, gate.C_3);
  world.game.run_until([&] { return !gate.parentCode_panel->shown(); }, 1);
  world.game.driver.tap(*link);  // asked again before that late call
  ASSERT_TRUE(gate.Link_Bool);
  world.game.run_for(1.5);
  EXPECT_EQ(world.game.texts("device", start), (std::vector<std::string>{"vibrate"}));
  EXPECT_TRUE(gate.parentCode_panel->shown());
  // This opening's own code still works.
  enter_code(world.game);
  world.game.run_for(1.1);
  EXPECT_EQ(world.game.texts("device", start),
            (std::vector<std::string>{"vibrate", "open https://numbloom.example/privacy"}));
}

// Behind the gate already: the settings panel's links need no second code.
TEST(WayOut, TheSettingsPanelsLinksOpenAtOnce) {
  ParentalWorld world;
  world.open_settings();
  const double start = world.mark();
  world.game.driver.tap(*world.game.find("Setting_Panel/window/privacyPolicyLinkOpen"));
  world.game.driver.tap(*world.game.find("Critterhum_link"));
  EXPECT_FALSE(world.gate().parentCode_panel->shown());
  EXPECT_EQ(world.game.texts("device", start),
            (std::vector<std::string>{"open https://numbloom.example/privacy",
                                      "launch com.critterhum.sounds not-installed",
                                      "open https://play.google.com/store/apps/details"
                                      "?id=com.critterhum.sounds"
                                      "&referrer=utm_source%3Dnumbloomhome"}));
}

}  // namespace
}  // namespace nb::test
