// The pictures a child taps to count, on a 420 dpi phone 1080 px high of every shape from 4:3 to
// 21:9: every picture of every count takes a finger on 48 dp or more (however small it is
// drawn), no two tap areas share a point, each stays on its board, and the whole area answers
// the finger: nothing else on the screen takes a touch meant for a picture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "activities/addsub/fun_manager.h"
#include "activities/compare/compare_manager.h"
#include "activities/counting/count_manager.h"
#include "activities/counting/count_pieces.h"
#include "core/frame/prefs_keys.h"
#include "tests/app/game_world.h"

namespace nb::test {
namespace {

using activities::compare_manager;
using activities::CountManager;
using activities::Fun_manager;

constexpr float kPixelsPerDp = 420.f / 160.f;
constexpr float kLeastPixels = 48 * kPixelsPerDp;

const std::vector<Vec2> kShapes = {{1440, 1080}, {1920, 1080}, {2340, 1080}, {2520, 1080}};

void walk(Object& o, const std::function<void(Object&)>& visit) {
  if (!o.shown_self()) return;
  visit(o);
  for (auto& c : o.children()) walk(*c, visit);
}

std::vector<Object*> tappable(Engine& engine) {
  std::vector<Object*> out;
  walk(engine.scene_root(), [&](Object& o) {
    if (auto* tap = o.get<TapArea>(); tap && tap->enabled() && !o.removing()) out.push_back(&o);
  });
  return out;
}

Object* board_of(Object& o) {
  for (Object* p = o.parent(); p; p = p->parent())
    if (auto* image = p->get<Image>(); image && image->sprite == "panel") return p;
  return nullptr;
}

bool inside(const Rect& a, const Rect& b) {
  return a.x >= b.x && a.y >= b.y && a.right() <= b.right() && a.bottom() <= b.bottom();
}

// A question of one activity: how to open the scene, which questions to look at (the largest
// drawings each count can have, and the largest counts) and how many pictures it taps.
struct Question {
  std::string label;
  std::function<bool()> is_it;
  std::function<int()> tappable;
};
struct SceneCase {
  std::string scene;
  int addition = -1;  // for the sums: 1 addition, 0 subtraction
  std::function<std::vector<Question>()> questions;
};

std::vector<Question> counting_questions() {
  std::vector<Question> out;
  auto m = []() -> CountManager& { return *CountManager::instance_CountManager.get(); };
  for (int n = 1; n <= 9; ++n)
    out.push_back(
        {"counting " + std::to_string(n), [=] { return m().aA == n; }, [=] { return n; }});
  return out;
}

std::vector<Question> compare_questions() {
  std::vector<Question> out;
  auto m = []() -> compare_manager& { return *compare_manager::instance_compare_manager.get(); };
  // Each count at its own scale, the largest it is drawn; and nine against one at the smallest.
  const std::vector<std::pair<int, int>> pairs = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5},
                                                  {6, 6}, {7, 7}, {8, 8}, {9, 9}, {1, 9}};
  for (auto [a, b] : pairs)
    out.push_back({"compare " + std::to_string(a) + " and " + std::to_string(b),
                   [=] { return m().compare_Number_1 == a && m().compare_Number_2 == b; },
                   [=] { return a + b; }});
  return out;
}

std::vector<Question> fun_questions(bool addition) {
  std::vector<Question> out;
  auto m = []() -> Fun_manager& { return *Fun_manager::instance_Fun_manager.get(); };
  // An addition's groups at the largest scale their count can take; a subtraction keeps all but
  // one of its pictures, the taken-away one among them.
  const std::vector<std::pair<int, int>> sums =
      addition ? std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {4, 5},
                                                  {6, 3}, {3, 6}, {7, 2}, {2, 7}, {8, 1}, {1, 8}}
               : std::vector<std::pair<int, int>>{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1},
                                                  {7, 1}, {8, 1}, {9, 1}, {9, 8}};
  for (auto [a, b] : sums)
    out.push_back({std::to_string(a) + (addition ? "+" : "-") + std::to_string(b),
                   [=] { return m().Number_1 == a && m().Number_2 == b; },
                   [=, addition = addition] { return addition ? a + b : a - b; }});
  return out;
}

