// The counting activity played through the headless driver: right and wrong drops with their
// timings, the hint hand, the idle prompt, skipping, tapping to count, and the question rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>

#include "activities/counting/count_manager.h"
#include "activities/counting/count_pieces.h"
#include "activities/counting/counting_scene.h"
#include "activities/framework/question_loop.h"
#include "core/audio/audio_controller.h"
#include "core/frame/prefs_keys.h"
#include "tests/app/game_world.h"

namespace nb::test {
namespace {

using activities::AnswerPiece;
using activities::CountManager;

// Delays land on whole frames; waits for silence and the idle timer may take one frame more.
constexpr double kExact = 0.002;
constexpr double kFrameSlack = 2.0 / 60 + 0.002;

void expect_at(Vec2 actual, Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 0.5f);
  EXPECT_NEAR(actual.y, expected.y, 0.5f);
}

class CountingTest : public ::testing::Test {
 protected:
  std::unique_ptr<GameWorld> world;

  // One game at a time: the persistent objects keep the first copy of the process.
  void start(GameWorldOptions options = {}) {
    world.reset();
    world = std::make_unique<GameWorld>(options);
  }
  CountManager& manager() { return *CountManager::instance_CountManager.get(); }
  Object& row() { return *manager().McqParent; }

  std::vector<Object*> live_children(Object& parent) {
    std::vector<Object*> out;
    for (auto& c : parent.children())
      if (!c->removing()) out.push_back(c.get());
    return out;
  }
  std::vector<Object*> pieces() { return live_children(row()); }
  std::vector<Object*> items() {
    std::vector<Object*> out;
    for (Object* o : live_children(*manager().Main_obj))
      if (o->get<activities::countClick>()) out.push_back(o);
    return out;
  }
  AnswerPiece& piece(Object& o) { return *o.get<AnswerPiece>(); }

