// The addition and subtraction puzzle and quiz played through the headless driver: the sums and
// their second numbers, the three slots of Puzzle and the one of Quiz, slots that hold their piece,
// the fixed numbers of Quiz, the hint keys of each operation and mode, the win panel's read-out
// and skipping it, and the scene's keys naming no mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "activities/addsub/puzzle_manager.h"
#include "activities/addsub/puzzle_pieces.h"
#include "activities/addsub/sums.h"
#include "activities/framework/answer_piece.h"
#include "core/audio/audio_controller.h"
#include "core/frame/prefs_keys.h"
#include "tests/activities/sum_scene_test.h"
#include "tests/app/game_world.h"

namespace nb::test {
namespace {

using activities::AnswerPiece;
using activities::Puzzle_Drag;
using activities::Puzzle_Drop;
using activities::Puzzle_manager;
using app::Audio_controller;

// Tolerance in seconds for moments that the event log or the clock must give exactly, wide enough
// only for rounding.
constexpr double kExact = 0.002;
// Two sixtieths of a second plus the 0.002 of kExact, about 0.035 s together, for moments that may
// be seen a frame or two late.
constexpr double kFrameSlack = 2.0 / 60 + 0.002;

// One operation and one way of playing. Two booleans cannot say "neither" or "both", so tests that
// need such keys go through start_with instead.
struct Mode {
  bool addition;
  bool puzzle;
  std::string name() const {
    return std::string(addition ? "addition " : "subtraction ") + (puzzle ? "puzzle" : "quiz");
  }
};
const Mode kModes[] = {{true, true}, {true, false}, {false, true}, {false, false}};

// Compares each axis separately with half a unit of play, so float error from nested transforms
// does not fail a test. The text in what names the object in the failure.
void expect_at(Vec2 actual, Vec2 expected, const std::string& what = "") {
  EXPECT_NEAR(actual.x, expected.x, 0.5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.5f) << what;
}

// Drives one PuzzleQuiz scene at a time. A test may call start several times, so references to the
// manager, pieces and slots are taken after the start they belong to.
class PuzzleTest : public SumSceneTest<Puzzle_manager> {
 protected:
  // The keys are written as the home screen and the menu write them, then the scene opens.
  void start(Mode mode, std::uint64_t seed = 1, const std::string& prefs_file = "") {
    // Each boolean becomes a pair of opposite keys. A subtraction quiz, for example, writes add 0,
    // sub 1, puzzle 0, quiz 1.
    start_with(mode.addition ? 1 : 0, mode.addition ? 0 : 1, mode.puzzle ? 1 : 0,
               mode.puzzle ? 0 : 1, seed, prefs_file);
  }
  // Takes the four keys raw, so a test can also write combinations that no Mode expresses, such as
  // both operations at once.
  void start_with(int add, int sub, int puzzle, int quiz, std::uint64_t seed = 1,
                  const std::string& prefs_file = "") {
    // The menu has chosen the boy's voice.
    open("PuzzleQuiz",
         {{app::key::Addition_bool, add},
          {app::key::Subtraction_bool, sub},
          {app::key::Puzzle_bool, puzzle},
          {app::key::Quiz_bool, quiz},
          {app::key::BOY, 1},
          {app::key::GIRl, 0}},
         seed, prefs_file);
  }
  // Reads the static instance afresh on each call and dereferences it unchecked, so a scene
  // holding the manager must be open.
  Puzzle_manager& manager() override { return *Puzzle_manager::instance_Puzzle_manager.get(); }
  Audio_controller& audio() { return *Audio_controller::instance_audioC.get(); }

