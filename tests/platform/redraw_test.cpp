// Drawing only what changed: a still scene asks for no redraw and no early frame; a change to any
// drawn property marks where the object was and is, and nothing far from it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/harness.h"

namespace nb::test {
namespace {

constexpr Vec2 kScreen{1920, 1080};

bool covers(const std::vector<Rect>& areas, Vec2 p) {
  for (const Rect& r : areas)
    if (r.contains(p)) return true;
  return false;
}

// On the 1920x1080 canvas, canvas units are pixels and (0, 0) is the screen's centre.
struct Still {
  World world;
  Object* picture = nullptr;  // 200x200 centred at pixel (360, 290)
  Object* label = nullptr;    // 400x100 centred at pixel (960, 790)
  Object* far = nullptr;      // 100x100 centred at pixel (1760, 990): never touched
  Object* hidden = nullptr;   // 100x100 centred at pixel (760, 290), not shown
  RedrawTracker redraw;

  Still() {
    Object& canvas = world.canvas();
    picture = &canvas.add_child("picture");
    picture->set_local_position({-600, -250});
    picture->set_size({200, 200});
    picture->add<Image>().sprite = "item_1";
    label = &canvas.add_child("label");
    label->set_local_position({0, 250});
    label->set_size({400, 100});
    label->add<Text>("Seven");
    far = &canvas.add_child("far");
    far->set_local_position({800, 450});
    far->add<Image>().sprite = "tile_2";
    hidden = &canvas.add_child("hidden");
    hidden->set_local_position({-200, -250});
    hidden->add<Image>().sprite = "bee";
    hidden->set_shown(false);
    world.driver.run_for(0.5);
    redraw.update(build_draw_list(world.engine), {}, kScreen);
  }
  std::vector<Rect> next_frame() {
    world.driver.step();
    return redraw.update(build_draw_list(world.engine), {}, kScreen);
  }
};

TEST(Redraw, AStillSceneAsksForNoRedrawAndNoFrameUntilSomethingIsDue) {
  Still still;
  for (int i = 0; i < 120; ++i) ASSERT_TRUE(still.next_frame().empty()) << "frame " << i;
  EXPECT_EQ(still.world.engine.quiet_ticks(), kNever);

  // A delayed call is the next thing due; the frame before it still draws nothing.
  auto& probe = still.picture->add<Probe>();
  probe.invoke("ping", 2);
  still.world.driver.step();
  EXPECT_EQ(still.world.engine.quiet_ticks(), 0);  // the frame after a change of its own
  still.world.driver.step();
  EXPECT_EQ(still.world.engine.quiet_ticks(), 14'160'000);  // 2 s less two frames
}

TEST(Redraw, EveryDrawnPropertyMarksWhereTheObjectWasAndIs) {
  struct Case {
    const char* property;
    std::function<void(Still&)> change;
    Vec2 marked;  // a pixel that must be drawn again
  };
  const Case cases[] = {
      {"local position",
       [](Still& s) {
         s.picture->set_local_position({-500, -250});
       },
       {460, 290}},
      {"anchored position",
       [](Still& s) {
         s.picture->set_anchored_position({-600, -200});
       },
       {360, 390}},
      {"world position",
       [](Still& s) {
         s.picture->set_world_position({300, 300});
       },
       {300, 300}},
      {"scale", [](Still& s) { s.picture->set_scale(1.5f); }, {360, 140}},
      {"size",
       [](Still& s) {
         s.picture->set_size({300, 200});
       },
       {495, 290}},
      {"sprite", [](Still& s) { s.picture->get<Image>()->sprite = "item_2"; }, {360, 290}},
      {"colour",
       [](Still& s) {
         s.picture->get<Image>()->color = {1, 0, 0, 1};
       },
       {360, 290}},
      {"alpha", [](Still& s) { s.picture->get<Image>()->color.a = 0.5f; }, {360, 290}},
      {"mirror", [](Still& s) { s.picture->get<Image>()->flip_x = true; }, {360, 290}},
      {"texture offset",
       [](Still& s) {
         s.picture->get<Image>()->uv_offset = {0.25f, 0};
       },
       {360, 290}},
      {"texture repeat",
       [](Still& s) {
         s.picture->get<Image>()->uv_repeat = {2, 1};
       },
       {360, 290}},
      {"aspect", [](Still& s) { s.picture->get<Image>()->preserve_aspect = true; }, {360, 290}},
      {"image off", [](Still& s) { s.picture->get<Image>()->set_enabled(false); }, {360, 290}},
      {"hidden", [](Still& s) { s.picture->set_shown(false); }, {360, 290}},
      {"shown", [](Still& s) { s.hidden->set_shown(true); }, {760, 290}},
      {"removed", [](Still& s) { s.picture->remove(); }, {360, 290}},
      {"added",
       [](Still& s) {
         Object& o = s.world.canvas().add_child("new");
         o.set_local_position({-600, 100});
         o.add<Image>();
       },
       {360, 640}},
      {"draw order", [](Still& s) { s.picture->set_draw_order(5); }, {360, 290}},
      {"sibling order", [](Still& s) { s.picture->move_to_last(); }, {360, 290}},
      {"touch group alpha",
       [](Still& s) { s.picture->add<TouchGroup>().alpha = 0.5f; },
       {360, 290}},
      {"button look", [](Still& s) { s.picture->add<Button>().interactable = false; }, {360, 290}},
      {"text", [](Still& s) { s.label->get<Text>()->set_text("Eight"); }, {960, 790}},
      {"text colour",
       [](Still& s) {
         s.label->get<Text>()->color = {1, 0, 0, 1};
       },
       {960, 790}},
      {"font size", [](Still& s) { s.label->get<Text>()->font_size = 60; }, {960, 790}},
      {"outline",
       [](Still& s) {
         s.label->get<Text>()->outline = {1, 1, 1, 1};
       },
       {960, 790}},
      {"alignment", [](Still& s) { s.label->get<Text>()->align = Align::Left; }, {960, 790}},
      {"turned by an animation",
       [](Still& s) {
         auto& anim = s.picture->add<Animation>();
         anim.clip.length = 1;
         anim.clip.rotation = {{0, 0.f}, {1, 90.f}};
       },
       {360, 290}},
  };
  for (const Case& c : cases) {
    Still still;
    c.change(still);
    std::vector<Rect> areas = still.next_frame();
    // Removal and copies wait for the end of the frame; whatever they wait for, one more frame.
    if (areas.empty()) areas = still.next_frame();
    ASSERT_FALSE(areas.empty()) << c.property;
    EXPECT_TRUE(covers(areas, c.marked)) << c.property;
    EXPECT_FALSE(covers(areas, {1760, 990})) << c.property << ": the far object is redrawn";
  }
}

TEST(Redraw, ASceneChangeRedrawsEverything) {
  World world({{"A", [](Engine&, Object& root) { World::canvas(root).add<Image>(); }},
               {"B", [](Engine&, Object& root) { World::canvas(root); }}});
  RedrawTracker redraw;
  redraw.update(build_draw_list(world.engine), {}, kScreen);
  world.engine.load_scene("B");
  world.driver.step();
  const auto areas = redraw.update(build_draw_list(world.engine), {}, kScreen);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0], (Rect{0, 0, 1920, 1080}));
}

