// The remote configuration on the home screen and the more-apps catalogue it fills: the fetch
// and its log lines, the list and the promotion strip, republishing, and the failure cases.
#include <gtest/gtest.h>

#include "parental/parent_gate.h"
#include "services/firebase_setup.h"
#include "services/json_controller.h"
#include "tests/parental/parental_world.h"
#include "tests/services/catalogue_world.h"

namespace nb::test {
namespace {

using services::JSon_Controller;

TEST(RemoteConfig, FetchesThreeSecondsInAndPublishesTheCatalogue) {
  CatalogueWorld world(catalogue(kThreeApps, R"({"ads": "1"})"));
  world.game.run_for(3.2);
  EXPECT_EQ(world.config.fetches, 1);
  auto log = world.game.texts("log", world.start);
  // The comparison below copies the first eight lines, so the log must be known to be long enough
  // before the iterators are formed.
  ASSERT_GE(log.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 8),
            (std::vector<std::string>{
                "RemoteConfig configured and ready!", "Default cache expiration: 43200 s",
                "Fetching data...", "Fetch completed successfully!",
                "Remote data loaded and ready (last fetch time "
                "2026-12-23T10:00:00Z).",
                "Current Data:", std::string("and_otherapps_1: ") + kThreeApps, "more_data====1"}));
  // Measured from the world's start, the fetch waits 3 s; the run of 3.2 s above leaves just
  // enough for it to complete and publish.
  EXPECT_NEAR(world.game.first("log", "Fetching data...") - world.start, 3.0, 0.05);
  JSon_Controller& json = world.json();
  EXPECT_EQ(json.TotalApp, 3);
  EXPECT_EQ(world.entries(), 3u);
  // Two containers differ only in case: `icons` holds the entries of the list, each with picture,
  // name and install button as children 0, 1 and 2, while `ICON` holds the pictures of the
  // promotion strip.
  EXPECT_EQ(json.ICON.size(), 3u);
  EXPECT_TRUE(json.Icon_parentobj->shown());
  // A picture arrived: icon, name and links; a failed one leaves its entry as the template was.
  EXPECT_EQ(json.icons[0]->child(0)->child(0)->get<Image>()->sprite, "bell");
  EXPECT_EQ(json.icons[0]->child(1)->get<Text>()->text(), "Chimebox");
  EXPECT_EQ(json.ICON[0]->child(0)->get<Image>()->sprite, "bell");
  // The second app's picture fails to download, so its entry keeps the template's "apps" sprite
  // and an empty name.
  EXPECT_EQ(json.icons[1]->child(0)->child(0)->get<Image>()->sprite, "apps");
  EXPECT_EQ(json.icons[1]->child(1)->get<Text>()->text(), "");
  EXPECT_NE(world.game.first("log",
                             "Icon download failed (https://example.org/broken.png): the server "
                             "answered 404"),
            -1);
  // The install buttons: only the entry whose picture arrived has a link, which leaves the game
  // behind the parent gate.
  auto& gate = *parental::ParentGate::instance_ParentGate.get();
  for (int i : {0, 1}) {
    const std::size_t before = world.game.texts("device").size();
    // The handlers are called directly, so the list need not be open on the screen for its buttons
    // to be tried.
    for (auto& handler :
         json.icons[static_cast<std::size_t>(i)]->child(2)->get<Button>()->on_click_handlers)
      handler();
    EXPECT_EQ(gate.parentCode_panel->shown(), i == 0);
    // Nothing may reach the device before the code is entered, whether the gate has opened or not.
    EXPECT_EQ(world.game.texts("device").size(), before);
    if (gate.parentCode_panel->shown()) {
      enter_code(world.game);
      world.game.run_for(1.1);
    }
    // Entry 0 opens its link once the code is accepted; entry 1 has no link, so neither the gate
    // nor the device sees anything.
    EXPECT_EQ(world.game.texts("device").size() - before, i == 0 ? 1u : 0u);
  }
  EXPECT_EQ(world.game.texts("device").back(), "open https://example.org/chimebox");
}

TEST(RemoteConfig, ThreeIconsTakeTurnsAndTheCycleRestartsAfter15AndAHalfSeconds) {
  CatalogueWorld world(catalogue(kThreeApps, R"({"ads": "1"})"));
  world.game.run_until([&] { return world.json().ICON.size() == 3; }, 5);
  const double built = world.game.now();
  auto scale = [&](int i) { return world.json().ICON[static_cast<std::size_t>(i)]->scale().x; };
  // Runs up to a moment counted from when the strip was built, so frame rounding does not pile up
  // from step to step. Times must be given in rising order.
  auto at = [&](double t) { world.game.run_for(built + t - world.game.now()); };
  at(1.0);  // 0.5 s wait, then 0.5 s of growing
  EXPECT_NEAR(scale(0), 1, 0.05);
  EXPECT_NEAR(scale(1), 0, 1e-6);
  at(5.4);
  EXPECT_NEAR(scale(0), 0, 0.05);
  // Each icon has a 5 s turn after the first half second: they are full at 1, 6 and 11 s, and the
  // round ends at 0.5 + 3 * 5 = 15.5 s. The next one waits until 16 s and its first icon is full
  // at 16.5.
  at(6.0);
  EXPECT_NEAR(scale(1), 1, 0.05);
  at(11.0);
  EXPECT_NEAR(scale(2), 1, 0.05);
  EXPECT_NEAR(scale(0), 0, 1e-6);
  at(15.9);
  EXPECT_NEAR(scale(0), 0, 0.05);  // the next round waits its half second first
  at(16.5);
  EXPECT_NEAR(scale(0), 1, 0.05);
}

TEST(RemoteConfig, ARepublishedCatalogueAddsNothingAndAnEarlyMoreAppsTapFetchesAgain) {
  CatalogueWorld world(catalogue(kThreeApps, R"({"ads": "0"})"));
  // The grown-up opens more apps before the first fetch: the list is empty, so it fetches too.
  world.game.driver.tap(*world.game.find("moreapp_btn"));
  EXPECT_EQ(world.config.fetches, 1);
  world.game.run_for(3.5);
  // The early tap does not cancel the scheduled fetch, so both publish the same catalogue, and the
  // list must still end up with three entries, not six.
  EXPECT_EQ(world.config.fetches, 2);
  EXPECT_EQ(world.game.times("log", "Current Data:").size(), 2u);
  EXPECT_EQ(world.entries(), 3u);
  // "ads" = "0": the list is built, the strip stays hidden.
  EXPECT_FALSE(world.json().Icon_parentobj->shown_self());
  // Publishes a third time by hand, without a fetch, to show that neither the list nor the strip
  // grows.
  world.game.engine.find("FireBaseSetup")->get<services::FireBaseSetup>()->GETDATA();
  world.game.run_for(0.5);
  EXPECT_EQ(world.entries(), 3u);
  EXPECT_EQ(world.json().ICON.size(), 3u);
}

TEST(RemoteConfig, ThrottledFailedAndPendingFetchesOnlyLog) {
  struct Case {
    TaskState task;
    LastFetchStatus status;
    FetchFailureReason reason;
    std::vector<std::string> lines;
  };
  for (const Case& c :
       {Case{TaskState::Faulted,
             LastFetchStatus::Failure,
             FetchFailureReason::Throttled,
             {"Fetch encountered an error.", "Fetch throttled until 2026-12-23T11:00:00Z"}},
        Case{TaskState::Faulted,
             LastFetchStatus::Failure,
             FetchFailureReason::Error,
             {"Fetch encountered an error.", "Fetch failed for unknown reason"}},
        Case{TaskState::Canceled,
             LastFetchStatus::Pending,
             FetchFailureReason::None,
             {"Fetch canceled.", "Latest Fetch call still pending."}}}) {
    CatalogueWorld world(catalogue(kThreeApps, R"({"ads": "1"})"));
    // The outcome is set before the fetch, which comes 3 s in. The task state decides the first of
    // the two expected lines, the fetch status and failure reason the second.
    world.config.next.task = c.task;
    world.config.next.info = {c.status, c.reason, "", "2026-12-23T11:00:00Z"};
    world.game.run_for(3.5);
    auto log = world.game.texts("log", world.start);
    // Only the last two lines matter here; the start-up lines come before them.
    std::vector<std::string> tail(log.end() - 2, log.end());
    EXPECT_EQ(tail, c.lines);
    EXPECT_EQ(world.entries(), 0u);
  }
}

TEST(RemoteConfig, NoCatalogueBuildsNothingAndAnUnavailableServiceNeverFetches) {
  // Three ways to have no catalogue: no text, text that is not JSON, and JSON whose list has the
  // wrong type.
  for (const char* apps : {"", "not json", R"({"otherapps": 3})"}) {
    CatalogueWorld world(catalogue(apps, R"({"ads": "1"})"));
    world.game.run_for(3.5);
    EXPECT_EQ(world.entries(), 0u) << apps;
    // An empty text starts nothing; a broken one still applies the switch, to an empty strip.
    EXPECT_EQ(world.json().Icon_parentobj->shown_self(), *apps != '\0') << apps;
  }
  CatalogueWorld absent({});
  absent.game.run_for(3.5);
  EXPECT_EQ(absent.game.first("log", "more_data===="), -1);

  CatalogueWorld off(catalogue(kThreeApps, R"({"ads": "1"})"), false);
  // Runs well past the 3 s mark, so a fetch that was only delayed would be noticed.
  off.game.run_for(5);
  EXPECT_EQ(off.config.fetches, 0);
  EXPECT_NE(off.game.first("log",
                           "Could not resolve all remote configuration dependencies: "
                           "UnavailableMissing"),
            -1);
}

TEST(CatalogueParsing, MembersByExactNameMissingStringsEmptyAndBadTextsNothing) {
  // "App_Name" differs in case and is ignored, and `app_name` is a number, so the name comes out
  // empty. The unknown member "more" does no harm.
  auto apps = services::parse_catalogue(
      R"({"otherapps": [{"App_Name": "x", "app_name": 7, "app_short_url": "https://a.org/u"}],)"
      R"( "more": 1})");
  ASSERT_TRUE(apps);
  ASSERT_EQ(apps->otherapps.size(), 1u);
  EXPECT_EQ(apps->otherapps[0].app_name, "");
  EXPECT_EQ(apps->otherapps[0].app_short_url, "https://a.org/u");
  EXPECT_EQ(apps->otherapps[0].app_icon_url, "");
  // An object without a list is a valid, empty catalogue, unlike the texts below, which are
  // refused as a whole even if just one element has the wrong type.
  EXPECT_TRUE(services::parse_catalogue("{}")->otherapps.empty());
  for (const char* bad : {"", "[]", "{", R"({"otherapps": [1]})", R"({"otherapps": {}})"})
    EXPECT_FALSE(services::parse_catalogue(bad)) << bad;
  // Leading blanks are legal JSON and "{}" is accepted above, so only the length can be the reason
  // for refusing this text.
  EXPECT_FALSE(services::parse_catalogue(std::string(70000, ' ') + "{}"));
  EXPECT_EQ(services::parse_switch(R"({"ads": "1"})")->ads, "1");
  EXPECT_EQ(services::parse_switch(R"({"ads": 1})")->ads, "");

  struct Case {
    const char* text;
    std::optional<long> value;
  };
  // The whole text must be a number: a sign is allowed, but a blank, a fraction or a trailing
  // letter gives no value. So does a number too large for a long, which is not clamped.
  for (Case c : {Case{"1", 1}, Case{"0", 0}, Case{"+1", 1}, Case{"-3", -3}, Case{"", {}},
                 Case{"1.0", {}}, Case{" 1", {}}, Case{"1x", {}}, Case{"99999999999999999999", {}}})
    EXPECT_EQ(services::parse_decimal(c.text), c.value) << c.text;
}

TEST(CatalogueParsing, NamesAreCleanedAndOnlyWebLinksAreKept) {
  // The raw strings need the delimiter j because the script link contains a closing bracket
  // followed by a quote, which would end a plain one.
  const auto apps = services::parse_catalogue(
      R"j({"otherapps": [)j"
      R"j({"app_name": "Chime\u0000box\u202e\u0007", "app_short_url": "javascript:alert(1)",)j"
      R"j( "app_icon_url": "file:///etc/passwd"},)j"
      R"j({"app_name": "Hum\u0085\r\nmer", "app_short_url": "HTTPS://a.org/x",)j"
      R"j( "app_icon_url": "https://a.org/i.png"}]})j");
  ASSERT_TRUE(apps);
  ASSERT_EQ(apps->otherapps.size(), 2u);
  // The null, the right-to-left override and the bell character vanish, and the two halves of the
  // name join up.
  EXPECT_EQ(apps->otherapps[0].app_name, "Chimebox");
  // A link with another scheme is emptied, but its entry stays in the list with its cleaned name.
  EXPECT_EQ(apps->otherapps[0].app_short_url, "");
  EXPECT_EQ(apps->otherapps[0].app_icon_url, "");
  // The three control characters after "Hum" come out as two spaces, so a name cannot break onto a
  // second line.
  EXPECT_EQ(apps->otherapps[1].app_name, "Hum  mer");
  // The scheme is recognised in capitals too, and the link is kept as it was written.
  EXPECT_EQ(apps->otherapps[1].app_short_url, "HTTPS://a.org/x");
  EXPECT_EQ(apps->otherapps[1].app_icon_url, "https://a.org/i.png");
}

}  // namespace
}  // namespace nb::test
