// Pointer events on objects: who receives them, and in what order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/platform/harness.h"

namespace nb::test {
namespace {

// Logs every event it receives as "<object>.<event>".
class Recorder : public ComponentOf<Recorder>,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler,
                 public DropHandler,
                 public ClickHandler,
                 public TapHandler {
 public:
  std::vector<std::string>* log = nullptr;
  void note(const std::string& e) { log->push_back(object().name() + "." + e); }
  void on_pointer_down(PointerEvent&) override { note("down"); }
  void on_pointer_up(PointerEvent&) override { note("up"); }
  void on_begin_drag(PointerEvent&) override { note("begin"); }
  std::vector<Vec2> positions;  // every position and delta received, in order
  void on_drag(PointerEvent& e) override {
    positions.push_back(e.position);
    positions.push_back(e.delta);
    if (log->empty() || log->back() != object().name() + ".drag") note("drag");
  }
  void on_end_drag(PointerEvent& e) override {
    positions.push_back(e.position);
    note("end");
  }
  void on_drop(PointerEvent& e) override {
    note("drop:" + (e.dragged ? e.dragged->name() : std::string("none")));
  }
  void on_click(PointerEvent&) override { note("click"); }
  void on_tap() override { note("tap"); }
};

struct Input : ::testing::Test {
  World world;
  std::vector<std::string> log;

  Object& box(const std::string& name, Vec2 at, Vec2 size = {200, 200}) {
    Object& o = world.canvas().add_child(name);
    o.set_local_position(at);
    o.set_size(size);
    o.add<Image>();
    o.add<Recorder>().log = &log;
    return o;
  }
};

TEST_F(Input, ADropReachesTheTargetBeforeTheDragEnds) {
  Object& target = box("target", {400, 0});
  Object& piece = box("piece", {-400, 0});
  // The piece stops catching touches once dragged, so the target beneath it gets the drop.
  struct Lift : ComponentOf<Lift>, BeginDragHandler {
    void on_begin_drag(PointerEvent&) override {
      object().get<TouchGroup>()->blocks_touches = false;
    }
  };
  piece.add<TouchGroup>();
  piece.add<Lift>();
  world.driver.drag(piece, target.world_position());
  EXPECT_EQ(log, (std::vector<std::string>{"piece.down", "piece.begin", "piece.drag", "piece.up",
                                           "target.drop:piece", "piece.end"}));
}

TEST_F(Input, TheTopmostReceiverWinsAndHiddenOrSwitchedOffOnesArePassedOver) {
  Object& below = box("below", {0, 0});
  Object& above = box("above", {0, 0});
  world.driver.tap(above);
  EXPECT_EQ(log.front(), "above.down");

  log.clear();
  above.set_draw_order(-1);  // a lower draw order puts it underneath
  world.driver.tap(below);
  EXPECT_EQ(log.front(), "below.down");

  log.clear();
  below.set_shown(false);
  world.driver.tap(above);
  EXPECT_EQ(log.front(), "above.down");

  log.clear();
  above.get<Image>()->set_enabled(false);  // no touch image: no receiver at all
  world.driver.tap(above);
  EXPECT_TRUE(log.empty());

  log.clear();
  above.get<Image>()->set_enabled(true);
  above.get<Recorder>()->set_enabled(false);  // the receiver is hit but nobody handles it
  world.driver.tap(above);
  EXPECT_TRUE(log.empty());
}

TEST_F(Input, EventsBubbleToTheNearestHandlerUpTheTree) {
  Object& parent = box("parent", {0, 0}, {600, 600});
  Object& child = parent.add_child("child");
  child.set_size({100, 100});
  child.add<Image>();
  world.driver.tap(child);
  EXPECT_EQ(log, (std::vector<std::string>{"parent.down", "parent.up", "parent.click"}));
}

TEST_F(Input, AReleaseAfterADragIsNoClickAndTapAreasTapOnPress) {
  Object& b = box("b", {0, 0});
  world.driver.drag(b, b.world_position() + Vec2{150, 0});
  EXPECT_EQ(std::count(log.begin(), log.end(), "b.click"), 0);

  log.clear();
  Object& item = world.canvas().add_child("item");
  item.set_size({100, 100});
  item.set_local_position({-600, 0});
  auto& area = item.add<TapArea>();
  item.add<Recorder>().log = &log;
  world.driver.pointer_down(item.world_position());
  world.driver.step();
  EXPECT_EQ(log.front(), "item.tap");
  world.driver.pointer_up();
  world.driver.step();
  log.clear();
  area.set_enabled(false);
  world.driver.tap(item);
  EXPECT_TRUE(log.empty());
}

TEST_F(Input, WithMultiTouchOffOnlyTheFirstFingerCounts) {
  box("b", {0, 0});
  auto& input = world.engine.input();
  input.set_multi_touch(false);
  input.pointer_down(0, {960, 540});
  input.pointer_down(1, {960, 540});
  world.driver.step();
  EXPECT_EQ(input.touch_count(), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "b.down"), 1);
  input.set_multi_touch(true);
  input.pointer_down(2, {960, 540});
  world.driver.step();
  EXPECT_EQ(input.touch_count(), 2);
}

TEST_F(Input, TheBackKeyCountsForOneFrame) {
  world.driver.back();
  EXPECT_FALSE(world.engine.input().back_released());
  world.driver.step();
  EXPECT_TRUE(world.engine.input().back_released());
  world.driver.step();
  EXPECT_FALSE(world.engine.input().back_released());
}

// Numbers no finger can produce stop at the input edge: nothing behind it ever sees them.
TEST_F(Input, NonFiniteOrHugePositionsNeverReachObjects) {
  Object& piece = box("piece", {0, 0});
  auto& recorder = *piece.get<Recorder>();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto& input = world.engine.input();
  const Vec2 centre = piece.world_position();

  for (Vec2 bad : {Vec2{nan, 540}, Vec2{960, nan}, Vec2{nan, -inf}}) {
    input.pointer_down(0, bad);
    world.driver.step();
    EXPECT_EQ(input.touch_count(), 0) << bad.x << "," << bad.y;
  }
  EXPECT_TRUE(log.empty());

  input.pointer_down(0, centre);
  world.driver.step();
  for (Vec2 to : {Vec2{-3e38f, 540}, Vec2{3e38f, 540}, Vec2{nan, 0}, Vec2{inf, 540},
                  Vec2{centre.x + 50, centre.y}})
    input.pointer_move(0, to);
  world.driver.step();
  input.pointer_up(0, {nan, nan});  // the finger still lifts, where it last was
  world.driver.step();
  EXPECT_EQ(input.touch_count(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"piece.down", "piece.begin", "piece.drag", "piece.up",
                                           "piece.drop:piece", "piece.end"}));
  ASSERT_FALSE(recorder.positions.empty());
  for (Vec2 v : recorder.positions) {
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << v.x << "," << v.y;
    EXPECT_LE(std::abs(v.x), 1e6f);
  }
  EXPECT_EQ(recorder.positions.back(), (Vec2{centre.x + 50, centre.y}));
}

}  // namespace
}  // namespace nb::test
