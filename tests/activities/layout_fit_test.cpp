// Every picture layout of every activity scene, at every scale the activity's table gives, on
// every screen shape: each picture lies inside its board's dotted rim, clear of the other
// pictures and of everything else on or near the board; the boards stay clear of the buttons.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/frame/scenes.h"
#include "tests/app/game_world.h"

namespace nb::test {
namespace {

// The scales a layout of n pictures (index n - 1) can be shown at.
using Scales = std::vector<std::vector<float>>;

// Counting: one scale for each number.
const Scales kCountingScales = {{0.7f}, {0.5f}, {0.5f}, {0.45f}, {0.35f},
                                {0.3f}, {0.3f}, {0.3f}, {0.3f}};
// Compare: the larger group sets the scale, so n pictures take any scale of n to 9.
const Scales kCompareScales = {{0.5f, 0.35f, 0.25f, 0.2f},
                               {0.5f, 0.35f, 0.25f, 0.2f},
                               {0.35f, 0.25f, 0.2f},
                               {0.35f, 0.25f, 0.2f},
                               {0.35f, 0.25f, 0.2f},
                               {0.35f, 0.25f, 0.2f},
                               {0.25f, 0.2f},
                               {0.25f, 0.2f},
                               {0.2f}};

// Fun: the larger group sets the scale of an addition, so its groups take any scale of n or more;
// a subtraction shows one group at its own count's scale.
const Scales kFunGroupScales = {{0.5f, 0.4f, 0.3f, 0.25f},
                                {0.4f, 0.3f, 0.25f},
                                {0.3f, 0.25f},
                                {0.3f, 0.25f},
                                {0.25f},
                                {0.25f},
                                {0.25f},
                                {0.25f},
                                {0.25f}};
const Scales kFunTakeAwayScales = {{0.5f},  {0.4f},  {0.3f},  {0.3f}, {0.25f},
                                   {0.25f}, {0.25f}, {0.25f}, {0.25f}};

// One list field of nine layouts: layout k holds the places of k + 1 pictures made from `tmpl`.
struct Family {
  std::string layouts;
  std::string tmpl;
  const Scales* scales;
  // What the pictures must keep clear of.
  std::vector<std::string> clear_of;
  // What their board must keep clear of.
  std::vector<std::string> board_clear_of;
};

struct SceneCase {
  std::string scene;
  std::vector<Family> families;
};

// The win panel covers the question; only the buttons above it must stay clear.
const std::vector<std::string> kHud = {"Back_Btn", "skip_button"};

const std::vector<SceneCase> kScenes = {
    {"Counting",
     {{"positions",
       "Apple",
       &kCountingScales,
       {"title", "equals", "ans_obj"},
       {"Back_Btn", "skip_button", "title", "ans_obj", "Count_Charecter", "mcq_pos[0]",
        "mcq_pos[1]", "mcq_pos[2]"}},
      {"win_itom_pos",
       "win_itom[0]",
       &kCountingScales,
       {"win_title_text", "win__itom_text", "popper_left", "popper_right"},
       kHud}}},
    {"Compare",
     {{"position_obj1",
       "Left_obj[0]",
       &kCompareScales,
       {"L_count", "ans_obj"},
       {"Back_Btn", "skip_button", "ans_obj", "Comp_Charecter", "McqPos[0]", "McqPos[1]",
        "McqPos[2]"}},
      {"position_obj2",
       "Right_obj[0]",
       &kCompareScales,
       {"R_count", "ans_obj"},
       {"Back_Btn", "skip_button", "ans_obj", "Comp_Charecter", "McqPos[0]", "McqPos[1]",
        "McqPos[2]"}},
      {"win_L_itom_pos",
       "win_itom[0]",
       &kCompareScales,
       {"win_title_text", "win__itom_text", "win_countSymbol"},
       kHud},
      {"win_R_itom_pos",
       "win_itom[0]",
       &kCompareScales,
       {"win_title_text", "win__itom_text", "win_countSymbol"},
       kHud}}},
    {"Fun",
     {{"L_Obj_Pos",
       "add_Obj[0]",
       &kFunGroupScales,
       {"plusObj"},
       {"Back_Btn", "skip_button", "A", "B", "plus_2Obj", "equals", "Quiz_ans_obj/box",
        "Fun_Charecter", "Mcq_Pos[0]", "Mcq_Pos[1]", "Mcq_Pos[2]"}},
      {"R_Obj_Pos", "add_Obj[0]", &kFunGroupScales, {"plusObj"}, {}},
      {"Sub_Obj_Pos", "Sub_Obj[0]", &kFunTakeAwayScales, {}, {}},
      {"win_L_itom_pos",
       "win_itom[0]",
       &kFunGroupScales,
       {"win_title_text", "win__itom_text", "win_middle_Symbol"},
       kHud},
      {"win_R_itom_pos",
       "win_itom[0]",
       &kFunGroupScales,
       {"win_title_text", "win__itom_text", "win_middle_Symbol"},
       kHud},
      {"win_Sub_Obj_Pos",
       "win_itom[0]",
       &kFunTakeAwayScales,
       {"win_title_text", "win__itom_text"},
       kHud}}},
    {"PracticeTest",
     {{"Count_positions",
       "Apple",
       &kCountingScales,
       {"Count_ans_obj/box", "equals"},
       {"P_Back_Btn", "QueNo_txt", "RightAns_txt", "WrongAns_txt", "Count_ans_obj/box", "boy",
        "girl", "bee", "Count_mcq_pos[0]", "Count_mcq_pos[1]", "Count_mcq_pos[2]",
        "Count_mcq_pos[3]"}},
      {"Compare_position_obj1",
       "Compare_Left_obj[0]",
       &kCompareScales,
       {"Compare_ans_obj/box"},
       {"P_Back_Btn", "QueNo_txt", "RightAns_txt", "WrongAns_txt", "Compare_ans_obj/box", "boy",
        "girl", "bee", "Compare_McqPos[0]", "Compare_McqPos[1]", "Compare_McqPos[2]"}},
      {"Compare_position_obj2",
       "Compare_Right_obj[0]",
       &kCompareScales,
       {"Compare_ans_obj/box"},
       {"P_Back_Btn", "QueNo_txt", "RightAns_txt", "WrongAns_txt", "Compare_ans_obj/box", "boy",
        "girl", "bee", "Compare_McqPos[0]", "Compare_McqPos[1]", "Compare_McqPos[2]"}}}},
};

const std::vector<Vec2> kShapes = {{1440, 1080}, {1920, 1080}, {2520, 1080}, {2340, 1080}};

// A piece standing on a choice-row marker.
constexpr float kPieceSize = 210;

void walk(Object& o, const std::function<void(Object&)>& visit) {
  visit(o);
  for (auto& c : o.children()) walk(*c, visit);
}

// By name anywhere in the scene, shown or hidden (the win panel is hidden until a win); "A/B" is
// child B of A, such as the drawn box of a target that receives beyond it.
Object* named(Engine& engine, const std::string& name) {
  const auto slash = name.find('/');
  const std::string first = name.substr(0, slash);
  Object* found = nullptr;
  walk(engine.scene_root(), [&](Object& o) {
    if (!found && o.name() == first) found = &o;
  });
  if (found && slash != std::string::npos) return found->find_child(name.substr(slash + 1));
  return found;
}

Object* board_of(Object& o) {
  for (Object* p = o.parent(); p; p = p->parent())
    if (auto* image = p->get<Image>(); image && image->sprite == "panel") return p;
  return nullptr;
}

// Inside the dotted rim of the panel art (1400x800: 80 from the sides, 72 from the top, 106 from
// the bottom).
Rect rim_of(const Object& board) {
  const Rect r = board.world_rect();
  return {r.x + r.w * 80 / 1400, r.y + r.h * 72 / 800, r.w * (1 - 160.f / 1400),
          r.h * (1 - 178.f / 800)};
}

bool inside(const Rect& a, const Rect& b) {
  const float e = 0.01f;
  return a.x >= b.x - e && a.y >= b.y - e && a.x + a.w <= b.x + b.w + e &&
         a.y + a.h <= b.y + b.h + e;
}
bool apart(const Rect& a, const Rect& b) {
  return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
}

// What the child sees of an object: a marker of the choice row stands for its piece.
Rect footprint(Object& o) {
  if (o.size() == Vec2{0, 0}) {
    const float s = kPieceSize * o.world_scale().x;
    return Rect::centered(o.world_position(), {s, s});
  }
  return o.world_rect();
}

TEST(LayoutFit, EveryPictureOfEveryCountAndScaleFitsItsBoardOnEveryShape) {
  for (const SceneCase& sc : kScenes) {
    for (Vec2 screen : kShapes) {
      SCOPED_TRACE(sc.scene + " at " + std::to_string(static_cast<int>(screen.x)) + "x" +
                   std::to_string(static_cast<int>(screen.y)));
      GameWorld world({.scene = sc.scene, .screen = screen});
      world.driver.step();
      Engine& engine = world.engine;
      const Rect screen_rect{0, 0, screen.x, screen.y};
      for (const Family& f : sc.families) {
        Object* tmpl = named(engine, f.tmpl);
        ASSERT_NE(tmpl, nullptr) << f.tmpl;
        for (int n = 1; n <= 9; ++n) {
          const std::string name = f.layouts + "[" + std::to_string(n - 1) + "]";
          Object* layout = named(engine, name);
          ASSERT_NE(layout, nullptr) << name;
          ASSERT_EQ(layout->child_count(), static_cast<std::size_t>(n)) << name;
          Object* board = board_of(*layout);
          ASSERT_NE(board, nullptr) << name;
          // The board is on the screen and clear of the buttons, the character and the pieces.
          EXPECT_TRUE(inside(board->world_rect(), screen_rect)) << name;
          for (const std::string& other : f.board_clear_of) {
            Object* o = named(engine, other);
            ASSERT_NE(o, nullptr) << other;
            EXPECT_TRUE(apart(board->world_rect(), footprint(*o)))
                << name << "'s board on " << other;
          }
          const Rect rim = rim_of(*board);
          for (float s : (*f.scales)[static_cast<std::size_t>(n - 1)]) {
            SCOPED_TRACE(name + " at scale " + std::to_string(s));
            const Vec2 size = tmpl->size() * s * layout->world_scale().x;
            std::vector<Rect> pictures;
            for (auto& marker : layout->children())
              pictures.push_back(Rect::centered(marker->world_position(), size));
            for (std::size_t i = 0; i < pictures.size(); ++i) {
              EXPECT_TRUE(inside(pictures[i], rim)) << "picture " << i << " crosses the rim";
              for (std::size_t j = i + 1; j < pictures.size(); ++j)
                EXPECT_TRUE(apart(pictures[i], pictures[j])) << "pictures " << i << ", " << j;
              for (const std::string& other : f.clear_of) {
                Object* o = named(engine, other);
                ASSERT_NE(o, nullptr) << other;
                EXPECT_TRUE(apart(pictures[i], footprint(*o)))
                    << "picture " << i << " on " << other;
              }
            }
          }
        }
      }
    }
  }
}

// A later activity's layouts are held to the same test: every scene of the catalogue may hold
// picture layouts only in the families listed above.
TEST(LayoutFit, EveryPictureLayoutOfTheCatalogueIsCheckedAbove) {
  std::set<std::string> listed;
  for (const SceneCase& sc : kScenes)
    for (const Family& f : sc.families) listed.insert(sc.scene + " " + f.layouts);
  const std::regex entry(R"((\w+)\[(\d+)\])");
  GameWorld world({.scene = ""});
  Engine& engine = world.engine;
  for (int index = 0; index < engine.scenes().count(); ++index) {
    if (!app::scene_ready(engine, index) || index == app::scene::Playground) continue;
    engine.load_scene(index);
    world.driver.step();
    const std::string scene = engine.scenes().name(index);
    walk(engine.scene_root(), [&](Object& o) {
      std::smatch m;
      const std::string name = o.name();
      if (!std::regex_match(name, m, entry) || o.child_count() != std::stoul(m[2]) + 1) return;
      for (auto& c : o.children())
        if (c->size() != Vec2{0, 0} || !c->components().empty()) return;
      EXPECT_TRUE(listed.count(scene + " " + m[1].str())) << scene << " " << name;
    });
  }
}

}  // namespace
}  // namespace nb::test