  // In Puzzle these are the three slots in the order Number_1, Number_2, Ans; in Quiz they are the
  // two fixed numbers.
  std::vector<Object*> sum_objects() { return live_children(*manager().Obj_Parent); }
  // Finds the nth free piece with this digit, counting from 0. The countdown stands last in the
  // condition, so only matching unplaced pieces use it up: with two free 2s and nth 1, the first 2
  // lowers nth to 0 and the second is returned. Once one 2 is placed, nth 0 gives the other.
  Object& piece_of(int digit, int nth = 0) {
    for (Object* o : pieces())
      if (o->get<AnswerPiece>()->size == digit && !o->get<AnswerPiece>()->placed() && nth-- == 0)
        return *o;
    // ADD_FAILURE records the failure but does not leave the function, so a reference must still
    // be returned. The first piece serves, which requires that the row is not empty.
    ADD_FAILURE() << "no free piece " << digit;
    return *pieces().front();
  }
  // Meant for Puzzle, where i is 0 for Number_1, 1 for Number_2 and 2 for Ans. The index is not
  // checked, so the question must be laid out first.
  Object& slot(int i) { return *sum_objects()[static_cast<std::size_t>(i)]; }
  // all_dragging(false) is not the opposite of all_dragging(true): a row with some pieces free and
  // some locked fails both. An empty row passes both.
  bool all_dragging(bool on) {
    auto all = pieces();
    return std::all_of(all.begin(), all.end(),
                       [&](Object* o) { return o->get<AnswerPiece>()->dragging_on() == on; });
  }
  // Puts the question's answer in place: the three pieces on their slots, or the result on the
  // Quiz answer slot.
  void answer() {
    Puzzle_manager& m = manager();
    if (m.Puzzle_bool) {
      // Equal digits need no special care, because piece_of skips placed pieces. For 2+2=4 the
      // first drop uses one 2 and the second drop finds the other.
      const int digits[] = {m.Number_1, m.Number_2, m.Ans};
      for (int i = 0; i < 3; ++i) drop(piece_of(digits[i]), slot(i));
    } else {
      drop(piece_of(m.Ans), m.quiz_slot());
    }
  }
};

TEST(Sums, EachDrawIsOneOfTheFortyFiveSumsAndNeverRepeatsTheSecondNumber) {
  // The counts follow from the ranges. With Number_1 = a, puzzle addition leaves seconds 0 to 9-a,
  // giving 9+8+...+1 = 45 sums; subtraction leaves 1 to a, giving 1+2+...+9 = 45; fun addition
  // leaves 1 to 9-a, giving 8+7+...+1 = 36.
  const struct {
    const char* what;
    std::function<activities::Sum(Random&, int)> draw;
    int lowest_second, lowest_result, highest_result;
    std::size_t sums;
  } kinds[] = {
      {"puzzle addition", [](Random& r, int old2) { return activities::draw_addition(r, old2, 0); },
       0, 1, 9, 45},
      {"subtraction", [](Random& r, int old2) { return activities::draw_subtraction(r, old2); }, 1,
       0, 8, 45},
      {"fun addition", [](Random& r, int old2) { return activities::draw_addition(r, old2, 1); }, 1,
       2, 9, 36},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.what);
    Random random(7);
    std::set<std::string> seen;
    // Starting from 0 bars a second number of 0 from the first puzzle addition. The other two
    // kinds begin at 1, so for them it bars nothing.
    int old2 = 0;
    for (int i = 0; i < 3000; ++i) {
      const activities::Sum s = k.draw(random, old2);
      EXPECT_NE(s.Number_2, old2);
      EXPECT_GE(s.Number_1, 1);
      EXPECT_GE(s.Number_2, k.lowest_second);
      EXPECT_GE(s.Ans, k.lowest_result);
      EXPECT_LE(s.Ans, k.highest_result);
      // The last step is the whole sum as text, which identifies it in the set. The sign is a mere
      // filler, since the kinds are counted separately.
      seen.insert(activities::sum_steps(s, '?').back());
      old2 = s.Number_2;
    }
    // With 3000 draws for at most 45 sums, a sum that can never be drawn shows up as a count that
    // is too small.
    EXPECT_EQ(seen.size(), k.sums);
  }
  // Each step repeats the one before and adds one part, which is the growth the win panel's line
  // is later checked against.
  const auto steps = activities::sum_steps({3, 4, 7}, '+');
  EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.end()),
            (std::vector<std::string>{"3", "3+", "3+4", "3+4=", "3+4=7"}));
}

TEST_F(PuzzleTest, QuestionsFollowTheirOperationsRangesAndTheSecondNumberNeverRepeats) {
  // These two modes between them cover both operations and both ways of playing without running
  // all four combinations.
  for (const Mode mode : {Mode{true, true}, Mode{false, false}}) {
    SCOPED_TRACE(mode.name());
    start(mode, 11);
    world->run_until([&] { return questions_asked() > 0; });
    EXPECT_NEAR(world->now(), started + 1.3, kExact);
    // The first addition cannot have 0 as its second number: the last one "was" 0.
    if (mode.addition) {
      EXPECT_NE(manager().Number_2, 0);
    }
    // Holds the question already on screen, which is why the comparison below skips q = 0: it
    // would compare that question with itself.
    int previous = manager().Number_2;
    std::set<int> results;
    for (int q = 0; q < 300; ++q) {
      const Puzzle_manager& m = manager();
      if (q > 0) {
        EXPECT_NE(m.Number_2, previous) << "question " << q;
      }
      previous = m.Number_2;
      // The result is worked out here from the two numbers, so Ans is checked against arithmetic
      // and not against the code that drew it.
      const int result = mode.addition ? m.Number_1 + m.Number_2 : m.Number_1 - m.Number_2;
      EXPECT_EQ(m.Ans, result);
      EXPECT_GE(m.Number_1, 1);
      EXPECT_LE(m.Number_1, 9);
      EXPECT_GE(m.Number_2, mode.addition ? 0 : 1);
      results.insert(m.Ans);
      EXPECT_EQ(m.plusObj->shown(), mode.addition);
      EXPECT_EQ(m.minusObj->shown(), !mode.addition);
      tap_skip();
    }
    // Subtraction stops at 8 because the first number is at most 9 and the second at least 1. Set
    // equality also demands that every result in the range came up in the 300 questions.
    const std::set<int> expected = mode.addition ? std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}
                                                 : std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(results, expected);
  }
}

