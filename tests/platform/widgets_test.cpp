// Scroll view, scrollbar and buttons driven by a finger, and the random source.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <sstream>

#include "tests/platform/harness.h"

namespace nb::test {
namespace {

struct Widgets : ::testing::Test {
  World world;

  // A full-screen viewport on content three screens wide.
  ScrollView& scroll_view() {
    Object& viewport = world.canvas().add_child("scrollRect");
    viewport.set_stretch(true);
    viewport.set_size({0, 0});
    viewport.add<Image>();
    Object& content = viewport.add_child("content");
    content.set_size({1920 * 3, 1080});
    auto& view = viewport.add<ScrollView>();
    view.content = &content;
    return view;
  }
  // A 400-unit track with a 100-unit handle.
  Scrollbar& slider() {
    Object& slider = world.canvas().add_child("Back_Btn");
    slider.set_size({400, 100});
    slider.add<Image>();
    Object& handle = slider.add_child("handle");
    handle.set_size({100, 100});
    handle.add<Image>();
    auto& bar = slider.add<Scrollbar>();
    bar.handle = &handle;
    return bar;
  }
};

TEST_F(Widgets, ScrollViewRunsFromZeroToOneAndReportsChanges) {
  auto& view = scroll_view();
  Object& content = *view.content;
  std::vector<float> seen;
  view.on_change.push_back([&](float p) { seen.push_back(p); });
  view.set_position(0);
  EXPECT_FLOAT_EQ(view.position(), 0);
  EXPECT_FLOAT_EQ(content.world_rect().x, 0);  // the left end at the left edge

  world.driver.scroll(view, 1);
  EXPECT_NEAR(view.position(), 1, 1e-4);
  EXPECT_NEAR(content.world_rect().x + content.world_rect().w, 1920, 0.5);
  world.driver.run_for(1);  // no fling after a finger that rested
  EXPECT_NEAR(view.position(), 1, 1e-4);
  world.driver.scroll(view, 0.25f);
  EXPECT_NEAR(view.position(), 0.25f, 1e-3);
  ASSERT_FALSE(seen.empty());
  EXPECT_NEAR(seen.back(), 0.25f, 1e-3);

  // A flick keeps gliding after the finger lifts, and stops at the end.
  world.driver.pointer_down({1500, 540});
  world.driver.step();
  for (int i = 1; i <= 4; ++i) {
    world.driver.pointer_move({1500.f - 120.f * i, 540});
    world.driver.step();
  }
  world.driver.pointer_up();
  world.driver.step();
  const float at_release = view.position();
  world.driver.run_for(2);
  EXPECT_GT(view.position(), at_release);
  EXPECT_LE(view.position(), 1);
}

TEST_F(Widgets, ScrollbarFollowsTheHandleAndValueChangesFireOnce) {
  auto& bar = slider();
  Object& handle = *bar.handle;
  std::vector<float> values;
  bar.on_value_changed.push_back([&](float v) { values.push_back(v); });
  world.driver.step();
  EXPECT_NEAR(handle.world_position().x, 960 - 150, 1e-3);

  world.driver.slide(bar, 0.94f);
  EXPECT_NEAR(bar.value(), 0.94f, 1e-4);
  EXPECT_NEAR(values.back(), 0.94f, 1e-4);
  bar.set_value(0.94f);  // no change, no event
  const auto count = values.size();
  bar.set_value(0.94f);
  EXPECT_EQ(values.size(), count);
  bar.set_value(0);
  world.driver.step();
  EXPECT_NEAR(handle.world_position().x, 960 - 150, 1e-3);

  bar.interactable = false;
  world.driver.slide(bar, 1);
  EXPECT_EQ(bar.value(), 0);
  bar.interactable = true;

  // A finger that goes down on the track beside the handle slides nothing.
  world.driver.drag_path({1100, 540}, {1160, 540}, 6);
  EXPECT_EQ(bar.value(), 0);

  std::istringstream script("slide Back_Btn 1\n");
  std::ostringstream out, err;
  EXPECT_EQ(world.driver.run_script(script, out, err), 0) << err.str();
  EXPECT_FLOAT_EQ(bar.value(), 1);
}

TEST_F(Widgets, ButtonsClickOnlyWhileInteractableAndKeepNoHandlersInCopies) {
  Object& b = world.canvas().add_child("b");
  b.add<Image>();
  auto& button = b.add<Button>();
  int clicks = 0;
  button.add_listener([&] { ++clicks; });
  world.driver.tap(b);
  button.interactable = false;
  world.driver.tap(b);
  EXPECT_EQ(clicks, 1);
  Object& copy = world.engine.instantiate(b, {100, 100}, world.canvas());
  EXPECT_TRUE(copy.get<Button>()->on_click_handlers.empty());
}

TEST(RandomSource, IsReproducibleFromItsSeedAndCoversItsRange) {
  Random a(42), b(42), c(43);
  std::vector<int> xs, ys, zs;
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    xs.push_back(a.range(1, 10));
    ys.push_back(b.range(1, 10));
    zs.push_back(c.range(1, 10));
    seen.insert(xs.back());
  }
  EXPECT_EQ(xs, ys);
  EXPECT_NE(xs, zs);
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(a.range(5, 5), 5);  // an empty range gives its start
  for (int i = 0; i < 100; ++i) {
    const float v = a.value();
    EXPECT_GE(v, 0.f);
    EXPECT_LT(v, 1.f);
  }
}

// However far a finger or the code pushes them, the scroll view and the slider stay on their
// range and keep answering to the next finger.
TEST_F(Widgets, ScrollAndSliderStayOnTheirRangeWhateverTheyAreGiven) {
  auto& view = scroll_view();
  Object& viewport = view.object();
  Object& content = *view.content;
  view.set_position(0.5f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();

  const struct {
    float dx;
    float expected;
  } flings[] = {{-3e38f, 1}, {3e38f, 0}, {-inf, 1}, {inf, 0}, {nan, 0}};
  for (const auto& f : flings) {
    const Vec2 from = viewport.world_position();
    world.driver.drag(viewport, from + Vec2{f.dx, 0});
    world.driver.run_for(1);
    EXPECT_FLOAT_EQ(view.position(), f.expected) << f.dx;
    EXPECT_TRUE(std::isfinite(content.local_position().x)) << f.dx;
  }
  view.set_position(nan);
  view.set_position(inf);
  EXPECT_FLOAT_EQ(view.position(), 1);  // nan changes nothing, infinity is the right end
  world.driver.scroll(view, 0.25f);
  EXPECT_NEAR(view.position(), 0.25f, 1e-3);

  auto& bar = slider();
  Object& handle = *bar.handle;
  world.driver.step();
  world.driver.slide(bar, 0.5f);
  bar.set_value(nan);
  EXPECT_FLOAT_EQ(bar.value(), 0.5f);
  world.driver.drag_path(handle.world_position(), {-3e38f, handle.world_position().y}, 4);
  EXPECT_FLOAT_EQ(bar.value(), 0);
  world.driver.slide(bar, 0.75f);
  EXPECT_NEAR(bar.value(), 0.75f, 1e-4);
  EXPECT_TRUE(std::isfinite(handle.world_position().x));
}

}  // namespace
}  // namespace nb::test
