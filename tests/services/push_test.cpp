// Push messages: the payload's popup on the home screen, its buttons, the kinds, the failure
// cases and a message arriving while the game is in front.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/outside_text.h"
#include "services/app_services.h"
#include "services/one_signal.h"
#include "tests/app/game_world.h"
#include "tests/parental/parental_world.h"

namespace nb::test {
namespace {

using app::AppServices;
using services::oneSignal;

// A file that cannot be opened gives an empty string, so a mistyped name shows up as a failed
// expectation later on and not as an error here.
std::string payload_file(const std::string& name) {
  std::ifstream in(std::string(NUMBLOOM_TEST_DATA) + "/push/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct PushWorld {
  // Starts without a scene, so a test can open a message before the home screen exists.
  GameWorld game{{.scene = ""}};
  LocalPush& push() { return game.engine.local_service_layer().local_push(); }
  AppServices& services() { return *AppServices::instance.get(); }
  // The home screen comes up and its popup check runs.
  void go_home() {
    // The wait is needed: the popup is not expected until the scene has run for a while.
    game.engine.load_scene("Home");
    game.run_for(0.8);
  }
  bool shown(const ObjRef& o) { return o->shown(); }
};

TEST(PushPopup, EachKindShowsItsTextAndItsButton) {
  struct Case {
    const char* file;
    const char* text;
    bool open, ok;
  };
  // The third payload still brings up the popup with its text, but neither button.
  for (Case c : {Case{"link.json", "New puzzles are here!", true, false},
                 Case{"message.json", "Happy holidays from Numbloom!", false, true},
                 Case{"capital_link.json", "Look!", false, false}}) {
    // A new world for each payload, so no pending popup or text carries over from the one before.
    PushWorld world;
    world.push().open(payload_file(c.file));
    // The flag is set as soon as the message is opened, before a frame has run, and marks the
    // popup as pending until the home screen comes up.
    EXPECT_TRUE(world.services().notiClick) << c.file;
    world.game.run_for(0.1);
    world.go_home();
    AppServices& s = world.services();
    EXPECT_TRUE(world.shown(s.oneSignal_popup)) << c.file;
    EXPECT_EQ(s.message->text(), c.text) << c.file;
    EXPECT_EQ(s.oneSignal_open->shown_self(), c.open) << c.file;
    EXPECT_EQ(s.oneSignal_ok->shown_self(), c.ok) << c.file;
  }
}

TEST(PushPopup, OpenClosesThePopupAndOpensTheLinkAndOkDoesNotComeBack) {
  PushWorld world;
  world.push().open(payload_file("link.json"));
  world.go_home();
  // Device lines are compared with this count, since other lines may have been written before the
  // tap.
  const std::size_t before = world.game.texts("device").size();
  world.game.driver.tap(*world.game.find("oneSignal_open"));
  // The popup closes and the pending flag clears on the tap itself; opening the link is a separate
  // step that waits for the code.
  EXPECT_FALSE(world.services().oneSignal_popup->shown_self());
  EXPECT_FALSE(world.services().notiClick);
  // The link leaves the game behind the parent gate.
  EXPECT_EQ(world.game.texts("device").size(), before);
  enter_code(world.game);
  // The link goes out some time after the code is entered, so the device line is looked for after
  // this wait.
  world.game.run_for(1.1);
  auto device = world.game.texts("device");
  ASSERT_EQ(device.size(), before + 1);
  EXPECT_EQ(device.back(), "open https://example.org/news");

  world.push().open(payload_file("message.json"));
  world.go_home();
  world.game.driver.tap(*world.game.find("oneSignal_ok"));
  EXPECT_FALSE(world.services().oneSignal_popup->shown_self());
  // The second visit to Home shows that OK has used up the message: the popup must not return.
  world.go_home();
  EXPECT_FALSE(world.services().oneSignal_popup->shown_self());
}

TEST(PushPopup, APayloadThatStopsEarlyKeepsTheLastMessageAndShowsNoButton) {
  PushWorld world;
  // Each payload breaks off at a different depth: no custom field, custom that is not JSON, custom
  // without the inner "a" object, an array at the top, and nothing at all. custom is JSON text
  // inside a JSON string, so it is parsed a second time.
  for (const std::string& bad :
       {std::string(R"({"title": "x"})"), std::string(R"({"custom": "not json"})"),
        std::string(R"({"custom": "{\"b\": 1}"})"), std::string("[1, 2]"), std::string("")}) {
    world.push().open(bad);
    auto* o = oneSignal::ons.get();
    // No good message came earlier in this world, so the last one kept is still empty.
    EXPECT_EQ(o->messageTxt, "") << bad;
    EXPECT_EQ(o->typePopUP, "") << bad;
  }
  // A raw payload was there (even if useless): the popup is pending, empty, without buttons.
  EXPECT_TRUE(world.services().notiClick);
  world.go_home();
  EXPECT_TRUE(world.services().oneSignal_popup->shown());
  EXPECT_FALSE(world.services().oneSignal_open->shown_self());
  EXPECT_FALSE(world.services().oneSignal_ok->shown_self());
  // The log line ends after the colon and space because the message text is empty.
  EXPECT_NE(world.game.first("log", "Notification was clicked with Notification: "), -1);
}

TEST(PushPopup, AMessageInFrontIsStillShownInTheNotificationArea) {
  PushWorld world;
  world.push().arrive(payload_file("message.json"));
  // Arriving is not the same as being opened: no popup becomes pending, the message just goes to
  // the notification area.
  EXPECT_FALSE(world.services().notiClick);
  EXPECT_EQ(world.game.texts("push").back(), "display Numbloom");
  EXPECT_NE(world.game.first("log", R"({"message":"Happy holidays from Numbloom!","title":"Hello",)"
                                    R"("type":"message","url":""})"),
            -1);
  EXPECT_NE(world.game.first("log", "Notification Permission changed to: true"), -1);
  // One client for the whole run, however often the first scene comes back.
  world.game.engine.load_scene(0);
  world.game.run_for(0.1);
  // The exact count matters: a client set up again with the scene would add lines of its own.
  EXPECT_EQ(world.game.texts("push").size(), 3u);  // levels, initialize, the one display
}

// Unwanted characters are removed without a replacement, while tabs and line ends each turn into
// one space. That is why "two\r\nthree" gets two spaces, and why "bad", two invalid bytes and
// "bytes" end up with the two spaces that surrounded the bytes. The right-to-left mark in the last
// case is kept, unlike the overrides and isolates.
TEST(OutsideText, ControlAndDirectionCharactersGoLinesBecomeSpacesAndLengthIsCapped) {
  const struct {
    std::string in, out;
  } cases[] = {
      {std::string("Hi\0 there", 9), "Hi there"},  // a NUL no longer hides the rest
      {"a\x01\x1b[31mb\x7f", "a[31mb"},            // C0, escape, DEL
      {"x\xc2\x85y\xc2\x9bz", "xyz"},              // C1
      {"pay \xe2\x80\xae"
       "3pm.exe",
       "pay 3pm.exe"},  // right-to-left override
      {"\xe2\x81\xa6iso\xe2\x81\xa9 \xe2\x80\xaa"
       "emb",
       "iso emb"},  // isolates, embeddings
      {"one\ttwo\r\nthree", "one two  three"},
      {"bad \xff\xfe bytes \xed\xa0\x80", "bad  bytes "},  // not UTF-8, a lone surrogate
      {"Zo\xc3\xab \xf0\x9f\x8c\xb8 \xe2\x80\x8f", "Zo\xc3\xab \xf0\x9f\x8c\xb8 \xe2\x80\x8f"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_text(c.in), c.out) << c.in;
  // The cap without a second argument is 1024 bytes.
  EXPECT_EQ(clean_text(std::string(5000, 'a')).size(), 1024u);
  // Never inside a character: four bytes each, a cap of ten keeps two.
  EXPECT_EQ(clean_text("\xf0\x9f\x8c\xb8\xf0\x9f\x8c\xb8\xf0\x9f\x8c\xb8", 10),
            "\xf0\x9f\x8c\xb8\xf0\x9f\x8c\xb8");

  const struct {
    const char* url;
    bool kept;
  } links[] = {
      {"https://example.org/news", true}, {"HTTP://example.org", true},
      {"market://details?id=x", false},   {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},      {"http:///etc/passwd", false},
      {"https://a.org/x y", false},       {"https://a.org/\xc3\xab", false},
      {"intent://x#Intent;end", false},   {"", false},
  };
  // A link that passes comes back exactly as written, capitals included; a refused one comes back
  // empty.
  for (const auto& l : links) EXPECT_EQ(checked_link(l.url), l.kept ? l.url : "") << l.url;
  // An overlong link is refused whole and not cut like a text, since a shortened address would
  // point somewhere else.
  EXPECT_EQ(checked_link("https://a.org/" + std::string(3000, 'a')), "");
}

TEST(PushPopup, TheMessagesTextIsCleanedAndARefusedLinkNeverReachesTheDevice) {
  PushWorld world;
  world.push().open(R"({"title": "T\u0000itle", "alert": "x", "custom": "{\"a\": {\"message\": )"
                    R"(\"Hi\\u0000 there\\u202e!\\u0007\", \"type\": \"link\", )"
                    R"(\"url\": \"javascript:alert(1)\"}}"})");
  world.go_home();
  AppServices& s = world.services();
  EXPECT_EQ(s.message->text(), "Hi there!");
  const std::size_t before = world.game.texts("device").size();
  world.game.driver.tap(*world.game.find("oneSignal_open"));
  // The same wait after which an accepted link had reached the device, so a late opening would be
  // noticed.
  world.game.run_for(1.1);
  EXPECT_EQ(world.game.texts("device").size(), before);  // nothing to open, no gate to pass
  // The button still closes the popup although its link was refused.
  EXPECT_FALSE(world.services().oneSignal_popup->shown_self());
  // The title for the notification area is cleaned too: a NUL and a right-to-left override
  // disappear from it.
  EXPECT_EQ(
      notification_from_payload(R"({"title": "T\u0000i\u202etle", "alert": "a\u0085b"})").title,
      "Title");
}

TEST(PushPopup, ABurstOfMessagesShowsOneNotification) {
  PushWorld world;
  const auto displays = [&world] { return world.game.texts("push").size(); };
  const std::size_t before = displays();
  // All fifty arrive without time passing: the first is displayed, the other 49 are held back and
  // share a single log line.
  for (int i = 0; i < 50; ++i) world.push().arrive(payload_file("message.json"));
  EXPECT_EQ(displays(), before + 1);
  const auto logs = world.game.texts("log");
  EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                          [](const std::string& l) {
                            return l.rfind("Push notifications held back", 0) == 0;
                          }),
            1);
  // At 4.9 seconds a message is still held back, and at 5.1 one gets through. The time runs from
  // the last one displayed: had the message held at 4.9 restarted it, the one at 5.1 would be held
  // as well.
  world.game.run_for(4.9);
  world.push().arrive(payload_file("message.json"));
  EXPECT_EQ(displays(), before + 1);
  world.game.run_for(0.2);
  world.push().arrive(payload_file("message.json"));
  EXPECT_EQ(displays(), before + 2);
}

}  // namespace
}  // namespace nb::test
