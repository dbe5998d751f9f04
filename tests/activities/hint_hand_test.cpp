// The hint hand of every activity points at the right piece without hiding it: its fingertip
// touches the piece's top edge, and at the end of its glide it points into the drop box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/app/game_world.h"

namespace nb::test {
namespace {

float overlap(const Rect& a, const Rect& b) {
  const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

struct Case {
  std::string scene;
  std::string target;  // what the hand glides to
};

TEST(HintHand, PointsAtTheTopEdgeOfTheRightPieceAndThenIntoTheBox) {
  for (const Case& c : {Case{"Counting", "ans_obj"}, Case{"Compare", "ans_obj"}}) {
    for (Vec2 screen : {Vec2{1440, 1080}, Vec2{2520, 1080}}) {
      SCOPED_TRACE(c.scene + " " + std::to_string(static_cast<int>(screen.x)));
      GameWorld world({.scene = c.scene, .screen = screen});
      ASSERT_TRUE(world.run_until([&] { return world.find("Hint_hand") != nullptr; }, 10));
      // Popped in, not yet gliding.
      world.run_for(0.27);
      Object& hand = *world.find("Hint_hand");
      const Rect picture = world.find("Hint_hand/pop/hand")->world_rect();
      Object* piece = nullptr;
      for (auto& p : world.find("McqParent")->children()) {
        const Vec2 d = p->world_position() - hand.world_position();
        if (std::abs(d.x) < 0.5f && std::abs(d.y) < 0.5f) piece = p.get();
      }
      ASSERT_NE(piece, nullptr) << "no piece where the hand appeared";
      const Rect tile = piece->world_rect();
      // The fingertip, the lowest point of the hand pointing down, rests on the tile's top edge:
      // everything of the tile below its top tenth stays in sight.
      const float bottom = picture.y + picture.h;
      EXPECT_GE(bottom, tile.y);
      EXPECT_LE(bottom, tile.y + tile.h * 0.12f);
      EXPECT_GT(overlap(picture, tile), 0);

      world.run_for(1.55);
      const Rect box = world.find(c.target)->world_rect();
      const Rect end = world.find("Hint_hand/pop/hand")->world_rect();
      const float tip = end.y + end.h;
      EXPECT_GT(tip, box.y);
      EXPECT_LT(tip, box.y + box.h / 2);
      EXPECT_GT(end.x + end.w, box.x);
      EXPECT_LT(end.x, box.x + box.w);
    }
  }
}

}  // namespace
}  // namespace nb::test
