// The question loop's shared rules on a two-drop question of its own, so that what the activities
// build on is held down without any one activity: the question state, several right drops to win,
// unlocks that never free a won question, and the two locking rules of an answer piece.
#include <gtest/gtest.h>

#include "activities/framework/activity_scene.h"
#include "activities/framework/question_controller.h"
#include "tests/platform/harness.h"

namespace nb::test {
namespace {

using activities::AnswerPiece;
using activities::AnswerPieceOf;
using activities::Locking;
using activities::QuestionController;
using activities::QuestionControllerOf;
using activities::QuestionRules;

class Pairs : public QuestionControllerOf<Pairs> {
 public:
  ObjRef Row;
  static CompRef<Pairs> instance;
  static const QuestionRules kRules;

  void Next() { begin_question(); }
  void on_start() override { instance = this; }
  std::string_view type_name() const override { return "Pairs"; }

 protected:
  const QuestionRules& rules() const override { return kRules; }
  Object& row() const override { return *Row; }
  Characters characters() const override { return {}; }
  Sequence itom_spawn() override {
    engine().log("read out");
    co_return;
  }
  Clip instruction() const override { return {}; }
};
CompRef<Pairs> Pairs::instance;
const QuestionRules Pairs::kRules = {
    .next_question = "Next", .hint_key = "Pairs_hint", .drops_to_win = 2};

class Tile : public AnswerPieceOf<Tile> {
 public:
  using AnswerPieceOf::AnswerPieceOf;
  std::string_view type_name() const override { return "Tile"; }

