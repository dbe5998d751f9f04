// The services object: one for the whole process, the connectivity flag every 5 s, analytics on.
#include <gtest/gtest.h>

#include "services/app_services.h"
#include "tests/app/game_world.h"

namespace nb::test {
namespace {

using app::AppServices;

// The headless device, counting how often reachability is asked for.
class CountingDevice : public HeadlessDevice {
 public:
  using HeadlessDevice::HeadlessDevice;
  // Counts the question and passes on the real answer, so the device behaves as it would without
  // the counter.
  bool internet_reachable() const override {
    ++checks;
    return HeadlessDevice::internet_reachable();
  }
  // Mutable because the overridden query is const.
  mutable int checks = 0;
};

TEST(AppServices, OfflineAtStartTheFlagTurnsTrueWithinOneCheckOfComingOnline) {
  GameWorld game({.scene = ""});
  CountingDevice device(game.engine.trace());
  device.set_online(false);
  game.engine.set_device(&device);
  // Just past one check interval, so the flag reflects an actual check and not merely its initial
  // value.
  game.run_for(5.1);
  ASSERT_NE(AppServices::instance.get(), nullptr);
  EXPECT_FALSE(AppServices::instance->Internet);
  device.set_online(true);
  const double online = game.now();
  ASSERT_TRUE(game.run_until([] { return AppServices::instance->Internet; }, 5.05));
  EXPECT_LE(game.now() - online, 5.0 + 1e-6);
  device.set_online(false);
  const double offline = game.now();
  ASSERT_TRUE(game.run_until([] { return !AppServices::instance->Internet; }, 5.05));
  EXPECT_LE(game.now() - offline, 5.0 + 1e-6);
  // `device` is declared after `game` and so is destroyed first; the engine must let go of it
  // before that happens.
  game.engine.set_device(nullptr);
}

TEST(AppServices, LoadingTheFirstSceneAgainKeepsOneObjectAndOneCheckLoop) {
  GameWorld game({.scene = ""});
  CountingDevice device(game.engine.trace());
  game.engine.set_device(&device);
  AppServices* first = AppServices::instance.get();
  game.run_for(20);
  const int alone = device.checks;
  // One check every 5 s makes 4 in 20 s. A second loop left behind by the reloads would bring the
  // later count to 8.
  EXPECT_EQ(alone, 4);
  game.engine.load_scene(0);
  game.run_for(0.1);
  game.engine.load_scene(0);
  game.run_for(0.1);
  device.checks = 0;
  game.run_for(20);
  EXPECT_EQ(device.checks, 4);
  EXPECT_EQ(AppServices::instance.get(), first);
  int copies = 0;
  for (auto& c : game.engine.persistent_root().children()) copies += c->name() == "AppServices";
  EXPECT_EQ(copies, 1);
  // Analytics was switched on once, by the first copy, after the dependency check answered.
  EXPECT_EQ(
      game.times("log", "Analytics collection enabled (dependencies: UnavailableMissing)").size(),
      1u);
  EXPECT_TRUE(game.engine.service_layer().analytics().collection_enabled());
  game.engine.set_device(nullptr);
}

TEST(AppServices, AFailedDependencyCheckStillSwitchesAnalyticsOn) {
  Engine engine;
  // The answer has to be in place before the first scene loads, because start-up asks for it. That
  // is why this test builds a bare engine instead of a `GameWorld`.
  engine.local_service_layer().set_answer(DependencyStatus::UnavailablePermission);
  app::register_scenes(engine);
  HeadlessDriver driver(engine);
  engine.load_scene(0);
  driver.step();
  driver.step();
  const auto& log = engine.trace().log_lines();
  // The line names the status it was given, which shows that the failed answer did arrive and
  // collection was enabled all the same.
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Analytics collection enabled (dependencies: UnavailablePermission)"),
            log.end());
  EXPECT_TRUE(engine.service_layer().analytics().collection_enabled());
}

}  // namespace
}  // namespace nb::test