TEST_F(PuzzleTest, PuzzleLaysOutTheSlotsAndPiecesAndWinsOnTheThirdRightDrop) {
  for (const bool addition : {true, false}) {
    SCOPED_TRACE(addition ? "addition" : "subtraction");
    start({addition, true}, 3);
    // Three different digits, so each piece has one slot.
    find_question([](const Puzzle_manager& m) {
      // Rules out sums such as 2+2=4, 3+0=3 and 6-3=3. With equal digits, the deliberately wrong
      // drop of Number_1 on the result's slot could be a right one.
      return m.Number_1 != m.Number_2 && m.Number_1 != m.Ans && m.Number_2 != m.Ans;
    });
    Puzzle_manager& m = manager();
    // The intro clip comes 0.2 s before the first question, which is asked at 1.3 s.
    EXPECT_NEAR(world->first("sound", "sound puzzle_in"), started + 1.1, kExact);
    EXPECT_FALSE(m.Quiz_ans_obj->shown());
    EXPECT_TRUE(m.puzzle_Boy->shown());
    EXPECT_FALSE(m.Quiz_Boy->shown());
    const int digits[] = {m.Number_1, m.Number_2, m.Ans};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(slot(i).name(), "Obj[" + std::to_string(digits[i]) + "]");
      EXPECT_EQ(slot(i).get<Puzzle_Drop>()->size, digits[i]);
      expect_at(slot(i).world_position(), m.Obj_Pos[static_cast<std::size_t>(i)]->world_position());
    }
    // pos1, pos2 and pos3 are indices into Mcq_Pos, saying where the pieces of Number_1, Number_2
    // and Ans stand. If pos1 is 2, the piece of Number_1 stands at Mcq_Pos[2].
    const int at_pos[] = {m.pos1, m.pos2, m.pos3};
    const int on_pos[] = {m.Number_1, m.Number_2, m.Ans};
    for (int i = 0; i < 3; ++i)
      expect_at(piece_of(on_pos[i]).world_position(),
                m.Mcq_Pos[static_cast<std::size_t>(at_pos[i])]->world_position());

    // A wrong drop on an empty slot: the boy reacts, every piece freezes for 0.7 s.
    double since = after_now();
    Object& first_piece = piece_of(m.Number_1);
    // Taken before the drag, since after it the piece's position could no longer tell where it has
    // to return.
    const Vec2 home = first_piece.world_position();
    drop(first_piece, slot(2));
    const double wrong = world->first("log", "WRONG", since);
    // A time below 0 means no such event was logged. Stopping here keeps the later checks from
    // measuring against a moment that does not exist.
    ASSERT_GE(wrong, 0);
    EXPECT_GE(world->first("log", "animation_True", since), 0);
    // Both boys get the reaction although only puzzle_Boy is shown in this mode.
    EXPECT_NEAR(world->first("anim", "puzzle_Boy Drop 1", since), wrong, kExact);
    EXPECT_NEAR(world->first("anim", "Quiz_Boy Drop 1", since), wrong, kExact);
    EXPECT_TRUE(all_dragging(false));
    // Stops kExact early so that rounding cannot cost a further frame; the pieces must be free
    // again by this very moment. The voice at 0.6 s is then already in the log.
    world->run_until([&] { return world->now() >= wrong + 0.7 - kExact; });
    EXPECT_TRUE(all_dragging(true));
    EXPECT_NEAR(world->first("sound", "sound Wrong_ans[0]", since), wrong + 0.6, kExact);
    expect_at(first_piece.world_position(), home);

    // Two right drops: each piece stays, the others stay free, no win yet.
    since = after_now();
    for (int i = 0; i < 2; ++i) {
      drop(piece_of(digits[i]), slot(i));
      EXPECT_EQ(m.rightDrop, i + 1);
      // A filled slot gives up its digit for kFilled, so it no longer matches a piece, not even
      // one with the digit it used to ask for.
      EXPECT_EQ(slot(i).get<Puzzle_Drop>()->size, activities::kFilled);
    }
    EXPECT_EQ(world->times("log", "CORRECT", since).size(), 2u);
    EXPECT_EQ(world->times("sound", "sound Drop_clip", since).size(), 2u);
    EXPECT_TRUE(world->times("log", "~~~~Win~~~~", since).empty());
    EXPECT_TRUE(piece_of(m.Ans).get<AnswerPiece>()->dragging_on());
    // Longer than the 1.0 s between a win and its panel, so a win counted too early would have
    // opened the panel by now.
    world->run_for(1.2);
    EXPECT_FALSE(m.Win_Panel->shown());

    since = after_now();
    drop(piece_of(m.Ans), slot(2));
    const double won = world->first("log", "~~~~Win~~~~", since);
    ASSERT_GE(won, 0);
    EXPECT_EQ(m.rightDrop, 3);
    for (Object* p : pieces()) EXPECT_TRUE(p->get<AnswerPiece>()->placed()) << p->name();
    // Relies on pieces() listing the pieces as Number_1, Number_2, Ans, the same order as the
    // slots.
    for (int i = 0; i < 3; ++i)
      expect_at(pieces()[static_cast<std::size_t>(i)]->world_position(), slot(i).world_position());
    world->run_until([&] { return m.Win_Panel->shown(); }, 2);
    EXPECT_NEAR(world->now(), won + 1.0, kExact);
    EXPECT_NEAR(world->first("sound", "sound Right_ans[0]", since), won + 0.6, kExact);
  }
}

