// The addition, subtraction and true-or-false tests and the random mix through the headless
// driver: the ranges of the sums, the choice row, judging three drops as one answer, filled
// slots, the true-or-false statements and their two voices, and the random mix's plan.
#include <cstdio>
#include <map>
#include <set>

#include "core/audio/audio_controller.h"
#include "tests/practice/practice_world.h"

namespace nb::test {
namespace {

using practice::P_drop;

// One equation as the game logged it. The result is the logged one, not one worked out here, so
// the tests redo the arithmetic on a and b and then compare the result with the slot sizes or with
// the tile shown.
struct Sum {
  int a, b, result;
  char op;
};

// The trace rounds its times to the millisecond: a line of the current frame may read earlier.
std::vector<std::string> logged(GameWorld& world, double since) {
  // A line logged at 12.3454 is stored as 12.345. A search from 12.3454 would miss it, while one
  // from 12.3444 finds it.
  return world.texts("log", since - 0.001);
}

// The sums written to the debug log since `since`, "4 + 0 = 4".
std::vector<Sum> logged_sums(GameWorld& world, double since) {
  std::vector<Sum> out;
  for (const std::string& line : logged(world, since)) {
    Sum s{};
    // The count of four converted fields is the filter: "4 + 0 = 4" fills a, op, b and result,
    // while a line such as "It's true!" converts nothing and is dropped.
    if (std::sscanf(line.c_str(), "%d %c %d = %d", &s.a, &s.op, &s.b, &s.result) == 4)
      out.push_back(s);
  }
  return out;
}

class SumsTest : public PracticeTest {
 protected:
  // A multiset keeps equal pieces apart, so a row with two 3s counts both. Going through live()
  // leaves out pieces of an earlier question that are still being removed.
  std::multiset<int> row_values() {
    std::multiset<int> out;
    for (Object* piece : live(c().Add_Mcq_Parent)) out.insert(drag_of(*piece).size);
    return out;
  }
};

// Builds 300 questions by calling the builder directly instead of answering them, which gives a
// wide sample from one world. The default seed of start_test applies.
TEST_F(SumsTest, AdditionStaysWithinNineAndNeverStartsWithZero) {
  start_test(app::key::Addition_pBool);
  until_question(1);
  // Moves the clock on a frame, so that the sums of the first question fall outside the window
  // that the first pass reads. The step inside the loop does the same between passes; without it a
  // pass could find six sums instead of three.
  world->driver.step();
  bool four_plus_zero = false;
  for (int q = 0; q < 300; ++q) {
    const double since = world->now();
    c().Addtion_Que();
    world->driver.step();
    const auto sums = logged_sums(*world, since);
    // Asserted rather than expected, because the loop below indexes three sums and three slots.
    ASSERT_EQ(sums.size(), 3u);
    std::multiset<int> expected_row;
    const auto slots = sum_slots();
    ASSERT_EQ(slots.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      const Sum& s = sums[i];
      EXPECT_EQ(s.op, '+');
      EXPECT_GE(s.a, 1);
      EXPECT_GE(s.b, 0);
      EXPECT_LE(s.result, 9);
      EXPECT_GE(s.result, 1);
      EXPECT_EQ(s.a + s.b, s.result);
      EXPECT_EQ(text_of(c().plus_minus[i]), "+");
      // The slot's size is the number it expects, so the log, the sign and the slot must all tell
      // of the same sum, in the same order.
      EXPECT_EQ(slots[i]->get<P_drop>()->size, s.result);
      four_plus_zero |= s.a == 4 && s.b == 0;
      expected_row.insert(s.result);
    }
    // The five pieces: the three results and two more numbers from 1 to 9.
    const auto row = row_values();
    ASSERT_EQ(row.size(), 5u);
    std::multiset<int> extras = row;
    // Erasing through find() takes out a single copy, where erasing by value would take every
    // equal one. With results 3, 3, 5 and a row of 3, 3, 5, 3, 7, the extras left are 3 and 7.
    for (int r : expected_row) extras.erase(extras.find(r));
    for (int d : extras) {
      EXPECT_GE(d, 1);
      EXPECT_LE(d, 9);
    }
    // The operands only show their numbers.
    for (Object* tile : live(c().Add_Que_Parent))
      if (auto* piece = tile->get<practice::P_Drag>()) {
        EXPECT_FALSE(piece->dragging_on());
      }
  }
  EXPECT_TRUE(four_plus_zero);
}

// Uses the same builder call as the addition test; the flag given to start_test is what makes it
// produce subtractions.
TEST_F(SumsTest, SubtractionResultsRunFromZeroToEightWithNoZeroOperand) {
  start_test(app::key::Subtraction_pBool);
  until_question(1);
  world->driver.step();
  bool five_minus_five = false;
  std::set<int> results;
  for (int q = 0; q < 300; ++q) {
    const double since = world->now();
    c().Addtion_Que();
    world->driver.step();
    for (const Sum& s : logged_sums(*world, since)) {
      EXPECT_EQ(s.op, '-');
      EXPECT_GE(s.b, 1);
      // Equal operands are allowed, which is how a result of 0 comes about, while a smaller first
      // operand would give a negative result.
      EXPECT_GE(s.a, s.b);
      EXPECT_EQ(s.a - s.b, s.result);
      results.insert(s.result);
      five_minus_five |= s.a == 5 && s.b == 5;
    }
    EXPECT_EQ(text_of(c().plus_minus[1]), "-");
  }
  // Comparing whole sets checks both directions: each result from 0 to 8 must have turned up, and
  // a 9 or a negative number would fail. It also fails if no sums were logged, a case the loop
  // over them would pass over silently.
  EXPECT_EQ(results, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(five_minus_five);
}

TEST_F(SumsTest, PiecesOfEqualValueFitEitherSlotThatExpectsIt) {
  start_test(app::key::Addition_pBool);
  until_question(1);
  // The Part's example: results 3, 3 and 5, extra numbers 3 and 7.
  const auto slots = sum_slots();
  // The sizes of slots and pieces are overwritten before the first drop, so the test has known
  // duplicates and does not depend on what was drawn.
  const int wanted[] = {3, 3, 5};
  for (std::size_t i = 0; i < 3; ++i) slots[i]->get<P_drop>()->size = wanted[i];
  const int shown[] = {3, 3, 5, 3, 7};
  const auto pieces = live(c().Add_Mcq_Parent);
  for (std::size_t i = 0; i < 5; ++i) drag_of(*pieces[i]).size = shown[i];
  // The extra 3 into the second slot, a result's 3 into the first.
  drop(*pieces[3], *slots[1]);
  drop(*pieces[0], *slots[0]);
  // Score counts the fitting pieces within the current answer, while rightDrop counts whole
  // answers. Two good drops therefore give 2 and 0, and the third turns them into 3 and 1.
  EXPECT_EQ(c().Score, 2);
  EXPECT_EQ(c().rightDrop, 0);
  drop(*pieces[2], *slots[2]);
  EXPECT_EQ(c().Score, 3);
  EXPECT_EQ(c().rightDrop, 1);
  EXPECT_EQ(c().wrongDrop, 0);
}

TEST_F(SumsTest, TwoRightAndOneWrongDropCountOneWrongAnswerAfterTheThird) {
  start_test(app::key::Addition_pBool, 3);
  until_question(1);
  const auto slots = sum_slots();
  const double t0 = world->now();
  drop(free_piece(slots[0]->get<P_drop>()->size), *slots[0]);
  world->run_for(1);
  drop(free_piece_not(slots[1]->get<P_drop>()->size), *slots[1]);
  world->run_for(1);
  // One fitting and one wrong piece leave Score at 0, not 1, and neither answer counter moves
  // before the third slot is filled.
  EXPECT_EQ(c().Drop_Count, 2);
  EXPECT_EQ(c().Score, 0);
  EXPECT_EQ(c().rightDrop + c().wrongDrop, 0);
  EXPECT_TRUE(world->texts("anim", t0).empty());
  // The wrong drop may have used up the piece this slot wants, so any draggable piece will do when
  // no match is left. The answer is already wrong by then, whichever piece goes in.
  drop(free_piece(slots[2]->get<P_drop>()->size, true), *slots[2]);
  const double third = world->now();
  EXPECT_EQ(c().wrongDrop, 1);
  EXPECT_EQ(c().rightDrop, 0);
  world->run_for(1);
  EXPECT_NEAR(world->first("anim", "bee Drop 1", t0), third, 2 * world->frame());
  // A time of zero or more is read as "this sound was logged".
  EXPECT_GE(world->first("sound", "sound Wrong_ans[0]", third), 0);
  // Every piece that went into a slot stays there, locked.
  for (Object* slot : slots) {
    // A slot counts as held when some piece can no longer be dragged and rests within half a unit
    // of the slot on both axes.
    bool held = false;
    for (Object* piece : live(c().Add_Mcq_Parent))
      held |= !drag_of(*piece).dragging_on() &&
              std::abs(piece->world_position().x - slot->world_position().x) < 0.5f &&
              std::abs(piece->world_position().y - slot->world_position().y) < 0.5f;
    EXPECT_TRUE(held);
  }
}

// A piece dropped on a filled slot goes home uncounted, in the addition test and in the random
// mix alike, so that no sums question is decided while one of its slots is empty.
TEST_F(SumsTest, AFilledSlotSendsAFurtherPieceHomeUncounted) {
  for (std::string_view key : {app::key::Addition_pBool, app::key::Random_pBool}) {
    SCOPED_TRACE(std::string(key));
    start_test(key, 5);
    // In the random mix, answer right until a sums question comes.
    for (int n = 1; n <= 10; ++n) {
      // The addition test breaks out on its first question. In the mix, the kinds before the first
      // sums question have to be answered to get past them.
      until_question(n);
      if (c().drop_kind() == practice::QuestionKind::Sums) break;
      answer(true);
    }
    ASSERT_EQ(c().drop_kind(), practice::QuestionKind::Sums);
    const auto slots = sum_slots();
    drop(free_piece(slots[0]->get<P_drop>()->size), *slots[0]);
    Object& further = free_piece(slots[1]->get<P_drop>()->size, true);
    // Home is noted before the drag, since afterwards the position is that of the drop or of the
    // flight back.
    const Vec2 home = further.world_position();
    world->run_for(0.1);
    drop(further, *slots[0]);
    world->run_for(0.3);
    EXPECT_EQ(c().Drop_Count, 1);
    EXPECT_NEAR(further.world_position().x, home.x, 0.5f);
    EXPECT_NEAR(further.world_position().y, home.y, 0.5f);
    EXPECT_GE(world->first("log", "*** WRONG OTHER ***"), 0);
    world->run_for(0.6);
    // A third piece on the same slot changes nothing either; the question waits for its slots.
    drop(free_piece(slots[2]->get<P_drop>()->size, true), *slots[0]);
    world->run_for(1);
    EXPECT_EQ(c().Drop_Count, 1);
    // Only the questions before this one may have been decided: on question 3 the two counters
    // must add up to 2.
    EXPECT_EQ(c().rightDrop + c().wrongDrop, static_cast<int>(c().Que_no) - 1);
  }
}

// A late unlock (a piece that flew home just before the answer) lets the child drag another
// piece onto a box already answered: in the random mix too it goes home and counts nothing.
TEST_F(SumsTest, AnAnsweredBoxInTheRandomMixTakesNoSecondAnswer) {
  start_test(app::key::Random_pBool, 5);
  for (int n = 1; n <= 10; ++n) {
    until_question(n);
    if (c().drop_kind() == practice::QuestionKind::Counting) break;
    answer(true);
  }
  ASSERT_EQ(c().drop_kind(), practice::QuestionKind::Counting);
  const int que_no = c().Que_no;
  const int answered = c().rightDrop + c().wrongDrop;
  // Sends a wrong piece flying home and answers at once, so the flight ends after the box has been
  // answered. The 0.7 seconds that follow give it time to land.
  drop_beside(piece_not(c().Count_Mcq_Parent, c().aA));
  drop(piece_in(c().Count_Mcq_Parent, c().aA), *c().Count_ans_obj);
  world->run_for(0.7);
  Object& second = piece_not(c().Count_Mcq_Parent, c().aA);
  // Checks that a piece really can be dragged again. If it were locked, the second drop would do
  // nothing and the test would pass without trying the case.
  ASSERT_TRUE(drag_of(second).dragging_on());
  drop(second, *c().Count_ans_obj);
  EXPECT_EQ(c().rightDrop + c().wrongDrop, answered + 1);
  world->run_until([&] { return c().Que_no == que_no + 1; });
  // Extra time for a doubled answer to show itself as a second advance, to que_no + 2.
  world->run_for(3);
  EXPECT_EQ(c().Que_no, que_no + 1);
}

// --- True or false ----------------------------------------------------------------------------

TEST_F(SumsTest, FalseStatementsShowOneMoreOrEightForNine) {
  start_test(app::key::T_F_pBool);
  until_question(1);
  world->driver.step();
  bool four_plus_five = false, seven_minus_three = false, a_true_one = false;
  // Three particular outcomes are needed, two of them tied to exact operands and a false
  // statement, so the limit is high and the loop stops as soon as all have been seen.
  for (int q = 0; q < 3000 && !(four_plus_five && seven_minus_three && a_true_one); ++q) {
    const double since = world->now();
    c().T_F_Que();
    world->driver.step();
    const auto sums = logged_sums(*world, since);
    ASSERT_EQ(sums.size(), 1u);
    const Sum& s = sums[0];
    const auto tiles = live(c().TF_Que_Parent);
    ASSERT_EQ(tiles.size(), 3u);
    for (Object* tile : tiles) EXPECT_FALSE(drag_of(*tile).dragging_on());
    EXPECT_EQ(drag_of(*tiles[0]).size, s.a);
    EXPECT_EQ(drag_of(*tiles[1]).size, s.b);
    EXPECT_EQ(text_of(c().plus_minus_txt), std::string(1, s.op));
    const int result = drag_of(*tiles[2]).size;
    // The verdict is taken from the last line in the window, so it has to be logged after the sum
    // itself.
    const std::string said = logged(*world, since).back();
    if (c().boolValue) {
      EXPECT_EQ(said, "It's true!");
      EXPECT_EQ(result, s.result);
      a_true_one = true;
    } else {
      EXPECT_EQ(said, "It's false!");
      EXPECT_NE(result, s.result);
      if (s.a == 4 && s.op == '+' && s.b == 5) {
        four_plus_five = true;
        // The true result is 9 and one more would be 10, beyond a single digit, so 8 is shown. For
        // 7 - 3 the ordinary rule applies: 4 becomes 5.
        EXPECT_EQ(result, 8);
      }
      if (s.a == 7 && s.op == '-' && s.b == 3) {
        seven_minus_three = true;
        EXPECT_EQ(result, 5);
      }
    }
    EXPECT_GE(result, 0);
    EXPECT_LE(result, 9);
  }
  EXPECT_TRUE(four_plus_five);
  EXPECT_TRUE(seven_minus_three);
  EXPECT_TRUE(a_true_one);
}

TEST_F(SumsTest, TheTwoWrongAnswersSpeakWithTheirOwnVoicesAndASecondTapDoesNothing) {
  start_test(app::key::T_F_pBool);
  auto& audio = *app::Audio_controller::instance_audioC.get();
  bool true_on_false = false, false_on_true = false;
  for (int n = 1; n <= 10 && !(true_on_false && false_on_true); ++n) {
    until_question(n);
    const bool statement = c().boolValue;
    // This kind of statement has had its wrong answer already, so a right answer just moves on to
    // find the other kind.
    if ((statement && false_on_true) || (!statement && true_on_false)) {
      answer(true);
      continue;
    }
    const int wrong_clip = audio.wrong_clip, wrong_practice = audio.wrong_practice;
    const int wrong = c().wrongDrop, right = c().rightDrop;
    // The wrong button for this statement, then both buttons again at once.
    Button& first = *(statement ? c().False_button : c().True_button).get();
    const float rest = first.object().anchored_position().x;
    world->driver.tap(first.object());
    EXPECT_FALSE(c().True_button->interactable);
    EXPECT_FALSE(c().False_button->interactable);
    const double t0 = world->now();
    world->driver.tap(c().True_button->object());
    world->driver.tap(c().False_button->object());
    // Calls the handler directly, past the button's interactable state, so the handler itself must
    // refuse a second answer.
    c().True_Click();
    // The wrong button shakes its "not this one" and comes to rest where it was.
    const auto shook = world->watch(first.object(), rest, 0.5);
    EXPECT_GT(shook.widest, 10);
    EXPECT_FLOAT_EQ(shook.end_offset, 0);
    world->run_for(0.5);
    EXPECT_EQ(c().wrongDrop, wrong + 1);
    EXPECT_EQ(c().rightDrop, right);
    // The window opens a second before t0 because the tap that counts came before t0 was taken.
    EXPECT_EQ(world->times("sound", "sound Drop_clip", t0 - 1).size(), 1u);
    if (statement) {
      false_on_true = true;
      // Pressing False on a true statement flips wrong_practice between 0 and 1 and leaves
      // wrong_clip alone. Pressing True on a false one advances wrong_clip and leaves
      // wrong_practice alone.
      EXPECT_EQ(audio.wrong_practice, 1 - wrong_practice);
      EXPECT_EQ(audio.wrong_clip, wrong_clip);
    } else {
      true_on_false = true;
      EXPECT_EQ(audio.wrong_clip, wrong_clip + 1);
      EXPECT_EQ(audio.wrong_practice, wrong_practice);
    }
  }
  EXPECT_TRUE(true_on_false);
  EXPECT_TRUE(false_on_true);
}

// --- Whole tests and their medals -------------------------------------------------------------

TEST_F(SumsTest, EachTestPassedWithTenRightPendsItsOwnMedal) {
  // Pairs each test's flag with the number expected in Win_medal; medal_key turns the same number
  // into the key stored once the menu has made the award.
  const std::pair<std::string_view, int> cases[] = {
      {app::key::Addition_pBool, 3}, {app::key::Subtraction_pBool, 4}, {app::key::T_F_pBool, 6},
      {app::key::Random_pBool, 5},   {app::key::Arrenge_pBool, 2},
  };
  for (auto [key, medal] : cases) {
    SCOPED_TRACE(std::string(key));
    start_test(key, 11);
    play_test(std::vector<bool>(10, true));
    world->run_until([&] { return c().Win_Panel->shown(); });
    EXPECT_EQ(prefs().get_int(app::key::Win_medal), medal);
    EXPECT_EQ(text_of(c().RightAns_txt), "10");
    world->run_until([&] { return world->engine.scene_index() == app::scene::PracticeMenu; });
    // The award on the menu takes 3.8 seconds, so four are enough for the medal to be stored.
    world->run_for(4);
    EXPECT_EQ(prefs().get_int(std::string(practice::medal_key(medal))), 1);
  }
}

TEST_F(SumsTest, TheRandomMixAsksEachKindTwiceAndEndsWithItsFinish) {
  for (std::uint64_t seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    start_test(app::key::Random_pBool, seed);
    until_question(1);
    std::map<std::string, int> names;
    for (const std::string& name : c().R_Que_name) ++names[name];
    // Comparing the counts as a map catches a missing name, an unknown one and a repeated one
    // alike.
    EXPECT_EQ(names, (std::map<std::string, int>{{"Add1", 1},
                                                 {"Add2", 1},
                                                 {"Arrange1", 1},
                                                 {"Arrange2", 1},
                                                 {"Compare1", 1},
                                                 {"Compare2", 1},
                                                 {"Count1", 1},
                                                 {"Count2", 1},
                                                 {"Sub1", 1},
                                                 {"Sub2", 1}}));
    const std::map<std::string, std::size_t> layouts = {
        {"Count", 0}, {"Compare", 1}, {"Arrange", 2}, {"Add", 3}, {"Sub", 3}};
    std::vector<bool> right(10, true);
    // The seed also picks the question answered wrong: seed 1 spoils index 1, the second question.
    right[static_cast<std::size_t>(seed)] = false;
    for (int n = 1; n <= 10; ++n) {
      until_question(n);
      const std::string& name = c().R_Que_name[static_cast<std::size_t>(n - 1)];
      // Dropping the final digit gives the kind, so "Compare2" becomes "Compare" and layout 1. Add
      // and Sub share layout 3 and differ by the sign checked below.
      const std::size_t layout = layouts.at(name.substr(0, name.size() - 1));
      for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(c().All_Data->child(i)->shown_self(), i == layout) << name;
      if (name.starts_with("Add")) {
        EXPECT_EQ(text_of(c().plus_minus[0]), "+");
      }
      if (name.starts_with("Sub")) {
        EXPECT_EQ(text_of(c().plus_minus[0]), "-");
      }
      answer(right[static_cast<std::size_t>(n - 1)]);
    }
    // One wrong answer in ten is enough to end on the fail panel, and Win_medal then holds 20,
    // which stands for no pending medal.
    world->run_until([&] { return c().Fail_panel->shown(); });
    EXPECT_EQ(c().rightDrop, 9);
    EXPECT_EQ(c().wrongDrop, 1);
    EXPECT_EQ(world->times("log", "-----FAIL-----").size(), 1u);
    EXPECT_EQ(prefs().get_int(app::key::Win_medal), 20);
  }
}

}  // namespace
}  // namespace nb::test