TEST(Redraw, TrackerMergesTouchingChangesAndFallsBackToTheWholeScreen) {
  auto item = [](float x, float y, float w, float h) {
    DrawItem d;
    d.rect = {x, y, w, h};
    return d;
  };
  RedrawTracker redraw;
  const std::vector<DrawItem> before{item(0, 0, 1920, 1080), item(100, 100, 50, 50),
                                     item(120, 120, 50, 50), item(1500, 800, 40, 40)};
  EXPECT_EQ(redraw.update(before, {}, kScreen), (std::vector<Rect>{{0, 0, 1920, 1080}}));
  EXPECT_TRUE(redraw.update(before, {}, kScreen).empty());

  // Two overlapping squares move a little: one area around both, none near the third.
  std::vector<DrawItem> moved = before;
  moved[1].rect.x += 10;
  moved[2].rect.x += 10;
  EXPECT_EQ(redraw.update(moved, {}, kScreen), (std::vector<Rect>{{99, 99, 82, 72}}));

  // Off screen moves mark nothing; a shake of the whole picture, a new size or an invalidation
  // redraw all of it.
  std::vector<DrawItem> away = moved;
  away[3].rect.x = 2500;
  std::vector<DrawItem> further = away;
  further[3].rect.x = 2600;
  redraw.update(away, {}, kScreen);
  EXPECT_TRUE(redraw.update(further, {}, kScreen).empty());
  EXPECT_EQ(redraw.update(further, {3, 0}, kScreen).size(), 1u);
  EXPECT_EQ(redraw.update(further, {3, 0}, {1280, 720}), (std::vector<Rect>{{0, 0, 1280, 720}}));
  redraw.invalidate();
  EXPECT_EQ(redraw.update(further, {3, 0}, {1280, 720}), (std::vector<Rect>{{0, 0, 1280, 720}}));

  // Most of the screen changing is drawn as one whole frame.
  std::vector<DrawItem> big = further;
  big.push_back(item(0, 0, 1200, 1080));
  EXPECT_EQ(redraw.update(big, {3, 0}, {1280, 720}), (std::vector<Rect>{{0, 0, 1280, 720}}));
}

