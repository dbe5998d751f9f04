// Scene changes, held background loads and persistent objects with the keep-the-first rule.
#include <gtest/gtest.h>

#include "tests/platform/harness.h"

namespace nb::test {
namespace {

// The keep-the-first rule in both forms: remove the whole new copy, or only its component.
class Keeper : public ComponentOf<Keeper> {
 public:
  // Shared by all worlds in the process, so the fixture clears it before and after each test;
  // otherwise a new world would take its first Keeper for a second copy.
  static Keeper* instance;
  bool component_only = false;
  void on_create() override {
    // Comes before the check, so a second copy is made persistent as well. With component_only its
    // object therefore outlives later scene changes, though it has lost its Keeper.
    engine().keep_across_scenes(object());
    if (!instance) {
      instance = this;
    } else if (component_only) {
      object().remove_component(*this);
    } else {
      object().remove();
    }
  }
};
Keeper* Keeper::instance = nullptr;

struct Scenes : ::testing::Test {
  void SetUp() override { Keeper::instance = nullptr; }
  void TearDown() override { Keeper::instance = nullptr; }
};

SceneBuilder with_keeper(bool component_only) {
  return [component_only](Engine&, Object& root) {
    World::canvas(root);
    // The flag is set after add() returns, so the rule relies on on_create() running later than
    // that. Read too early it would still be false, and a second copy would lose its whole object.
    root.add_child("Keeper").add<Keeper>().component_only = component_only;
  };
}

// Looks in both roots, as a kept object sits under the persistent one, but only at their direct
// children.
std::size_t count_named(Engine& engine, const std::string& name) {
  std::size_t n = 0;
  for (auto& c : engine.persistent_root().children()) n += c->name() == name;
  for (auto& c : engine.scene_root().children()) n += c->name() == name;
  return n;
}

TEST_F(Scenes, LoadingAScenesPersistentObjectTwiceLeavesOneCopy) {
  World world(
      {{"A", with_keeper(false)}, {"B", [](Engine&, Object& root) { World::canvas(root); }}});
  // The world starts in the first scene of its list, so A's Keeper has already registered itself
  // here.
  Keeper* first = Keeper::instance;
  world.engine.load_scene("B");
  world.driver.step();
  world.engine.load_scene("A");
  world.driver.run_for(0.1);
  EXPECT_EQ(count_named(world.engine, "Keeper"), 1u);
  EXPECT_EQ(Keeper::instance, first);
  EXPECT_EQ(world.engine.scene_name(), "A");
}

TEST_F(Scenes, TheComponentOnlyRuleKeepsTheSecondObjectAcrossScenes) {
  World world(
      {{"A", with_keeper(true)}, {"B", [](Engine&, Object& root) { World::canvas(root); }}});
  world.engine.load_scene("A");
  world.driver.step();
  world.driver.step();
  EXPECT_EQ(count_named(world.engine, "Keeper"), 2u);
  std::size_t keepers = 0;
  // Counts components rather than objects: two objects are named Keeper, but one of them has had
  // its component removed.
  for (auto& c : world.engine.persistent_root().children()) keepers += c->get<Keeper>() != nullptr;
  EXPECT_EQ(keepers, 1u);
  world.engine.load_scene("B");
  world.driver.step();
  EXPECT_EQ(count_named(world.engine, "Keeper"), 2u);  // both objects survive the change
}

TEST_F(Scenes, AHeldBackgroundLoadWaitsForPermissionThenReplacesTheScene) {
  World world({{"A", [](Engine&, Object& root) { World::canvas(root); }},
               {"B", [](Engine&, Object& root) { World::canvas(root).add_child("OnlyInB"); }}});
  auto load = world.engine.load_scene_async("B");
  world.driver.run_for(1);
  EXPECT_TRUE(load->loaded());
  EXPECT_FALSE(load->done());
  EXPECT_EQ(world.engine.scene_name(), "A");
  // Loading finished during the second above; the missing permission alone held the change back.
  // Granting it takes effect in the next step.
  load->allow_activation();
  EXPECT_EQ(world.engine.scene_name(), "A");  // never inside the caller
  world.driver.step();
  EXPECT_TRUE(load->done());
  EXPECT_EQ(world.engine.scene_name(), "B");
  EXPECT_NE(world.engine.find("OnlyInB"), nullptr);
  EXPECT_EQ(world.trace("scene").back(), "1 B");
}

TEST_F(Scenes, AnAllowedLoadStillWaitsUntilLoaded) {
  World world({{"A", [](Engine&, Object& root) { World::canvas(root); }},
               {"B", [](Engine&, Object& root) { World::canvas(root); }}});
  // Scenes can also be named by their place in the list, counted from 0, so 1 is B.
  auto load = world.engine.load_scene_async(1);
  load->allow_activation();
  EXPECT_FALSE(load->loaded());
  world.driver.step();
  EXPECT_EQ(world.engine.scene_name(), "A");
  world.driver.step();
  world.driver.step();
  EXPECT_EQ(world.engine.scene_name(), "B");
}

TEST_F(Scenes, ASceneChangeEndsTheOldScenesCallsAndSequences) {
  // Declared before the world so that it is destroyed after it, since the probe holds a pointer to
  // it.
  std::vector<std::string> journal;
  World world({{"A",
                [&journal](Engine&, Object& root) {
                  auto& p = World::canvas(root).add_child("p").add<Probe>();
                  p.journal = &journal;
                }},
               {"B", [](Engine&, Object& root) { World::canvas(root); }}});
  auto* probe = world.engine.find("p")->get<Probe>();
  probe->invoke("ping", 0.5);
  bool resumed = false;
  // The lambda must stay alive as long as its sequence may run, because a coroutine reaches
  // captures through the lambda object; hence a named variable, not a temporary.
  auto seq = [&]() -> Sequence {
    co_await wait(0.5);
    resumed = true;
  };
  probe->start_sequence(seq());
  world.engine.load_scene("B");
  // Runs well past 0.5 s, when both the call and the wait would have come due. The probe pointer
  // must not be used after this, as its scene is gone.
  world.driver.run_for(1);
  EXPECT_FALSE(resumed);
  EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                          [](auto& j) { return j.find("ping") != std::string::npos; }),
            0);
  EXPECT_EQ(journal.back().substr(0, 13), "probe:remove@");
}

}  // namespace
}  // namespace nb::test
