// Objects, components, copies of templates, removal and the tree.
#include <gtest/gtest.h>

#include "tests/platform/harness.h"

namespace nb::test {
namespace {

// Carries one value for copies to take over and one flag that tells whether on_create() has run on
// this instance.
class Valued : public ComponentOf<Valued> {
 public:
  int size = 0;
  bool created = false;
  void on_create() override { created = true; }
};

TEST(Objects, RemovalTakesEffectAtTheEndOfTheFrameWithTheWholeSubtree) {
  World world;
  Object& parent = world.canvas().add_child("parent");
  Object& child = parent.add_child("child");
  ObjRef child_ref = &child;
  std::vector<std::string> journal;
  // The probe sits two levels below the parent, so its removal entry shows that the whole subtree
  // goes, not just the direct children.
  auto& p = child.add_child("grandchild").add<Probe>();
  p.journal = &journal;

  parent.remove_children();
  // Still in the tree for the rest of the frame, but handles already treat it as gone.
  EXPECT_EQ(parent.child_count(), 1u);
  EXPECT_FALSE(child_ref);
  EXPECT_EQ(world.engine.find("child"), nullptr);
  world.driver.step();
  EXPECT_EQ(parent.child_count(), 0u);
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.back().substr(0, 13), "probe:remove@");
}

TEST(Objects, CopiesTakeTheTemplatesCurrentValuesAndLaterChangesDoNotReachThem) {
  World world;
  Object& templates = world.canvas().add_child("templates");
  templates.set_shown(false);
  Object& tmpl = templates.add_child("piece");
  tmpl.add_child("label").add<Text>("7");
  tmpl.add<Valued>().size = 3;
  Object& container = world.canvas().add_child("container");

  // Each round of changes is followed by a copy, so the order matters: the first copy must hold
  // 0.5, 4 and "7", the second 0.3 and 5.
  tmpl.set_scale(0.5f);
  tmpl.get<Valued>()->size = 4;
  Object& first = world.engine.instantiate(tmpl, {100, 200}, container);
  tmpl.set_scale(0.3f);
  tmpl.get<Valued>()->size = 5;
  tmpl.find_child("label")->get<Text>()->set_text("8");
  Object& second = world.engine.instantiate(tmpl, {300, 200}, container);

  EXPECT_EQ(first.name(), "piece");
  EXPECT_EQ(first.scale(), (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(first.get<Valued>()->size, 4);
  EXPECT_EQ(first.find_child("label")->get<Text>()->text(), "7");
  EXPECT_EQ(second.scale(), (Vec2{0.3f, 0.3f}));
  EXPECT_EQ(second.get<Valued>()->size, 5);
  // The canvas centre is (960, 540) in world units, so getting (100, 200) back shows that
  // instantiate() takes a world position, not an offset from the container.
  EXPECT_EQ(first.world_position(), (Vec2{100, 200}));
  EXPECT_EQ(first.parent(), &container);
  // Copies in a shown container come alive; the hidden template does not.
  EXPECT_TRUE(first.get<Valued>()->created);
  EXPECT_FALSE(tmpl.get<Valued>()->created);
}

TEST(Objects, SiblingOrderAndPaths) {
  World world;
  Object& row = world.canvas().add_child("McqParent");
  for (const char* n : {"a", "b", "c"}) row.add_child(n);
  row.child(0)->move_to_last();
  EXPECT_EQ(row.child(0)->name(), "b");
  EXPECT_EQ(row.child(2)->name(), "a");
  row.child(2)->set_sibling_index(99);  // past the end places last
  EXPECT_EQ(row.child(2)->name(), "a");
  row.child(2)->set_sibling_index(0);
  EXPECT_EQ(row.child(0)->name(), "a");

  // The last part of a path may be a child's index: the order is a, b, c again, so 1 is b. With
  // three children, 7 matches nothing and gives null.
  EXPECT_EQ(world.engine.find("McqParent/1"), row.child(1));
  EXPECT_EQ(world.engine.find("McqParent/c"), row.find_child("c"));
  EXPECT_EQ(world.engine.find("McqParent/7"), nullptr);
  row.find_child("c")->set_shown(false);
  EXPECT_EQ(world.engine.find("c"), nullptr);  // scripts only find shown objects
}

TEST(Objects, PositionsAnchorsAndScales) {
  World world;  // 1920x1080 screen, reference canvas: one canvas unit is one pixel
  Object& panel = world.canvas().add_child("panel");
  panel.set_size({400, 200});
  panel.set_local_position({100, 0});
  Object& corner = panel.add_child("corner");
  corner.set_anchor({1, 0});
  corner.set_anchored_position({-10, 10});
  // Anchor (1, 0) is the panel's top right corner, (200, -100) from its centre at 400x200; adding
  // (-10, 10) gives (190, -90).
  EXPECT_EQ(corner.local_position(), (Vec2{190, -90}));
  EXPECT_EQ(corner.world_position(), (Vec2{960 + 290, 540 - 90}));
  // Anchored children keep their place when the parent grows.
  panel.set_size({600, 200});
  EXPECT_EQ(corner.world_position(), (Vec2{960 + 390, 540 - 90}));
  panel.set_scale(2);
  // The scale doubles the offset inside the panel, 290 to 580 and -90 to -180, but not the panel's
  // own 100.
  EXPECT_EQ(corner.world_position(), (Vec2{960 + 100 + 580, 540 - 180}));
  corner.set_world_position({960, 540});
  // The panel's centre is at x = 1060, so the target lies 100 to its left; divided by the scale of
  // 2 that is -50.
  EXPECT_EQ(corner.local_position(), (Vec2{-50, 0}));
}

TEST(Objects, HiddenObjectsAndSwitchedOffComponentsGetNoUpdates) {
  World world;
  struct Counter : ComponentOf<Counter> {
    int updates = 0;
    void on_update(double) override { ++updates; }
  };
  Object& box = world.canvas().add_child("box");
  auto& shown = box.add_child("shown").add<Counter>();
  auto& off = box.add_child("off").add<Counter>();
  off.set_enabled(false);
  world.driver.run_for(0.1);
  // 0.1 s is six frames of 1/60 s.
  EXPECT_EQ(shown.updates, 6);
  EXPECT_EQ(off.updates, 0);
  // Hiding the parent must stop updates in the objects below it too.
  box.set_shown(false);
  world.driver.run_for(0.1);
  EXPECT_EQ(shown.updates, 6);
  box.set_shown(true);
  off.set_enabled(true);
  world.driver.run_for(0.1);
  EXPECT_EQ(shown.updates, 12);
  // Missed frames are not made up for: only the last six count.
  EXPECT_EQ(off.updates, 6);
}

}  // namespace
}  // namespace nb::test