// What keeps the engine from sleeping, and for how long it may.
class Mover : public ComponentOf<Mover> {
 public:
  void on_update(double) override { engine().request_frame_at(engine().now() + 360'000); }
};

class Counter : public ComponentOf<Counter> {
 public:
  int updates = 0;
  void on_update(double) override { ++updates; }
};

TEST(Redraw, EachKindOfPendingWorkSetsHowLongTheEngineMaySleep) {
  struct Case {
    const char* what;
    std::function<void(World&, Object&)> start;
    Tick quiet;  // after two frames
  };
  const Case cases[] = {
      {"nothing", [](World&, Object&) {}, kNever},
      {"a tween",
       [](World& w, Object& o) {
         w.engine.tweens().play(o, {move_to({0, 0}, 1)});
       },
       0},
      {"a timed wait",
       [](World&, Object& o) {
         auto seq = []() -> Sequence { co_await wait(1); };
         o.add<Probe>().start_sequence(seq());
       },
       7'200'000 - 2 * 120'000},
      {"a condition",
       [](World&, Object& o) {
         auto never = [] { return false; };
         auto seq = [never]() -> Sequence { co_await wait_until(never); };
         o.add<Probe>().start_sequence(seq());
       },
       0},
      {"an animation",
       [](World&, Object& o) {
         auto& anim = o.add<Animation>();
         anim.clip.length = 5;
         anim.clip.scale = {{0, {1, 1}}, {5, {2, 2}}};
       },
       0},
      {"a frame asked for later", [](World&, Object& o) { o.add<Mover>(); }, 360'000},
      // It asks for a frame when it has one to act in; nothing polls it.
      {"a component that updates every frame", [](World&, Object& o) { o.add<Counter>(); }, kNever},
      {"a touch",
       [](World& w, Object&) {
         w.engine.input().pointer_down(0, {5, 5});
       },
       0},
  };
  for (const Case& c : cases) {
    World world;
    Object& o = world.canvas().add_child("o");
    world.driver.run_for(0.5);
    c.start(world, o);
    world.driver.step();
    world.driver.step();
    if (std::string(c.what) == "a touch") world.engine.input().pointer_up(0, {5, 5});
    EXPECT_EQ(world.engine.quiet_ticks(), c.quiet) << c.what;
  }
}

TEST(Redraw, UpdatesFollowTheTreeAsItChangesBetweenFrames) {
  World world;
  std::vector<std::string> order;
  class Noter : public ComponentOf<Noter> {
   public:
    std::vector<std::string>* order = nullptr;
    void on_update(double) override { order->push_back(object().name()); }
  };
  for (const char* name : {"a", "b", "c"})
    world.canvas().add_child(name).add<Noter>().order = &order;
  world.driver.step();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
  order.clear();
  world.canvas().find_child("a")->move_to_last();
  world.canvas().find_child("b")->set_shown(false);
  world.driver.step();
  EXPECT_EQ(order, (std::vector<std::string>{"c", "a"}));
  order.clear();
  world.canvas().find_child("b")->set_shown(true);
  world.canvas().find_child("c")->remove();
  world.driver.step();  // c is removed at the end of this frame, so it still updates
  order.clear();
  world.driver.step();
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
}

}  // namespace
}  // namespace nb::test