  // Runs until the question's pictures and its three pieces are all there.
  void until_laid_out() {
    world->run_until([&] {
      return CountManager::instance_CountManager && manager().aA > 0 && pieces().size() == 3 &&
             static_cast<int>(items().size()) == manager().aA;
    });
  }
  Object& piece_of(int value) {
    for (Object* o : pieces())
      if (piece(*o).size == value) return *o;
    throw std::runtime_error("no piece with that value");
  }
  Object& right_piece() { return piece_of(manager().aA); }
  Object& wrong_piece() {
    for (Object* o : pieces())
      if (piece(*o).size != manager().aA) return *o;
    throw std::runtime_error("no wrong piece");
  }
  void drop_on_target(Object& p) {
    world->driver.drag(p, world->driver.center_of(*manager().ans_obj));
  }
  bool all_dragging(bool on) {
    auto all = pieces();
    return std::all_of(all.begin(), all.end(),
                       [&](Object* o) { return piece(*o).dragging_on() == on; });
  }
  // Taps the skip button and runs the frame in which the new question begins.
  void tap_skip() {
    world->driver.tap(*world->find("skip_button"));
    world->driver.step();
  }
};

TEST_F(CountingTest, RightDropPraisesOpensTheWinPanelCountsAloudAndMovesOn) {
  start();
  until_laid_out();
  const int aA = manager().aA;
  const int kind = manager().Random_itom;
  drop_on_target(right_piece());
  const double t0 = world->first("log", "CORRECT");
  ASSERT_GE(t0, 0);

  EXPECT_NEAR(world->first("sound", "sound Drop_clip", t0), t0, kExact);
  EXPECT_NEAR(world->first("anim", "Count_Charecter right 1", t0), t0, kExact);
  // The whole question froze: no piece drags, no picture counts.
  EXPECT_TRUE(all_dragging(false));
  for (Object* item : items()) EXPECT_FALSE(item->get<TapArea>()->enabled());
  // The piece stays on the target.
  EXPECT_TRUE(piece(right_piece()).placed());
  EXPECT_NEAR(right_piece().world_position().x, manager().ans_obj->world_position().x, 0.5f);

  world->run_until([&] { return manager().Win_Panel->shown(); });
  EXPECT_NEAR(world->now(), t0 + 1.0, kExact);
  const std::string title = manager().win_title_text->get<Text>()->text();
  EXPECT_TRUE(std::count(manager().win_titlename.begin(), manager().win_titlename.end(), title));
  EXPECT_NEAR(world->first("sound", "sound Right_ans[0]", t0), t0 + 0.6, kExact);
  EXPECT_NEAR(world->first("anim", "Count_Charecter right 0", t0), t0 + 0.1, kExact);

  world->run_until([&] { return world->first("log", "Reset", t0) >= 0; });
  const double reset = world->first("log", "Reset", t0);
  EXPECT_FALSE(manager().Win_Panel->shown());

  // Everything said from the opening of the panel to the next question, in order.
  std::vector<TraceEvent> said;
  for (auto& e : world->events(t0 + 1.0))
    if (e.kind == "sound" && e.t < reset) said.push_back(e);
  ASSERT_EQ(static_cast<int>(said.size()), aA + 2);
  double expected = t0 + 1.0 + 1.2 + 0.15;
  double end_of_clip = 0;
  for (int i = 1; i <= aA; ++i) {
    const auto& e = said[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(e.text, "sound number_sound[" + std::to_string(i) + "]");
    // Each number waits for the one before to finish, then 0.15 s for its picture.
    EXPECT_GE(e.t, expected - kExact) << i;
    EXPECT_LE(e.t, expected + kFrameSlack) << i;
    end_of_clip = e.t + world->clip_seconds("number_" + std::to_string(i));
    expected = end_of_clip + 0.15;
  }
  const auto& number = said[static_cast<std::size_t>(aA)];
  const auto& name = said[static_cast<std::size_t>(aA + 1)];
  EXPECT_EQ(number.text, "sound number_sound[" + std::to_string(aA) + "]");
  EXPECT_NEAR(number.t, end_of_clip + 0.5, kFrameSlack);
  EXPECT_EQ(name.text, "sound itom_sound[" + std::to_string(kind) + "]");
  EXPECT_NEAR(name.t, number.t + world->clip_seconds("number_" + std::to_string(aA)), kFrameSlack);
  // The line names the count and the picture, shown just before the number is said again.
  const std::string line = std::to_string(aA) + " " +
                           std::string(activities::kItemNames[static_cast<std::size_t>(kind)]);
  EXPECT_NEAR(world->first("text", "win__itom_text " + line, t0), number.t, kExact);
  // The next question comes 1 s after the name.
  EXPECT_NEAR(reset, name.t + world->clip_seconds("item_" + std::to_string(kind)) + 1.0,
              kFrameSlack);
  EXPECT_NEAR(world->first("sound", "sound BubbleEffect_Clip", reset), reset, kExact);
  EXPECT_EQ(world->times("log", "CORRECT").size(), 1u);
}

TEST_F(CountingTest, WrongDropReturnsThePieceFreezesTheRowAndFreesItAfterSevenTenths) {
  start();
  until_laid_out();
  Object& wrong = wrong_piece();
  const Vec2 home = wrong.world_position();
  drop_on_target(wrong);
  const double t0 = world->first("log", "WRONG");
  ASSERT_GE(t0, 0);
  EXPECT_NEAR(world->first("anim", "Count_Charecter wrong1 1"), t0, kExact);
  EXPECT_TRUE(all_dragging(false));
  EXPECT_FALSE(piece(wrong).placed());

  world->run_for(0.25);
  EXPECT_NEAR(wrong.world_position().x, home.x, 0.5f);
  EXPECT_NEAR(wrong.world_position().y, home.y, 0.5f);
  EXPECT_NEAR(world->first("anim", "Count_Charecter wrong1 0"), t0 + 0.1, kExact);
  world->run_until([&] { return world->now() >= t0 + 0.65; });
  EXPECT_TRUE(all_dragging(false));
  world->run_until([&] { return world->now() >= t0 + 0.7; });
  EXPECT_TRUE(all_dragging(true));
  EXPECT_NEAR(world->first("sound", "sound Wrong_ans[0]", t0), t0 + 0.6, kExact);
  EXPECT_FALSE(manager().Win_Panel->shown());

  // Free again means it: the right piece is accepted now.
  drop_on_target(right_piece());
  EXPECT_GE(world->first("log", "CORRECT"), 0);
}

TEST_F(CountingTest, AWrongPieceShakesNotThisOneOnItsWayHomeButAMissedTargetDoesNot) {
  start();
  until_laid_out();
  Object& wrong = wrong_piece();
  Object& picture = *wrong.find_child("sprite");
  drop_on_target(wrong);
  // A tile of 210 units swings 18.9 to each side and blushes to 150/255 green, then rests.
  const auto refused = world->watch(picture, 0, 0.5);
  EXPECT_NEAR(refused.widest, 18.9f, 0.5f);
  EXPECT_NEAR(refused.least_green, 0.59f, 0.02f);
  EXPECT_FLOAT_EQ(refused.end_offset, 0);
  EXPECT_FLOAT_EQ(refused.end_green, 1);

  world->run_until([&] { return all_dragging(true); });
  Object& moved = wrong_piece();
  world->driver.drag(moved,
                     moved.world_position() + Vec2{0, -260} * manager().MyCanvas->scale_factor());
  const auto missed = world->watch(*moved.find_child("sprite"), 0, 0.5);
  EXPECT_FLOAT_EQ(missed.widest, 0);
  EXPECT_FLOAT_EQ(missed.least_green, 1);
}

TEST_F(CountingTest, ReleaseBesideTheTargetReturnsAndLocksOnlyThatPiece) {
  start();
  until_laid_out();
  Object& moved = *pieces()[1];
  const Vec2 home = moved.world_position();
  const float scale = manager().MyCanvas->scale_factor();
  const double since = world->now();
  world->driver.drag(moved, home + Vec2{0, -260} * scale);
  const double released = world->now();

  EXPECT_FALSE(piece(moved).dragging_on());
  for (Object* o : pieces()) {
    if (o != &moved) {
      EXPECT_TRUE(piece(*o).dragging_on());
    }
  }
  world->run_for(0.22);
  EXPECT_NEAR(moved.world_position().y, home.y, 0.5f);
  world->run_until([&] { return world->now() >= released + 0.7 - kExact; });
  EXPECT_TRUE(all_dragging(true));

  world->run_for(2);
  EXPECT_TRUE(world->texts("anim", since).empty());
  for (const auto& line : world->texts("log", since))
    EXPECT_TRUE(line != "WRONG" && line != "CORRECT");
  for (const auto& s : world->texts("sound", since))
    EXPECT_EQ(s.find("Wrong_ans"), std::string::npos);
}

TEST_F(CountingTest, AnUnlockScheduledBeforeARightDropDoesNotFreeTheRowAgain) {
  start();
  until_laid_out();
  Object& wrong = wrong_piece();
  world->driver.drag(wrong,
                     wrong.world_position() + Vec2{0, -260} * manager().MyCanvas->scale_factor());
  const double released = world->now();
  // Within the returning piece's 0.7 s lock, the right answer.
  drop_on_target(right_piece());
  ASSERT_GE(world->first("log", "CORRECT", released), 0);
  world->run_until([&] { return world->now() >= released + 0.75; });
  EXPECT_TRUE(all_dragging(false));
  // A second drop during the celebration is not judged.
  drop_on_target(wrong_piece());
  EXPECT_EQ(world->times("log", "WRONG", released).size(), 0u);
}

TEST_F(CountingTest, HintHandShowsUntilTheFirstTouchAndNeverAfterARestart) {
  TempPrefs prefs;
  start({.prefs_file = prefs.path});
  EXPECT_TRUE(manager().Hint_on);
  for (int question = 0; question < 2; ++question) {
    until_laid_out();
    const double laid_out = world->times("sound", "sound BubbleEffect_Clip").back();
    world->run_until([&] { return world->find("Hint_hand") != nullptr; });
    EXPECT_NEAR(world->now(), laid_out + 1.0, kExact);
    Object* hand = world->find("Hint_hand");
    const Vec2 from = manager().mcq_pos[static_cast<std::size_t>(manager().pos1)]->world_position();
    EXPECT_NEAR(hand->world_position().x, from.x, 0.5f);
    EXPECT_NEAR(right_piece().world_position().x, from.x, 0.5f);
    world->run_for(0.3 + 1.5);
    const Vec2 to = manager().ans_obj->world_position();
    EXPECT_NEAR(hand->world_position().x, to.x, 0.5f);
    EXPECT_NEAR(hand->world_position().y, to.y, 0.5f);
    // Removed after 2 s and shown again from the piece.
    world->run_for(0.25);
    ASSERT_TRUE(world->find("Hint_hand"));
    EXPECT_NEAR(world->find("Hint_hand")->world_position().x, from.x, 0.5f);
    // Skipping is not touching a piece: the next question shows the hand as well.
    if (question == 0) tap_skip();
  }

  // The first touch on any piece ends it within the frame, even without a drop.
  world->driver.pointer_down(world->driver.center_of(wrong_piece()));
  world->driver.step();
  EXPECT_FALSE(world->find("Hint_hand"));
  EXPECT_FALSE(manager().Hint_on);
  world->driver.pointer_up();
  world->run_until([&] { return world->engine.prefs().get_int(app::key::Count_hint) == 1; }, 2.1);
  tap_skip();
  world->run_for(5);
  EXPECT_FALSE(world->find("Hint_hand"));

  world.reset();
  start({.prefs_file = prefs.path});
  EXPECT_FALSE(manager().Hint_on);
  for (int i = 0; i < 8 * 60; ++i) {
    world->driver.step();
    ASSERT_FALSE(world->find("Hint_hand")) << "at " << world->now();
  }
}

// The layout decides on the hint by the saved key, not by Hint_on: a touch during the layout
// still lets the hint sequence run once and save the key, so the hand stays away after a restart.
TEST_F(CountingTest, TouchDuringTheFirstLayoutSavesTheHintKeySoARestartShowsNoHand) {
  TempPrefs prefs;
  start({.prefs_file = prefs.path});
  world->run_until([&] { return CountManager::instance_CountManager && pieces().size() == 1; });
  world->driver.pointer_down(world->driver.center_of(*pieces().front()));
  world->driver.step();
  world->driver.pointer_up();
  EXPECT_FALSE(manager().Hint_on);
  EXPECT_EQ(world->engine.prefs().get_int(app::key::Count_hint), 0);
  until_laid_out();
  world->run_for(1.1);
  EXPECT_EQ(world->engine.prefs().get_int(app::key::Count_hint), 1);
  EXPECT_FALSE(world->find("Hint_hand"));

  world.reset();
  start({.prefs_file = prefs.path});
  EXPECT_FALSE(manager().Hint_on);
  until_laid_out();
  world->run_for(3);
  EXPECT_FALSE(world->find("Hint_hand"));
}

TEST_F(CountingTest, IdlePromptEveryThirteenSecondsButNotWhileAFingerRestsOrTheWinPanelShows) {
  start();
  const double started = world->first("scene", "3 Counting");
  world->run_until([&] { return world->times("anim", "Count_Charecter wait 1").size() >= 2; }, 40);
  const auto waits = world->times("anim", "Count_Charecter wait 1");
  EXPECT_NEAR(waits[0], started + 13, kFrameSlack);
  EXPECT_NEAR(waits[1], waits[0] + 13, kFrameSlack);
  world->run_for(2);
  EXPECT_NEAR(world->first("anim", "Count_Charecter wait 0", waits[0]), waits[0] + 0.2, kExact);
  EXPECT_NEAR(world->first("sound", "sound No_ans[0]"), waits[0] + 1.5, kExact);
  EXPECT_NEAR(world->first("sound", "sound No_ans[1]"), waits[1] + 1.5, kExact);

  // A finger resting on the screen holds the timer.
  const double held = world->now();
  world->driver.pointer_down({2, 2});
  world->run_for(20);
  world->driver.pointer_up();
  EXPECT_TRUE(world->times("anim", "Count_Charecter wait 1", held).empty());

  // The win panel holds it too; it runs again from the next question.
  until_laid_out();
  drop_on_target(right_piece());
  const double won = world->now();
  world->run_until([&] { return world->first("log", "Reset", won) >= 0; });
  const double next = world->first("log", "Reset", won);
  world->run_until([&] { return !world->times("anim", "Count_Charecter wait 1", won).empty(); },
                   20);
  EXPECT_NEAR(world->first("anim", "Count_Charecter wait 1", won), next + 13, kFrameSlack);
}

TEST_F(CountingTest, SkipWhileCountingAloudStartsOneNewQuestionAndSilencesTheCount) {
  start();
  until_laid_out();
  drop_on_target(right_piece());
  world->run_until([&] { return !world->times("sound", "sound number_sound[1]").empty(); });
  const int before = manager().aA;
  tap_skip();
  const double skipped = world->first("sound", "sound Button_Clip");
  ASSERT_GE(skipped, 0);
  world->run_for(0.05);
  EXPECT_EQ(world->times("log", "Reset", skipped).size(), 1u);
  EXPECT_FALSE(manager().Win_Panel->shown());
  EXPECT_NE(manager().aA, before);
  world->run_for(10);
  EXPECT_EQ(world->times("log", "Reset", skipped).size(), 1u);
  for (const auto& s : world->texts("sound", skipped))
    EXPECT_TRUE(s == "sound Button_Clip" || s == "sound BubbleEffect_Clip") << s;
}

TEST_F(CountingTest, SkipAfterTheWinSequenceScheduledItsOwnQuestionGivesOneMore) {
  start();
  until_laid_out();
  const int kind = manager().Random_itom;
  drop_on_target(right_piece());
  const std::string name = "sound itom_sound[" + std::to_string(kind) + "]";
  world->run_until([&] { return !world->times("sound", name).empty() && app::sound_silent(); });
  // Late in the second before the sequence's own question, so that the skip's question is still
  // being laid out when that one begins.
  world->run_for(0.85);
  tap_skip();
  const double skipped = world->first("sound", "sound Button_Clip");
  world->run_for(1.5);
  // Two new questions: the skip's, then the one the win sequence had already scheduled.
  const auto resets = world->times("log", "Reset", skipped);
  ASSERT_EQ(resets.size(), 2u);
  EXPECT_LT(resets[1] - resets[0], 1.0);
  // The second replaced the first whole: one layout, nothing left over from the first.
  until_laid_out();
  world->run_for(2);
  EXPECT_EQ(pieces().size(), 3u);
  EXPECT_EQ(static_cast<int>(items().size()), manager().aA);
  EXPECT_EQ(static_cast<int>(live_children(*manager().Main_obj).size()), manager().aA);
}

TEST_F(CountingTest, SkipSoonAfterARightDropStillLetsThePendingWinPanelOpen) {
  start();
  until_laid_out();
  drop_on_target(right_piece());
  const double t0 = world->first("log", "CORRECT");
  tap_skip();
  world->run_until([&] { return manager().Win_Panel->shown(); }, 2);
  EXPECT_NEAR(world->now(), t0 + 1.0, kExact);
  world->run_until([&] { return !manager().Win_Panel->shown(); }, 20);
  EXPECT_EQ(world->times("log", "Reset", t0).size(), 2u);
}

TEST_F(CountingTest, NumbersKindsScalesAndSlotsFollowTheirRulesOverManyQuestions) {
  start({.seed = 42});
  world->run_until([&] { return CountManager::instance_CountManager && manager().aA > 0; });
  std::map<int, int> numbers;
  std::vector<int> alone, group;
  int previous = 0;
  for (int q = 0; q < 300; ++q) {
    const CountManager& m = manager();
    ASSERT_GE(m.aA, 1);
    ASSERT_LE(m.aA, 9);
    ASSERT_NE(m.aA, previous) << "question " << q;
    previous = m.aA;
    ++numbers[m.aA];
    EXPECT_EQ(m.val1, m.aA - 1);
    EXPECT_EQ(std::set<int>({m.val1, m.val2, m.val3}).size(), 3u);
    EXPECT_TRUE(m.val2 >= 0 && m.val2 <= 8 && m.val3 >= 0 && m.val3 <= 8);
    EXPECT_EQ(std::set<int>({m.pos1, m.pos2, m.pos3}), std::set<int>({0, 1, 2}));
    (m.aA == 1 ? alone : group).push_back(m.Random_itom);
    const std::set<int> pool = m.aA == 1 ? std::set<int>{0, 1, 7, 8} : std::set<int>{2, 3, 4, 5, 6};
    EXPECT_TRUE(pool.count(m.Random_itom)) << "aA " << m.aA << " kind " << m.Random_itom;
    // The picture scale for 1 to 9 pictures.
    constexpr float kScale[] = {0.7f, 0.5f, 0.5f, 0.45f, 0.35f, 0.3f, 0.3f, 0.3f, 0.3f};
    const Vec2 scale = m.itoms[static_cast<std::size_t>(m.Random_itom)]->scale();
    EXPECT_FLOAT_EQ(scale.x, kScale[m.aA - 1]) << "aA " << m.aA;
    EXPECT_FLOAT_EQ(scale.y, kScale[m.aA - 1]) << "aA " << m.aA;
    EXPECT_EQ(m.win_itom[static_cast<std::size_t>(m.Random_itom)]->scale(), scale);

    if (q < 12) {
      // The layout puts the right number in slot pos1 and the pictures on their markers.
      until_laid_out();
      auto at = [&](int slot) {
        return m.mcq_pos[static_cast<std::size_t>(slot)]->world_position();
      };
      expect_at(piece_of(m.aA).world_position(), at(m.pos1));
      expect_at(piece_of(m.val2 + 1).world_position(), at(m.pos2));
      expect_at(piece_of(m.val3 + 1).world_position(), at(m.pos3));
      const Object& layout = *m.positions[static_cast<std::size_t>(m.aA - 1)];
      const auto pictures = items();
      for (std::size_t i = 0; i < pictures.size(); ++i) {
        expect_at(pictures[i]->world_position(), layout.child(i)->world_position());
        EXPECT_EQ(pictures[i]->name(),
                  activities::kItemNames[static_cast<std::size_t>(m.Random_itom)]);
      }
    }
    tap_skip();
    world->run_until([&] { return manager().aA != previous; }, 1);
  }
  for (int n = 1; n <= 9; ++n) EXPECT_GE(numbers[n], 15) << n;
  for (const auto* dealt : {&alone, &group})
    for (std::size_t i = 1; i < dealt->size(); ++i) EXPECT_NE((*dealt)[i], (*dealt)[i - 1]);
  ASSERT_GE(group.size(), 6u);
  EXPECT_EQ(std::set<int>(group.begin(), group.begin() + 5).size(), 5u);
  ASSERT_GE(alone.size(), 4u);
  EXPECT_EQ(std::set<int>(alone.begin(), alone.begin() + 4).size(), 4u);
}

// Nine pictures on a 4:3 phone are drawn some 34 dp wide; a finger that lands beside one, or
// between two, still counts the one it meant.
TEST_F(CountingTest, ATapBesideAPictureCountsItAndOneBetweenTwoCountsTheNearer) {
  start({.seed = 3, .screen = {1440, 1080}});
  until_laid_out();
  ASSERT_EQ(manager().aA, 9) << "pick a seed whose first question has nine";
  const auto pictures = items();
  Object& first = *pictures[0];
  Object& second = *pictures[1];
  const Rect drawn = first.world_rect();
  ASSERT_LT(drawn.h, 100);
  ASSERT_NEAR(second.world_position().y, first.world_position().y, 0.5f) << "not one row";

  // 12 px above the drawing.
  world->driver.pointer_down({drawn.center().x, drawn.y - 12});
  world->driver.step();
  world->driver.pointer_up();
  world->driver.step();
  EXPECT_EQ(manager().CountNo, 1);
  EXPECT_FALSE(first.get<TapArea>()->enabled());

  // Between the second and the third, nearer the second.
  Object& third = *pictures[2];
  const Vec2 a = second.world_position(), b = third.world_position();
  world->driver.pointer_down(a + (b - a) * 0.4f);
  world->driver.step();
  world->driver.pointer_up();
  world->driver.step();
  EXPECT_EQ(manager().CountNo, 2);
  EXPECT_FALSE(second.get<TapArea>()->enabled());
  EXPECT_TRUE(third.get<TapArea>()->enabled());
  std::vector<Object*> labels;
  for (Object* o : live_children(*manager().Main_obj))
    if (o->name() == "countImageNo") labels.push_back(o);
  ASSERT_EQ(labels.size(), 2u);
  expect_at(labels[0]->world_position(), first.world_position());
  expect_at(labels[1]->world_position(), second.world_position());
}

TEST_F(CountingTest, TappingPicturesCountsEachOnceInTappingOrderUntilTheAnswer) {
  start({.seed = 3});
  // Tap the first picture while the rest are still appearing.
  world->run_until([&] { return CountManager::instance_CountManager && !items().empty(); });
  ASSERT_GE(manager().aA, 3) << "pick a seed whose first question has three or more";
  world->driver.tap(*items()[0]);
  until_laid_out();
  const int aA = manager().aA;
  auto pictures = items();
  std::vector<Object*> order{pictures[0]};
  for (int i = aA - 1; i >= 1; --i) order.push_back(pictures[static_cast<std::size_t>(i)]);
  for (std::size_t i = 1; i < order.size(); ++i) world->driver.tap(*order[i]);
  world->driver.tap(*order[0]);  // once counted, a picture takes no more taps

  EXPECT_EQ(manager().CountNo, aA);
  std::vector<std::string> counted, said;
  for (const auto& l : world->texts("log"))
    if (!l.empty() && std::isdigit(static_cast<unsigned char>(l[0]))) counted.push_back(l);
  for (const auto& s : world->texts("sound"))
    if (s.rfind("sound number_sound[", 0) == 0) said.push_back(s);
  ASSERT_EQ(static_cast<int>(counted.size()), aA);
  ASSERT_EQ(static_cast<int>(said.size()), aA);
  std::vector<Object*> labels;
  for (Object* o : live_children(*manager().Main_obj))
    if (o->name() == "countImageNo") labels.push_back(o);
  ASSERT_EQ(static_cast<int>(labels.size()), aA);
  for (int n = 1; n <= aA; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    EXPECT_EQ(counted[i], std::to_string(n));
    EXPECT_EQ(said[i], "sound number_sound[" + std::to_string(n) + "]");
    EXPECT_EQ(labels[i]->get<Text>()->text(), std::to_string(n));
    expect_at(labels[i]->world_position(), order[i]->world_position());
  }

  // After the answer no picture counts, not even those laid out after the first label: count
  // afresh so that every tap area is on, then answer.
  manager().ResetCounting();
  drop_on_target(right_piece());
  for (Object* item : items()) EXPECT_FALSE(item->get<TapArea>()->enabled());
  world->driver.tap(*items().back());
  EXPECT_EQ(manager().CountNo, 0);
  world->run_until(
      [&] { return world->first("log", "Reset", world->first("log", "CORRECT")) >= 0; });
  EXPECT_EQ(manager().CountNo, 0);
}

TEST_F(CountingTest, PiecesFollowTheFingerAndLandOnEveryScreenShape) {
  for (Vec2 screen : {Vec2{1440, 1080}, Vec2{1920, 1080}, Vec2{2520, 1080}, Vec2{1280, 800}}) {
    start({.screen = screen});
    until_laid_out();
    Object& p = right_piece();
    const Vec2 from = world->driver.center_of(p);
    const Vec2 to = world->driver.center_of(*manager().ans_obj);
    world->driver.pointer_down(from);
    world->driver.step();
    for (int i = 1; i <= 4; ++i) {
      const Vec2 at = lerp(from, to, static_cast<float>(i) / 5);
      world->driver.pointer_move(at);
      world->driver.step();
      EXPECT_NEAR(p.world_position().x, at.x, 0.5f) << screen.x << "x" << screen.y;
      EXPECT_NEAR(p.world_position().y, at.y, 0.5f) << screen.x << "x" << screen.y;
    }
    world->driver.pointer_move(to);
    world->driver.step();
    world->driver.pointer_up();
    world->driver.step();
    EXPECT_GE(world->first("log", "CORRECT"), 0) << screen.x << "x" << screen.y;
    // Everything the child touches is on the screen.
    for (const char* name : {"ans_obj", "skip_button", "Count_Charecter"}) {
      const Rect r = world->find(name)->world_rect();
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.x && r.y + r.h <= screen.y) << name;
    }
    for (Object* o : pieces()) {
      const Rect r = o->world_rect();
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.x && r.y + r.h <= screen.y);
    }
  }
}

}  // namespace
}  // namespace nb::test