const std::vector<SceneCase> kScenes = {
    {"Counting", -1, counting_questions},
    {"Compare", -1, compare_questions},
    {"Fun", 1, [] { return fun_questions(true); }},
    {"Fun", 0, [] { return fun_questions(false); }},
};

std::unique_ptr<GameWorld> open(const SceneCase& sc, Vec2 screen) {
  auto world = std::make_unique<GameWorld>(GameWorldOptions{.scene = "", .screen = screen});
  if (sc.addition >= 0) {
    world->engine.prefs().set_int(app::key::Addition_bool, sc.addition);
    world->engine.prefs().set_int(app::key::Subtraction_bool, 1 - sc.addition);
  }
  world->engine.load_scene(sc.scene);
  world->driver.step();
  world->run_for(1.5);
  return world;
}

// Skips until the question comes, then waits until its pictures are all there.
bool reach(GameWorld& world, const Question& q) {
  for (int i = 0; i < 3000 && !q.is_it(); ++i) {
    world.driver.tap(*world.find("skip_button"));
    for (int f = 0; f < 3; ++f) world.driver.step();
  }
  if (!q.is_it()) return false;
  world.run_until([&] { return static_cast<int>(tappable(world.engine).size()) == q.tappable(); },
                  5);
  // The last picture has popped up to its size.
  world.run_for(0.6);
  return true;
}

TEST(TapAreas, EveryTappedPictureTakesAFingerOnItsOwnAtEveryShape) {
  for (const SceneCase& sc : kScenes) {
    for (Vec2 screen : kShapes) {
      auto world = open(sc, screen);
      Input& input = world->engine.input();
      for (const Question& q : sc.questions()) {
        SCOPED_TRACE(q.label + " at " + std::to_string(static_cast<int>(screen.x)) + "x1080");
        ASSERT_TRUE(reach(*world, q)) << "never asked";
        const auto pictures = tappable(world->engine);
        ASSERT_EQ(static_cast<int>(pictures.size()), q.tappable());
        std::vector<Rect> areas;
        for (Object* p : pictures) areas.push_back(p->get<TapArea>()->area());
        for (Object* p : pictures) {
          auto r = p->get<TapArea>()->area();
          auto d = p->world_rect();
          printf("%s %s %.0f %.0f %.0f %.0f draw %.0f %.0f sc %.3f\n", q.label.c_str(),
                 p->parent()->name().c_str(), r.x, r.y, r.w, r.h, d.w, d.h, p->world_scale().x);
        }
        for (std::size_t i = 0; i < pictures.size(); ++i) {
          const Rect a = areas[i];
          EXPECT_GE(a.w, kLeastPixels) << "picture " << i;
          EXPECT_GE(a.h, kLeastPixels) << "picture " << i;
          for (std::size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_FALSE(a.intersects(areas[j])) << "pictures " << i << ", " << j;
          Object* board = board_of(*pictures[i]);
          ASSERT_NE(board, nullptr);
          EXPECT_TRUE(inside(a, board->world_rect())) << "picture " << i << " leaves its board";
          // Its centre and a pixel inside each corner of its area find it, so nothing drawn
          // above (a drop box, a piece, a button) takes any of it.
          const Vec2 probes[] = {a.center(),
                                 {a.x + 1, a.y + 1},
                                 {a.right() - 1, a.y + 1},
                                 {a.x + 1, a.bottom() - 1},
                                 {a.right() - 1, a.bottom() - 1}};
          for (Vec2 at : probes)
            EXPECT_EQ(input.hit(at), pictures[i])
                << "picture " << i << " at " << at.x << "," << at.y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace nb::test