// No flow calls Start_wrong_drag, but the scene's controls may: it frees the pieces not yet
// placed, and leaves a placed one locked on its slot; under the win panel it frees nothing.
TEST_F(PuzzleTest, StartWrongDragFreesOnlyThePiecesNotYetPlaced) {
  start({true, true}, 3);
  find_question([](const Puzzle_manager& m) {
    return m.Number_1 != m.Number_2 && m.Number_1 != m.Ans && m.Number_2 != m.Ans;
  });
  Puzzle_manager& m = manager();
  Object& first = piece_of(m.Number_1);
  drop(first, slot(0));
  ASSERT_EQ(m.rightDrop, 1);
  // Locks the whole row first, so that whatever can be dragged afterwards was freed by
  // Start_wrong_drag.
  m.Stop_wrong_drag();
  EXPECT_TRUE(all_dragging(false));
  m.call("Start_wrong_drag");
  for (Object* p : pieces()) {
    const AnswerPiece& piece = *p->get<AnswerPiece>();
    EXPECT_EQ(piece.dragging_on(), !piece.placed()) << p->name();
  }
  // The loop would also pass if no piece had been placed; this pins down that the dropped one is
  // locked.
  EXPECT_FALSE(first.get<AnswerPiece>()->dragging_on());

  drop(piece_of(m.Number_2), slot(1));
  drop(piece_of(m.Ans), slot(2));
  // The state is Won as soon as the third piece is in, ahead of the panel, so the call below is
  // already tested from that point.
  ASSERT_EQ(m.state(), Puzzle_manager::State::Won);
  m.call("Start_wrong_drag");
  EXPECT_TRUE(all_dragging(false));
}

TEST_F(PuzzleTest, WithTwoEqualDigitsEitherPieceFitsEitherSlotAndAFilledSlotOnlySendsItBack) {
  const struct {
    bool addition;
    int n1, n2;
  } cases[] = {{true, 2, 2}, {true, 3, 0}, {false, 6, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n1) + (c.addition ? "+" : "-") + std::to_string(c.n2));
    start({c.addition, true}, 5);
    find_question(
        [&](const Puzzle_manager& m) { return m.Number_1 == c.n1 && m.Number_2 == c.n2; });
    Puzzle_manager& m = manager();
    // The digit that occurs twice: 2 for 2+2=4, and 3 for both 3+0=3 and 6-3=3.
    const int twice = c.addition && c.n2 == 0 ? c.n1 : c.n2;
    // The two slots asking for that digit, the first to be filled coming first: 1 and 0 for 2+2=4,
    // 0 and 2 for 3+0=3, 1 and 2 for 6-3=3.
    const int twice_slots[2] = {c.addition && c.n2 == 0 ? 0 : 1,
                                c.addition && c.n2 == 0 ? 2 : (c.n1 == c.n2 ? 0 : 2)};
    // The second of the two equal pieces goes first, onto the first of the two slots.
    drop(piece_of(twice, 1), slot(twice_slots[0]));
    EXPECT_EQ(m.rightDrop, 1);

    // The other equal piece on the filled slot: back home, with no voice and no reaction.
    Object& other = piece_of(twice);
    // The equal piece dropped before is placed and so skipped, which makes this the one still in
    // the row.
    const Vec2 home = other.world_position();
    const double since = after_now();
    drop(other, slot(twice_slots[0]));
    // Long enough for the wrong-answer voice, which comes 0.6 s after a wrong drop, to show up if
    // this drop were treated as one.
    world->run_for(2);
    EXPECT_EQ(m.rightDrop, 1);
    EXPECT_TRUE(world->times("log", "animation_True", since).empty());
    for (const auto& e : world->events(since)) {
      EXPECT_NE(e.kind, "anim") << e.text;
      EXPECT_EQ(e.text.find("Wrong_ans"), std::string::npos) << e.text;
    }
    expect_at(other.world_position(), home);
    EXPECT_TRUE(other.get<AnswerPiece>()->dragging_on());

    drop(other, slot(twice_slots[1]));
    EXPECT_EQ(m.rightDrop, 2);

    // One slot is still open, and its size still holds the digit it wants, so the loop finds both
    // the slot and its piece without knowing the case.
    for (int i = 0; i < 3; ++i)
      if (slot(i).get<Puzzle_Drop>()->size != activities::kFilled)
        drop(piece_of(slot(i).get<Puzzle_Drop>()->size), slot(i));
    EXPECT_EQ(m.rightDrop, 3);
    world->run_until([&] { return m.Win_Panel->shown(); }, 2);
  }
}

