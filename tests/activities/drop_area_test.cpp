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

TEST(DropArea, AFingerJustInsideTheReachIsJudgedJustOutsideItGoesHome) {
  for (const std::string scene : {"Counting", "Compare"}) {
    for (Vec2 screen : {Vec2{1440, 1080}, Vec2{2520, 1080}}) {
      SCOPED_TRACE(scene + " " + std::to_string(static_cast<int>(screen.x)));
      GameWorld world({.scene = scene, .screen = screen});
      Object* row = world.find("McqParent");
      ASSERT_NE(row, nullptr);
      ASSERT_TRUE(world.run_until([&] { return row->child_count() == 3; }, 5));
      world.run_for(0.2);
      Object& box = *world.find("ans_obj");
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
