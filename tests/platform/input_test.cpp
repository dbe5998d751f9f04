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

// Small pictures with tap areas larger than their drawings, on a canvas of half a pixel per unit:
// A (drawn 40 units wide, its object at half scale) and B (40) reach 150 units, A's reach
// overlapping B's and B's overlapping A's drawing; a lid drawn above B's reach, a floor below all.
TEST_F(Input, TapAreasReachBeyondTheirDrawingAndTheNearestTakesTheTouch) {
  world.canvas().get<CanvasScaler>()->reference_resolution = {3840, 2160};
  world.driver.step();
  const float px = world.canvas().get<Canvas>()->scale_factor();
  ASSERT_FLOAT_EQ(px, 0.5f);
  Object& floor = box("floor", {0, 0}, {1000, 400});
  auto picture = [&](const std::string& name, Vec2 at, float size, float scale) -> TapArea& {
    Object& o = world.canvas().add_child(name);
    o.set_local_position(at);
    o.set_size({size, size});
    o.set_scale(scale);
    o.add<Recorder>().log = &log;
    auto& tap = o.add<TapArea>();
    tap.min_size = {150, 150};
    return tap;
  };
  TapArea& a = picture("A", {-100, 0}, 80, 0.5f);  // drawn -120..-80, reaching -175..-25
  picture("B", {-20, 0}, 40, 1);                   // drawn -40..0, reaching -95..55
  box("lid", {45, 0}, {20, 20});                   // drawn 35..55, above B's reach
  world.driver.step();
  const Vec2 middle = floor.world_position();

  const struct {
    Vec2 at;  // canvas units from the middle
    const char* got;
  } cases[] = {
      {{-100, 0}, "A.tap"},       // on A's drawing
      {{-150, 0}, "A.tap"},       // beside it, in its reach
      {{-100, 70}, "A.tap"},      // below it, in its reach
      {{-85, 0}, "A.tap"},        // on A's drawing, though B reaches there too
      {{-62, 0}, "A.tap"},        // in both reaches, nearer A's drawing
      {{-58, 0}, "B.tap"},        // in both reaches, nearer B's
      {{30, 0}, "B.tap"},         // beside B, over the floor
      {{45, 0}, "lid.down"},      // drawn above B's reach
      {{-190, 0}, "floor.down"},  // past every reach
      {{-100, 80}, "floor.down"},
  };
  for (const auto& c : cases) {
    log.clear();
    world.driver.pointer_down(middle + c.at * px);
    world.driver.step();
    world.driver.pointer_up();
    world.driver.step();
    ASSERT_FALSE(log.empty()) << c.at.x << "," << c.at.y;
    EXPECT_EQ(log.front(), c.got) << c.at.x << "," << c.at.y;
  }

  // Switched off, A takes nothing: the floor gets what was in its reach, B what B reaches.
  a.set_enabled(false);
  for (const auto& [at, got] : {std::pair{Vec2{-150, 0}, "floor.down"}, {Vec2{-62, 0}, "B.tap"}}) {
    log.clear();
    world.driver.pointer_down(middle + at * px);
    world.driver.step();
    world.driver.pointer_up();
    world.driver.step();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), got) << at.x;
  }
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