TEST_F(PuzzleTest, QuizHasTwoFixedNumbersAndTheResultWithTwoOtherDigitsToChooseFrom) {
  for (const bool addition : {true, false}) {
    SCOPED_TRACE(addition ? "addition" : "subtraction");
    start({addition, false}, 8);
    world->run_until([&] { return questions_asked() > 0; });
    EXPECT_NEAR(world->first("sound", addition ? "sound Adition_quiz_in" : "sound sub_quiz_in"),
                started + 1.1, kExact);
    EXPECT_TRUE(manager().Quiz_ans_obj->shown());
    EXPECT_TRUE(manager().Quiz_Boy->shown());
    EXPECT_FALSE(manager().puzzle_Boy->shown());
    std::set<int> wrong_choices;
    for (int q = 0; q < 60; ++q) {
      until_laid_out();
      Puzzle_manager& m = manager();
      EXPECT_EQ(m.quiz_slot().get<Puzzle_Drop>()->size, m.Ans);
      const auto fixed = sum_objects();
      // An assertion that stops the test, because the next lines index the two numbers directly.
      ASSERT_EQ(fixed.size(), 2u);
      EXPECT_EQ(fixed[0]->get<AnswerPiece>()->size, m.Number_1);
      EXPECT_EQ(fixed[1]->get<AnswerPiece>()->size, m.Number_2);
      // A multiset keeps duplicates, so the answer turning up twice would be counted. The set
      // built from it then shows that there are three different digits.
      std::multiset<int> choices;
      for (Object* p : pieces()) choices.insert(p->get<AnswerPiece>()->size);
      EXPECT_EQ(choices.count(m.Ans), 1u);
      EXPECT_EQ(std::set<int>(choices.begin(), choices.end()).size(), 3u);
      for (int c : choices)
        if (c != m.Ans) wrong_choices.insert(c);
      // In Quiz pos1 is the place of the answer's piece, whereas in Puzzle it is the place of
      // Number_1's.
      expect_at(piece_of(m.Ans).world_position(),
                m.Mcq_Pos[static_cast<std::size_t>(m.pos1)]->world_position());
      if (q == 0) {
        // The fixed numbers say nothing and cannot be moved.
        const double since = after_now();
        for (Object* f : fixed) {
          const Vec2 at = f->world_position();
          world->driver.tap(*f);
          world->driver.drag(*f, world->driver.center_of(m.quiz_slot()));
          expect_at(f->world_position(), at, f->name());
        }
        for (const auto& s : world->texts("sound", since))
          EXPECT_EQ(s.find("number_sound"), std::string::npos) << s;
        // A touch on a choice piece ends the hint, so its still being on shows that the fixed
        // numbers do not count as pieces to touch.
        EXPECT_TRUE(m.Hint_on);
      }
      tap_skip();
    }
    // The wrong choices are any digits, near the answer or not.
    EXPECT_EQ(wrong_choices.size(), 10u);
  }
}

TEST_F(PuzzleTest, QuizWinsOnTheResultAndAWrongDigitFreezesTheRowForAMoment) {
  start({false, false}, 2);
  // Equal numbers make the answer 0, so this also proves that 0 works as a slot's digit and as a
  // piece.
  find_question([](const Puzzle_manager& m) { return m.Number_1 == m.Number_2; });
  Puzzle_manager& m = manager();
  EXPECT_EQ(m.Ans, 0);
  Object* wrong = nullptr;
  for (Object* p : pieces())
    if (p->get<AnswerPiece>()->size != 0) wrong = p;
  ASSERT_NE(wrong, nullptr);
  double since = after_now();
  drop(*wrong, m.quiz_slot());
  const double t0 = world->first("log", "WRONG", since);
  ASSERT_GE(t0, 0);
  EXPECT_NEAR(world->first("anim", "Quiz_Boy Drop 1", since), t0, kExact);
  EXPECT_TRUE(all_dragging(false));
  // The end of the freeze is found by stepping until the row is free, hence the wider tolerance in
  // the next check.
  world->run_until([&] { return all_dragging(true); }, 1);
  EXPECT_NEAR(world->now(), t0 + 0.7, kFrameSlack);
  EXPECT_NEAR(world->first("anim", "Quiz_Boy Drop 0", since), t0 + 0.1, kExact);

  since = after_now();
  drop(piece_of(0), m.quiz_slot());
  const double won = world->first("log", "~~~~Win~~~~", since);
  ASSERT_GE(won, 0);
  EXPECT_EQ(m.quiz_slot().get<Puzzle_Drop>()->size, activities::kFilled);
  // A win locks the two unused digits as well as the placed answer.
  EXPECT_TRUE(all_dragging(false));
  world->run_until([&] { return m.Win_Panel->shown(); }, 2);
  EXPECT_NEAR(world->now(), won + 1.0, kExact);
  // The next question gives the same slot its new answer.
  tap_skip();
  until_laid_out();
  EXPECT_EQ(m.quiz_slot().get<Puzzle_Drop>()->size, m.Ans);
}