 protected:
  void touched() override {}
  Component* controller() const override { return Pairs::instance.get(); }
  const Canvas* canvas() const override { return nullptr; }
};

// Judged by the question loop; under the practice rule it only takes the piece, as a practice
// target does before it judges.
class Box : public ComponentOf<Box>, public DropHandler {
 public:
  int size = 0;
  bool practice = false;
  void on_drop(PointerEvent& event) override {
    AnswerPiece* piece = AnswerPiece::dropped(event);
    if (!piece) return;
    if (!practice) return Pairs::instance->judge(*this, size, *piece);
    piece->touch_image()->set_enabled(false);
    piece->object().set_world_position(object().world_position());
  }
  void animatiom_off() {}
  const Operations& operations() const override {
    static const Operations ops = Operations::of<Box>({{"animatiom_off", &Box::animatiom_off}});
    return ops;
  }
  std::string_view type_name() const override { return "Box"; }
};

// Tiles 1, 2 and 3 in a row at the bottom; boxes that take 1 and 2 above them.
SceneBuilder pairs_scene(Locking locking) {
  return [locking](Engine&, Object& root) {
    Object& canvas = World::canvas(root);
    Object& panel = canvas.add_child("Win_Panel");
    panel.add_child("title").add<Text>();
    panel.set_shown(false);
    Object& row = canvas.add_child("Row");
    for (int value = 1; value <= 3; ++value) {
      Object& tile = row.add_child("tile" + std::to_string(value));
      tile.set_size({100, 100});
      tile.set_local_position({-300.f + 200.f * static_cast<float>(value), 300});
      tile.add<Image>();
      tile.add<TouchGroup>();
      tile.add<Tile>(locking).size = value;
    }
    for (int value = 1; value <= 2; ++value) {
      Object& box = canvas.add_child("box" + std::to_string(value));
      box.set_size({140, 140});
      box.set_local_position({-450.f + 300.f * static_cast<float>(value), -200});
      box.add<Image>();
      auto& judge = box.add<Box>();
      judge.size = value;
      judge.practice = locking == Locking::ComponentSwitch;
    }
    auto& pairs = canvas.add<Pairs>();
    pairs.Row = &row;
    pairs.Win_Panel = &panel;
    pairs.win_title_text = panel.child(0);
  };
}

struct QuestionLoop : ::testing::Test {
  std::unique_ptr<World> world;
  void open(Locking locking) {
    world = std::make_unique<World>(
        std::vector<std::pair<std::string, SceneBuilder>>{{"Pairs", pairs_scene(locking)}});
  }
  Pairs& pairs() { return *Pairs::instance.get(); }
  Object& tile(int value) { return *world->engine.find("tile" + std::to_string(value)); }
  AnswerPiece& piece(int value) { return *tile(value).get<AnswerPiece>(); }
  void drop(int value, const std::string& on) {
    world->driver.drag(tile(value), world->driver.center_of(*world->engine.find(on)));
  }
  int logged(const std::string& line) {
    int n = 0;
    for (auto& l : world->trace("log")) n += l == line;
    return n;
  }
};

TEST_F(QuestionLoop, SeveralRightDropsWinOnlyAtTheLastAndUnlocksNeverFreeAWonQuestion) {
  open(Locking::OwnSwitch);
  EXPECT_EQ(pairs().state(), QuestionController::State::LayingOut);
  drop(1, "box1");
  EXPECT_EQ(logged("CORRECT"), 1);
  EXPECT_EQ(pairs().rightDrop, 1);
  EXPECT_TRUE(piece(1).placed());
  EXPECT_FALSE(piece(1).dragging_on());
  // A placed piece gathers at the end of the row, so restart_drag's first pieces are the free ones.
  EXPECT_EQ(tile(1).sibling_index(), 2u);
  world->driver.run_for(1.2);
  EXPECT_NE(pairs().state(), QuestionController::State::Won);
  EXPECT_FALSE(pairs().Win_Panel->shown());

  drop(3, "box2");
  EXPECT_EQ(logged("WRONG"), 1);
  EXPECT_FALSE(piece(2).dragging_on());
  EXPECT_FALSE(piece(3).placed());
  world->driver.run_for(0.75);
  EXPECT_TRUE(piece(2).dragging_on());  // the returning piece's "restart_drag" at 0.7 s

  drop(2, "box2");
  EXPECT_EQ(pairs().state(), QuestionController::State::Won);
  EXPECT_EQ(pairs().rightDrop, 2);
  // The wrong drop's "Start_wrong_drag" (1.8 s) and later unlocks leave the won row frozen.
  pairs().invoke("restart_drag", 0);
  world->driver.run_for(1.05);
  for (int value : {1, 2, 3}) EXPECT_FALSE(piece(value).dragging_on()) << value;
  EXPECT_TRUE(pairs().Win_Panel->shown());
  EXPECT_EQ(logged("read out"), 1);

  pairs().Next();
  EXPECT_EQ(pairs().state(), QuestionController::State::LayingOut);
  EXPECT_EQ(pairs().rightDrop, 0);
  EXPECT_FALSE(pairs().Win_Panel->shown());
}

// The guided activities lock a piece by its own switch and keep a placed piece's touch image off;
// the practice tests switch the whole component and turn the image back on at every drag end.
TEST_F(QuestionLoop, EachLockingRuleLocksAReturningPieceAndKnowsAKeptOne) {
  for (Locking locking : {Locking::OwnSwitch, Locking::ComponentSwitch}) {
    SCOPED_TRACE(locking == Locking::OwnSwitch ? "own switch" : "component switch");
    open(locking);
    const bool practice = locking == Locking::ComponentSwitch;

    world->driver.drag(tile(3), world->driver.center_of(tile(3)) + Vec2{0, -120});
    EXPECT_FALSE(piece(3).dragging_on());
    EXPECT_EQ(piece(3).enabled(), !practice);
    EXPECT_TRUE(piece(1).dragging_on());
    world->driver.run_for(0.25);
    EXPECT_NEAR(tile(3).local_position().y, 300, 0.5f);  // home again after its 0.2 s glide
    world->driver.run_for(0.5);
    EXPECT_TRUE(piece(3).dragging_on());
    EXPECT_TRUE(piece(3).enabled());

    drop(1, "box1");
    EXPECT_TRUE(piece(1).placed());
    EXPECT_EQ(piece(1).touch_image()->enabled(), practice);
    EXPECT_NEAR(tile(1).world_position().x, world->engine.find("box1")->world_position().x, 0.5f);
    world.reset();
  }
}

}  // namespace
}  // namespace nb::test
