// The hint hand of every activity points at the right piece without hiding it: its fingertip
// touches the piece's top edge, and at the end of its glide it points into the drop box.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/game_world.h"

namespace nb::test {
namespace {

struct Case {
  std::string scene;
  std::vector<std::string> taps;  // the buttons that lead to the activity, a few seconds apart
  std::string row;                // the container of the answer pieces
};

// What the scene draws as drop boxes.
std::vector<Object*> boxes(Engine& engine) {
  std::vector<Object*> out;
  std::function<void(Object&)> walk = [&](Object& o) {
    if (auto* image = o.get<Image>(); image && image->sprite == "drop_box") out.push_back(&o);
    for (auto& c : o.children()) walk(*c);
  };
  walk(engine.scene_root());
  return out;
}

TEST(HintHand, PointsAtTheTopEdgeOfTheRightPieceAndThenIntoTheBox) {
  const std::vector<Case> cases = {
      {"Counting", {}, "McqParent"},
      {"Compare", {}, "McqParent"},
      {"Arrangement", {"AC_Btn"}, "Mcq_parent"},
      {"Arrangement", {"DC_Btn"}, "Mcq_parent"},
      {"Home", {"Addition_btn", "Puzzle_Btn"}, "Mcq_Parent"},
      {"Home", {"Subtraction_btn", "Quiz_btn"}, "Mcq_Parent"},
      {"Home", {"Addition_btn", "Fun_Btn"}, "Mcq_Parent"},
  };
  for (const Case& c : cases) {
    for (Vec2 screen : {Vec2{1440, 1080}, Vec2{2520, 1080}}) {
      std::string path = c.scene;
      for (const auto& t : c.taps) path += " " + t;
      SCOPED_TRACE(path + " " + std::to_string(static_cast<int>(screen.x)));
      GameWorld world({.scene = c.scene, .screen = screen});
      for (const auto& t : c.taps) {
        world.run_for(4);
        Object* button = world.find(t);
        ASSERT_NE(button, nullptr) << t;
        world.driver.tap(*button);
      }
      ASSERT_TRUE(world.run_until([&] { return world.find("Hint_hand") != nullptr; }, 10));
      // Popped in, not yet gliding.
      world.run_for(0.27);
      Object& hand = *world.find("Hint_hand");
      const Rect picture = world.find("Hint_hand/pop/hand")->world_rect();
      Object* piece = nullptr;
      for (auto& p : world.find(c.row)->children()) {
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
      const Rect shared = overlap(picture, tile);
      EXPECT_GT(shared.w * shared.h, 0);

      // At the end of its glide the fingertip is in the upper half of a drop box.
      world.run_for(1.55);
      const Rect end = world.find("Hint_hand/pop/hand")->world_rect();
      const Vec2 tip{end.x + end.w * 0.6f, end.y + end.h};
      bool pointing = false;
      for (Object* box : boxes(world.engine)) {
        const Rect b = box->world_rect();
        pointing |= tip.x > b.x && tip.x < b.x + b.w && tip.y > b.y && tip.y < b.y + b.h / 2;
      }
      EXPECT_TRUE(pointing) << "the fingertip ends at " << tip.x << ", " << tip.y;
    }
  }
}

}  // namespace
}  // namespace nb::test