TEST_F(PuzzleTest, TheWinPanelReadsTheSumAPieceAtATimeAndTheLineGrowsAsItIsRead) {
  // Each list starts with an empty string because the line is first written empty, then once for
  // each of the five steps.
  const struct {
    bool addition;
    int n1, n2, ans;
    const char* sign;
    std::vector<std::string> lines;
  } cases[] = {{true, 3, 4, 7, "plus", {"", "3", "3+", "3+4", "3+4=", "3+4=7"}},
               {false, 9, 4, 5, "minus", {"", "9", "9-", "9-4", "9-4=", "9-4=5"}}};
  for (const auto& c : cases) {
    for (const bool puzzle : {true, false}) {
      SCOPED_TRACE(std::string(c.sign) + (puzzle ? " puzzle" : " quiz"));
      start({c.addition, puzzle}, 4);
      find_question(
          [&](const Puzzle_manager& m) { return m.Number_1 == c.n1 && m.Number_2 == c.n2; });
      Puzzle_manager& m = manager();
      const double since = after_now();
      answer();
      world->run_until([&] { return m.Win_Panel->shown(); }, 2);
      const double opened = world->now();
      EXPECT_FALSE(m.win__itom_text->shown());
      // Counted before waiting, so the loop below ends at the question after this win and not at
      // one asked earlier.
      const int asked = questions_asked();
      world->run_until([&] { return questions_asked() > asked; }, 20);
      // Up to the next question, which writes its own sum line.
      const double next = world->now() - kExact;

      std::vector<std::string> lines;
      std::vector<double> line_times;
      for (const auto& e : world->events(opened))
        if (e.kind == "text" && e.text.rfind("win__itom_text", 0) == 0 && e.t < next) {
          // The logged text is the object's name, 14 characters, then one separator, so the line
          // itself starts at 15. "win__itom_text 3+4" gives "3+4"; a text no longer than 15 is the
          // empty line.
          lines.push_back(e.text.size() > 15 ? e.text.substr(15) : "");
          line_times.push_back(e.t);
        }
      EXPECT_EQ(lines, c.lines);
      // The index arithmetic below needs six times, so a wrong count has to stop the test here.
      ASSERT_EQ(line_times.size(), 6u);
      EXPECT_NEAR(line_times[0], opened + 1.2, kExact);
      const std::vector<std::string> clips = {
          "sound number_sound[" + std::to_string(c.n1) + "]", std::string("sound ") + c.sign,
          "sound number_sound[" + std::to_string(c.n2) + "]", "sound equal",
          "sound number_sound[" + std::to_string(c.ans) + "]"};
      std::vector<std::string> said;
      double last_clip = 0;
      // The window opens just before the first line is written, which leaves out the sounds of
      // answering and keeps a clip that starts at that very moment.
      for (const auto& e : world->events(opened + 1.2 - kExact))
        if (e.kind == "sound" && e.t < next) {
          said.push_back(e.text);
          last_clip = e.t;
        }
      EXPECT_EQ(said, clips);
      // Each step waits for the one before it to end.
      for (std::size_t i = 1; i < 5; ++i)
        EXPECT_GE(line_times[i + 1] - line_times[i], 0.1) << lines[i + 1];
      // The next question follows 1 s after the last clip has ended.
      EXPECT_GT(next, last_clip + 1.0);
      // The wait ended on the next question, so the latest log entry is that question's sum line.
      EXPECT_TRUE(is_sum_line(world->texts("log", since).back()));
    }
  }
}

