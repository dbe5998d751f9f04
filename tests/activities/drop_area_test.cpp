// The drop box of every one-box activity receives a drop a little beyond its drawn edge, so a tile
// lying mostly over the box is judged even when the finger lifts just outside it.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/game_world.h"

namespace nb::test {
namespace {

int judged(const GameWorld& world, double since) {
  int n = 0;
  for (const auto& e : world.events(since))
    n += e.kind == "log" && (e.text == "CORRECT" || e.text == "WRONG");
  return n;
}

struct Case {
  std::string scene;
  std::string open;  // a button that opens the activity, if the scene starts on a menu
  std::string row;   // the container of the answer pieces
  std::size_t pieces;
  std::string box;
};

TEST(DropArea, AFingerJustInsideTheReachIsJudgedJustOutsideItGoesHome) {
  for (const Case& c : {Case{"Counting", "", "McqParent", 3, "ans_obj"},
                        Case{"Compare", "", "McqParent", 3, "ans_obj"},
                        Case{"Arrangement", "AC_Btn", "Mcq_parent", 4, "ans_obj[1]"}}) {
    for (Vec2 screen : {Vec2{1440, 1080}, Vec2{2520, 1080}}) {
      SCOPED_TRACE(c.scene + " " + std::to_string(static_cast<int>(screen.x)));
      GameWorld world({.scene = c.scene, .screen = screen});
      if (!c.open.empty()) {
        world.run_for(1.5);
        world.driver.tap(*world.find(c.open));
      }
      Object* row = nullptr;
      ASSERT_TRUE(world.run_until(
          [&] { return (row = world.find(c.row)) && row->child_count() == c.pieces; }, 8));
      world.run_for(0.2);
      Object& box = *world.find(c.box);
      const Rect drawn = box.world_rect();
      // The box reaches 70 canvas units beyond its drawn edge.
      const float reach = 70 * box.world_scale().x;
      const Vec2 below{drawn.x + drawn.w / 2, drawn.y + drawn.h};
      Object& piece = *row->children().front();
      const Vec2 home = piece.world_position();

      double since = world.now();
      world.driver.drag(piece, below + Vec2{0, reach + 4});
      world.run_for(0.8);
      EXPECT_EQ(judged(world, since), 0);
      EXPECT_NEAR(piece.world_position().x, home.x, 0.5f);
      EXPECT_NEAR(piece.world_position().y, home.y, 0.5f);

      since = world.now();
      world.driver.drag(piece, below + Vec2{0, reach - 4});
      EXPECT_EQ(judged(world, since), 1);
    }
  }
}

}  // namespace
}  // namespace nb::test