TEST_F(PuzzleTest, SkippingDuringTheReadOutStopsItAndItsSoundAtOnce) {
  for (const bool puzzle : {true, false}) {
    SCOPED_TRACE(puzzle ? "puzzle" : "quiz");
    start({true, puzzle}, 6);
    find_question([](const Puzzle_manager& m) { return m.Number_2 > 0; });
    Puzzle_manager& m = manager();
    answer();
    world->run_until([&] { return m.Win_Panel->shown(); }, 2);
    // Into the read-out: the first number is being said.
    const std::string first = "sound number_sound[" + std::to_string(m.Number_1) + "]";
    const double opened = world->now();
    // The search starts at the panel's opening, so the same number clip played earlier, while
    // answering, cannot pass for the read-out.
    world->run_until([&] { return world->first("sound", first, opened) >= 0; }, 3);
    // Without a clip playing at this point, the skip would have nothing to cut off and the test
    // would prove little.
    ASSERT_TRUE(audio().is_playing());
    const int asked = questions_asked();
    const double skipped = after_now();
    world->driver.tap(*world->find("skip_button"));
    world->driver.step();
    // One step after the tap the next question is already there; the skip does not wait for the
    // read-out to finish.
    EXPECT_EQ(questions_asked(), asked + 1);
    EXPECT_FALSE(m.Win_Panel->shown());
    EXPECT_FALSE(m.Win_Panel->shown());
    EXPECT_EQ(m.rightDrop, 0);
    // Gives a read-out that had wrongly survived the skip time to reach its next clips, plus and
    // equal, which the loop then looks for.
    world->run_for(5);
    for (const std::string& s : world->texts("sound", skipped)) {
      EXPECT_NE(s, "sound plus");
      EXPECT_NE(s, "sound equal");
    }
    EXPECT_EQ(world->texts("sound", skipped).front(), "sound Button_Clip");
  }
}

TEST_F(PuzzleTest, EachOperationAndModeRetiresItsOwnHint) {
  for (const Mode mode : kModes) {
    SCOPED_TRACE(mode.name());
    // A fresh file for each mode. It starts without hint keys, so the other three must still read
    // 0, and it outlives the first scene so the second start can read the key written there.
    TempPrefs prefs;
    start(mode, 1, prefs.path);
    ASSERT_TRUE(manager().Hint_on);
    until_laid_out();
    const double laid_out = world->now();
    world->run_until([&] { return world->find("Hint_hand") != nullptr; }, 1.1);
    EXPECT_NEAR(world->now(), laid_out + 1.0, kFrameSlack);
    Puzzle_manager& m = manager();
    expect_at(world->find("Hint_hand")->world_position(),
              m.Mcq_Pos[static_cast<std::size_t>(m.pos1)]->world_position());
    world->run_for(0.3 + 1.5);
    // The place where the piece at pos1 belongs: the first slot for Number_1 in Puzzle, the answer
    // slot in Quiz. The hand thus shows a right move in either mode.
    const Object& to = mode.puzzle ? *m.Obj_Pos[0] : *m.Quiz_ans_obj;
    expect_at(world->find("Hint_hand")->world_position(), to.world_position());
    if (mode.puzzle) {
      EXPECT_EQ(m.Mcq_Pos[static_cast<std::size_t>(m.pos1)]->world_position().x,
                piece_of(m.Number_1).world_position().x);
    }

    // A touch on a piece ends the hint; a touch alone, with no drop.
    world->driver.tap(*pieces().front());
    // The flag drops with the touch itself, while the hand is gone after the next step.
    EXPECT_FALSE(m.Hint_on);
    world->driver.step();
    EXPECT_FALSE(world->find("Hint_hand"));
    // Built from the first letters of operation and mode, so a subtraction quiz gives "SQ_hint".
    const std::string key =
        std::string(mode.addition ? "A" : "S") + (mode.puzzle ? "P" : "Q") + "_hint";
    // The key may be written some time after the touch, so it is waited for, up to 3 s.
    world->run_until([&] { return world->engine.prefs().get_int(key) == 1; }, 3);
    for (const char* other : {"AP_hint", "AQ_hint", "SP_hint", "SQ_hint"})
      if (key != other) {
        EXPECT_EQ(world->engine.prefs().get_int(other), 0) << other;
      }

    // Back again, the hand never shows for this operation and mode.
    start(mode, 2, prefs.path);
    EXPECT_FALSE(manager().Hint_on);
    // Six seconds at 60 steps a second, well past the first question at 1.3 s and the further
    // second after layout when the hand would appear.
    for (int i = 0; i < 6 * 60; ++i) {
      world->driver.step();
      ASSERT_FALSE(world->find("Hint_hand")) << "at " << world->now();
    }
  }
}

TEST_F(PuzzleTest, TheIdlePromptComesEveryThirteenSecondsButNeverUnderTheWinPanel) {
  start({true, true});
  world->run_until([&] { return !world->times("anim", "puzzle_Boy Drop 1").empty(); }, 14);
  EXPECT_NEAR(world->now(), started + 13, kFrameSlack);
  // Carries the run past the voice, which comes 0.6 s after the boy's movement begins, so both
  // later events are in the log.
  world->run_for(0.7);
  EXPECT_NEAR(world->first("anim", "puzzle_Boy Drop 0"), started + 13.2, kFrameSlack);
  EXPECT_NEAR(world->first("sound", "sound No_ans[0]"), started + 13.6, kFrameSlack);

  find_question([](const Puzzle_manager& m) {
    return m.Number_1 != m.Number_2 && m.Number_1 != m.Ans && m.Number_2 != m.Ans;
  });
  answer();
  world->run_until([&] { return manager().Win_Panel->shown(); }, 2);
  const double since = after_now();
  // Held under the panel: nothing, however long the read-out lasts with no finger down.
  world->run_until([&] { return !manager().Win_Panel->shown(); }, 20);
  for (const auto& e : world->events(since)) EXPECT_NE(e.text, "puzzle_Boy Drop 1");
}

TEST_F(PuzzleTest, KeysThatNameNoSingleOperationAndModeAskNoQuestion) {
  // Columns are add, sub, puzzle, quiz. The cases are, in turn: no operation, both operations, no
  // mode, both modes.
  const int cases[][4] = {{0, 0, 1, 0}, {1, 1, 1, 0}, {1, 0, 0, 0}, {0, 1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c[0]) + std::to_string(c[1]) + std::to_string(c[2]) +
                 std::to_string(c[3]));
    start_with(c[0], c[1], c[2], c[3]);
    // In a valid mode the first question comes at 1.3 s, so 4 s without one shows that none is on
    // its way.
    world->run_for(4);
    EXPECT_EQ(questions_asked(), 0);
    EXPECT_TRUE(pieces().empty());
    EXPECT_FALSE(manager().playable());
  }
}

}  // namespace
}  // namespace nb::test

namespace nb::test {
namespace {

// Compares without any tolerance; edges that coincide still count as inside.
bool inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}
// A gap along one axis is enough, and touching edges count as apart: a box from x 0 to 100 is
// apart from one that starts at 100.
bool apart(const Rect& a, const Rect& b) {
  return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
}

// Adds nothing to the fixture; it gives the layout test a suite name of its own.
class PuzzleLayout : public PuzzleTest {};

// The sum on its board, the choice row and the boy stand apart and on the screen, in both modes.
TEST_F(PuzzleLayout, TheSumTheChoiceRowAndTheBoyFitEveryScreenShape) {
  for (const Vec2 screen :
       {Vec2{1440, 1080}, Vec2{1920, 1080}, Vec2{2520, 1080}, Vec2{2340, 1080}}) {
    for (const bool puzzle : {true, false}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + (puzzle ? " puzzle" : " quiz"));
      // Destroys the old world before the new one is built. With the assignment alone, both would
      // exist for a while, though the manager is reached through a single static instance.
      world.reset();
      world = std::make_unique<GameWorld>(GameWorldOptions{.scene = "", .screen = screen});
      // The scene is opened by hand here because start has no parameter for the screen shape. The
      // keys go in before load_scene, as the mode is taken from them.
      for (const auto& [key, value] : Keys{{app::key::Addition_bool, 1},
                                           {app::key::Subtraction_bool, 0},
                                           {app::key::Puzzle_bool, puzzle ? 1 : 0},
                                           {app::key::Quiz_bool, puzzle ? 0 : 1}})
        world->engine.prefs().set_int(key, value);
      world->engine.load_scene("PuzzleQuiz");
      world->driver.step();
      until_laid_out();
      Puzzle_manager& m = manager();
      const Rect screen_rect{0, 0, screen.x, screen.y};
      const Rect board = world->find("board")->world_rect();
      EXPECT_TRUE(inside(board, screen_rect));
      for (Object* o : sum_objects()) {
        // An object with a "box" child is measured by that box, since the object's own rectangle
        // can be larger than what is drawn.
        const Object* drawn = o->find_child("box") ? o->find_child("box") : o;
        EXPECT_TRUE(inside(drawn->world_rect(), board)) << o->name();
      }
      // Both passes set the addition keys, so plusObj is the sign on show.
      for (const Object* sign : {m.plusObj.get(), world->find("equals")})
        EXPECT_TRUE(inside(sign->world_rect(), board)) << sign->name();
      const Object& boy = puzzle ? *m.puzzle_Boy : *m.Quiz_Boy;
      EXPECT_TRUE(inside(boy.world_rect(), screen_rect));
      EXPECT_TRUE(apart(boy.world_rect(), board));
      for (Object* p : pieces()) {
        EXPECT_TRUE(inside(p->world_rect(), screen_rect)) << p->name();
        EXPECT_TRUE(apart(p->world_rect(), board)) << p->name();
        EXPECT_TRUE(apart(p->world_rect(), boy.world_rect())) << p->name();
      }
    }
  }
}

}  // namespace
}  // namespace nb::test
