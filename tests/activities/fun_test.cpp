// Fun addition and subtraction through the headless driver: the sums, the picture kinds, the size
// table, counting by tapping across both groups, the taken-away pictures, the replay on the win
// panel with its colouring, and skipping it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "activities/addsub/fun_manager.h"
#include "activities/addsub/fun_pieces.h"
#include "activities/framework/answer_piece.h"
#include "core/audio/audio_controller.h"
#include "core/frame/prefs_keys.h"
#include "tests/activities/sum_scene_test.h"
#include "tests/app/game_world.h"

namespace nb::test {
namespace {

using activities::AnswerPiece;
using activities::Fun_Count_Click;
using activities::Fun_Drop;
using activities::Fun_manager;
using app::Audio_controller;

// Tolerance in seconds for comparing moments of the world's clock. The replay test also subtracts
// it, to cut off the sounds that belong to the next question.
constexpr double kExact = 0.002;

// Fixture for the Fun scene on top of the shared sum-scene fixture, which reaches the scene
// through the manager() override. The tests look for a wanted sum among the questions asked
// instead of setting one, so the seed fixes what they meet.
class FunTest : public SumSceneTest<Fun_manager> {
 protected:
  // Sets the two operation keys to opposite values, so exactly one operation is on. Each call
  // opens the scene anew, so references to objects taken before it must be fetched again.
  void start(bool addition, std::uint64_t seed = 1) {
    // The menu has chosen the girl's voice.
    open("Fun",
         {{app::key::Addition_bool, addition ? 1 : 0},
          {app::key::Subtraction_bool, addition ? 0 : 1},
          {app::key::BOY, 0},
          {app::key::GIRl, 1}},
         seed, "");
  }
  // Dereferences the instance unchecked, so a scene has to be open before this is called.
  Fun_manager& manager() override { return *Fun_manager::instance_Fun_manager.get(); }
  // Finds a piece by the number in its AnswerPiece, not by its place in the row. A missing digit
  // is recorded as a failure, and the first piece is returned only because a reference must refer
  // to something; the row must therefore not be empty.
  Object& piece_of(int digit) {
    for (Object* o : pieces())
      if (o->get<AnswerPiece>()->size == digit) return *o;
    ADD_FAILURE() << "no piece " << digit;
    return *pieces().front();
  }
  // rfind with position 0 can match only at the start of the name, so this is a prefix test. The
  // order of the children is kept, which lets a caller pair the nth result with the nth tap.
  std::vector<Object*> named(Object& parent, const std::string& prefix) {
    std::vector<Object*> out;
    for (Object* o : live_children(parent))
      if (o->name().rfind(prefix, 0) == 0) out.push_back(o);
    return out;
  }
  // Both numbers must match in their order: a search for 3 and 4 passes over 4 and 3.
  void find_sum(int n1, int n2) {
    find_question([&](const Fun_manager& m) { return m.Number_1 == n1 && m.Number_2 == n2; });
  }
};

TEST_F(FunTest, SumsKeepToTheirRangesAndKindsComeOncePerCycle) {
  for (const bool addition : {true, false}) {
    SCOPED_TRACE(addition ? "addition" : "subtraction");
    start(addition, 21);
    // The clock is compared right after this wait, so it still shows the moment of the first
    // question: 1.3 s after the start, 0.2 s after the fun_in sound.
    world->run_until([&] { return questions_asked() > 0; });
    EXPECT_NEAR(world->now(), started + 1.3, kExact);
    EXPECT_NEAR(world->first("sound", "sound fun_in"), started + 1.1, kExact);
    // Zero never equals a valid second number, which is at least 1, so the first question passes
    // the no-repeat check.
    int previous = 0;
    std::vector<int> kinds;
    std::set<int> results;
    // 180 questions make one cycle of nine kinds, 21 cycles of eight (9 + 168 = 177) and three
    // left over.
    for (int q = 0; q < 180; ++q) {
      const Fun_manager& m = manager();
      EXPECT_NE(m.Number_2, previous) << "question " << q;
      previous = m.Number_2;
      EXPECT_GE(m.Number_2, 1);
      EXPECT_EQ(m.Ans, addition ? m.Number_1 + m.Number_2 : m.Number_1 - m.Number_2);
      EXPECT_EQ(m.Quiz_ans_obj->get<Fun_Drop>()->size, m.Ans);
      EXPECT_EQ(m.A->get<Text>()->text(), std::to_string(m.Number_1));
      EXPECT_EQ(m.B->get<Text>()->text(), std::to_string(m.Number_2));
      EXPECT_EQ(m.plusObj->shown(), addition);
      EXPECT_EQ(m.plus_2Obj->shown(), addition);
      EXPECT_EQ(m.minusObj->shown(), !addition);
      results.insert(m.Ans);
      kinds.push_back(m.Random_itomNo);
      // The skip comes last because it replaces the question whose values have just been checked
      // and recorded.
      tap_skip();
    }
    // Comparing whole sets checks both ways: no result falls outside the range and none is left
    // out. Sums start at 2 (1 + 1); differences run from 0, when both numbers are equal, up to 8
    // (9 - 1).
    const std::set<int> expected =
        addition ? std::set<int>{2, 3, 4, 5, 6, 7, 8, 9} : std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(results, expected);
    // The nine kinds once each before any repeats; from then on the pool is refilled without the
    // kind just shown, so each later cycle holds the eight others once each.
    EXPECT_EQ(std::set<int>(kinds.begin(), kinds.begin() + 9).size(), 9u);
    for (std::size_t c = 9; c + 8 <= kinds.size(); c += 8) {
      const std::set<int> cycle(kinds.begin() + static_cast<long>(c),
                                kinds.begin() + static_cast<long>(c + 8));
      EXPECT_EQ(cycle.size(), 8u) << "cycle at " << c;
      // kinds[c - 1] is the last kind of the cycle before, the one left out of the refill. For the
      // first refill, c = 9, that is the ninth kind shown.
      EXPECT_EQ(cycle.count(kinds[c - 1]), 0u) << "cycle at " << c;
    }
    // This also covers the three questions after the last full cycle, which the loop above does
    // not reach.
    for (std::size_t i = 1; i < kinds.size(); ++i) EXPECT_NE(kinds[i], kinds[i - 1]) << i;
  }
}

// The scale follows the larger of the two numbers, so both groups of a sum are drawn alike: 4 + 5
// goes by the five and gives 0.25, 2 + 1 goes by the two and gives 0.4. In a subtraction the first
// number decides, since the whole group is drawn: 4 - 2 gives 0.3.
TEST_F(FunTest, TheLargerGroupSetsThePictureSize) {
  const struct {
    bool addition;
    int n1, n2;
    float s;
  } cases[] = {{true, 2, 1, 0.4f}, {true, 2, 2, 0.4f},   {true, 3, 4, 0.3f},  {true, 4, 5, 0.25f},
               {true, 1, 1, 0.5f}, {false, 9, 8, 0.25f}, {false, 1, 1, 0.5f}, {false, 4, 2, 0.3f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n1) + (c.addition ? "+" : "-") + std::to_string(c.n2));
    start(c.addition, 4);
    find_sum(c.n1, c.n2);
    const Fun_manager& m = manager();
    // The picture kind of the question indexes all three template lists, so the board's pictures
    // and those of the win panel must agree in size.
    const auto k = static_cast<std::size_t>(m.Random_itomNo);
    for (const auto* templates : {&m.add_Obj, &m.Sub_Obj, &m.win_itom})
      EXPECT_FLOAT_EQ((*templates)[k]->scale().x, c.s);
    // An addition fills the left and right containers, a subtraction the third; a container
    // without children adds no check.
    for (Object* parent : {m.L_Obj_Parent.get(), m.R_Obj_parent.get(), m.Sub_obj_parent.get()})
      for (Object* o : live_children(*parent)) EXPECT_FLOAT_EQ(o->scale().x, c.s) << o->name();
  }
}

TEST_F(FunTest, TapsCountAcrossBothGroupsOnceEachInTheGirlsVoice) {
  start(true, 6);
  find_sum(3, 4);
  Fun_manager& m = manager();
  const auto left = live_children(*m.L_Obj_Parent);
  const auto right = live_children(*m.R_Obj_parent);
  ASSERT_EQ(left.size(), 3u);
  ASSERT_EQ(right.size(), 4u);
  const double since = after_now();
  // Six taps on four different pictures, going back and forth between the groups. The second taps
  // on left[1] and right[2] must neither raise the count nor speak.
  const std::vector<Object*> taps = {left[1], right[2], left[1], left[0], right[0], right[2]};
  for (Object* o : taps) world->driver.tap(*o);
  EXPECT_EQ(m.CountNo, 4);
  // The badges of both groups go into Sub_obj_parent, in an addition too, so they are picked out
  // there by name.
  const auto badges = named(*m.Sub_obj_parent, "countImageNo");
  ASSERT_EQ(badges.size(), 4u);
  // The pictures in the order of their first tap; badge i must carry i + 1 and stand over the ith
  // of them.
  const std::vector<Object*> counted = {left[1], right[2], left[0], right[0]};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(badges[i]->get<Text>()->text(), std::to_string(i + 1));
    EXPECT_NEAR(badges[i]->world_position().x, counted[i]->world_position().x, 0.5f);
  }
  EXPECT_EQ(world->texts("sound", since),
            (std::vector<std::string>{"sound G_number_sound[1]", "sound G_number_sound[2]",
                                      "sound G_number_sound[3]", "sound G_number_sound[4]"}));
  // Counting is not touching a piece: the hint goes on.
  EXPECT_TRUE(m.Hint_on);

  // After the answer the pictures count no more.
  drop(piece_of(m.Ans), *m.Quiz_ans_obj);
  // Taken after the drop, so the four numbers spoken earlier are left out. The check has to follow
  // the taps directly, because the replay speaks the same number sounds.
  const double won = after_now();
  // These two pictures were not tapped before. A picture already counted would stay silent anyway
  // and prove nothing.
  world->driver.tap(*left[2]);
  world->driver.tap(*right[1]);
  EXPECT_EQ(m.CountNo, 4);
  for (const auto& s : world->texts("sound", won))
    EXPECT_EQ(s.find("G_number_sound"), std::string::npos) << s;
}

// The three cases cover an ordinary difference, a result of zero with no picture left to count,
// and a single picture left over.
TEST_F(FunTest, SubtractionShowsItsLastPicturesTakenAwayAndSixMinusSixTakesThemAll) {
  const struct { int n1, n2; } cases[] = {{7, 3}, {6, 6}, {9, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n1) + "-" + std::to_string(c.n2));
    start(false, 9);
    find_sum(c.n1, c.n2);
    Fun_manager& m = manager();
    const auto group = live_children(*m.Sub_obj_parent);
    ASSERT_EQ(static_cast<int>(group.size()), c.n1);
    const std::string k = std::to_string(m.Random_itomNo);
    for (int i = 0; i < c.n1; ++i) {
      Object& p = *group[static_cast<std::size_t>(i)];
      // The taken pictures are the last n2 of the group. For 7 - 3 they are those at 4, 5 and 6;
      // for 6 - 6 the limit is 0, so all of them are taken.
      const bool taken = i >= c.n1 - c.n2;
      // The name shows which template list a picture was copied from: Sub_Obj for the taken ones,
      // add_Obj for the rest.
      EXPECT_EQ(p.name(), (taken ? "Sub_Obj[" : "add_Obj[") + k + "]") << i;
      // Taken away: greyed, crossed out, and not counted.
      EXPECT_EQ(p.get<Fun_Count_Click>() != nullptr, !taken);
      if (taken) {
        EXPECT_TRUE(p.find_child(activities::kTakenAwayMark)->shown());
        EXPECT_FLOAT_EQ(p.get<Image>()->color.a, m.Sub_Color.a);
      }
    }
    EXPECT_EQ(m.Ans, c.n1 - c.n2);
    EXPECT_EQ(m.Quiz_ans_obj->get<Fun_Drop>()->size, c.n1 - c.n2);
  }
}

// The expected sounds fall into two parts: first each group is counted from one with the sign
// between them, then the whole sum is read out. For 4 - 2 that is 1 2 3 4, minus, 1 2, and then 4,
// minus, 2, equals, 2. The sign has a different sound in each part, "minus" and then "G_minus".
TEST_F(FunTest, TheReplayCountsEachGroupFromOneAndColoursTheTakenAwayPictures) {
  const struct {
    bool addition;
    int n1, n2;
    std::vector<std::string> said;
  } cases[] = {
      {true,
       2,
       3,
       {"G_number_sound[1]", "G_number_sound[2]", "plus", "G_number_sound[1]", "G_number_sound[2]",
        "G_number_sound[3]", "G_number_sound[2]", "G_plus", "G_number_sound[3]", "G_equal",
        "G_number_sound[5]"}},
      {false,
       4,
       2,
       {"G_number_sound[1]", "G_number_sound[2]", "G_number_sound[3]", "G_number_sound[4]", "minus",
        "G_number_sound[1]", "G_number_sound[2]", "G_number_sound[4]", "G_minus",
        "G_number_sound[2]", "G_equal", "G_number_sound[2]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.addition ? "addition" : "subtraction");
    start(c.addition, 12);
    find_sum(c.n1, c.n2);
    Fun_manager& m = manager();
    drop(piece_of(m.Ans), *m.Quiz_ans_obj);
    world->run_until([&] { return m.Win_Panel->shown(); }, 2);
    const double opened = world->now();
    EXPECT_FALSE(m.win_middle_Symbol->shown());
    EXPECT_FALSE(m.win__itom_text->shown());
    if (!c.addition) {
      // Once the minus is said, the taken-away pictures grey one by one, each with its cross.
      world->run_until([&] { return world->first("sound", "sound minus", opened) >= 0; }, 10);
      // The panel keeps the two parts of a subtraction in separate containers; 4 - 2 puts two
      // pictures in each.
      const auto remaining = live_children(*m.win_Sub_itom_parent);
      const auto taken = live_children(*m.win_SO_itom_parent);
      ASSERT_EQ(remaining.size(), 2u);
      ASSERT_EQ(taken.size(), 2u);
      // The crosses exist from the start but are hidden, so what is checked is their being shown,
      // not their being there.
      for (Object* t : taken) EXPECT_FALSE(t->find_child(activities::kTakenAwayMark)->shown());
      world->run_until([&] { return taken[0]->find_child(activities::kTakenAwayMark)->shown(); });
      // Read at the moment the first cross appears, which proves that the crosses come one after
      // the other and not together.
      EXPECT_FALSE(taken[1]->find_child(activities::kTakenAwayMark)->shown());
      world->run_for(0.35);
      EXPECT_FLOAT_EQ(taken[0]->get<Image>()->color.a, m.Sub_Color.a);
      for (Object* r : remaining) EXPECT_FLOAT_EQ(r->get<Image>()->color.a, 1.f);
    }
    const int asked = questions_asked();
    world->run_until([&] { return questions_asked() > asked; }, 30);
    // Ends the window just before the next question, so sounds made as it begins do not count as
    // part of the replay.
    const double next = world->now() - kExact;
    std::vector<std::string> said;
    // Events read "sound plus", so dropping the first six characters leaves the bare name that the
    // expected lists use.
    for (const auto& e : world->events(opened))
      if (e.kind == "sound" && e.t < next) said.push_back(e.text.substr(6));
    EXPECT_EQ(said, c.said);
    if (c.addition) {
      EXPECT_EQ(live_children(*m.win_L_itom_parent).size(), 0u);  // cleared by the next question
    }
  }
}

TEST_F(FunTest, SkippingDuringTheReplayStopsCountingColouringAndSoundAtOnce) {
  start(false, 13);
  find_sum(5, 3);
  Fun_manager& m = manager();
  drop(piece_of(m.Ans), *m.Quiz_ans_obj);
  world->run_until([&] { return m.Win_Panel->shown(); }, 2);
  const double opened = world->now();
  // Waiting for the minus puts the skip in the middle of the replay, with the colouring, the
  // second count and the spoken sum still to come.
  world->run_until([&] { return world->first("sound", "sound minus", opened) >= 0; }, 10);
  const int asked = questions_asked();
  // Taken before the tap, so that sounds set off by the skip itself are examined too.
  const double skipped = after_now();
  world->driver.tap(*world->find("skip_button"));
  world->driver.step();
  // Exactly one more question: the skip must not be followed by a second one from the replay it
  // cut short.
  EXPECT_EQ(questions_asked(), asked + 1);
  EXPECT_FALSE(m.Win_Panel->shown());
  // Three seconds give any step of the replay still pending the time to show itself.
  world->run_for(3);
  // The next question's pieces and pictures appear; nothing of the replay is said or shown again.
  for (const std::string& s : world->texts("sound", skipped)) {
    EXPECT_EQ(s.find("G_number_sound"), std::string::npos) << s;
    EXPECT_EQ(s.find("G_minus"), std::string::npos) << s;
  }
  EXPECT_TRUE(live_children(*m.win_SO_itom_parent).empty());
}

// Opens the scene directly instead of through start(), which cannot be given a preferences file.
// Each round has its own file, so a hint retired in the addition round is not carried into the
// subtraction round.
TEST_F(FunTest, PictureTapsNeitherStopNorRetireTheHintButTouchingAPieceRetiresItsOperationsKey) {
  for (const bool addition : {true, false}) {
    SCOPED_TRACE(addition ? "addition" : "subtraction");
    TempPrefs prefs;
    // The menu has chosen the girl's voice.
    open("Fun",
         {{app::key::Addition_bool, addition ? 1 : 0},
          {app::key::Subtraction_bool, addition ? 0 : 1},
          {app::key::BOY, 0},
          {app::key::GIRl, 1}},
         3, prefs.path);
    ASSERT_TRUE(manager().Hint_on);
    until_laid_out();
    world->run_until([&] { return world->find("Hint_hand") != nullptr; }, 1.1);
    Fun_manager& m = manager();
    // pos1 is the slot of the right answer, so the hand and the right piece must both stand at
    // that slot.
    const Vec2 from = m.Mcq_Pos[static_cast<std::size_t>(m.pos1)]->world_position();
    EXPECT_NEAR(world->find("Hint_hand")->world_position().x, from.x, 0.5f);
    EXPECT_NEAR(piece_of(m.Ans).world_position().x, from.x, 0.5f);
    Object& picture = *live_children(addition ? *m.L_Obj_Parent : *m.Sub_obj_parent).front();
    world->driver.tap(picture);
    EXPECT_TRUE(m.Hint_on);
    world->run_for(1.8);
    const Vec2 to = m.Quiz_ans_obj->world_position();
    ASSERT_TRUE(world->find("Hint_hand"));
    EXPECT_NEAR(world->find("Hint_hand")->world_position().x, to.x, 0.5f);
    // Two more seconds go beyond the first arrival at the box, so the hint has to outlast a single
    // glide.
    world->run_for(2.0);
    EXPECT_TRUE(world->find("Hint_hand")) << "the hand goes on after a picture tap";

    // Whichever piece stands first in the row will do; touching it ends the hint whether or not it
    // is the answer.
    world->driver.tap(*pieces().front());
    EXPECT_FALSE(m.Hint_on);
    world->driver.step();
    EXPECT_FALSE(world->find("Hint_hand"));
    // Each operation remembers its own hint, so learning addition must leave the key of
    // subtraction at 0.
    const std::string_view key = addition ? app::key::AF_hint : app::key::SF_hint;
    const std::string_view other = addition ? app::key::SF_hint : app::key::AF_hint;
    world->run_until([&] { return world->engine.prefs().get_int(key) == 1; }, 3);
    EXPECT_EQ(world->engine.prefs().get_int(other), 0);
  }
}

}  // namespace
}  // namespace nb::test

namespace nb::test {
namespace {

// Touching edges count as inside, and there is no tolerance for rounding.
bool inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// Every group of 1 to 9 pictures, at the largest size its count allows, stays on its board (and
// the two groups of an addition either side of the plus), on every screen shape.
TEST(FunLayout, EveryGroupFitsItsBoardAtEveryScreenShape) {
  // The height stays the same while the width varies, from 4:3 (1440) to 21:9 (2520).
  for (const Vec2 screen :
       {Vec2{1440, 1080}, Vec2{1920, 1080}, Vec2{2520, 1080}, Vec2{2340, 1080}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)));
    GameWorld world(GameWorldOptions{.scene = "Fun", .screen = screen});
    world.driver.step();
    Fun_manager& m = *Fun_manager::instance_Fun_manager.get();
    Engine& engine = world.engine;
    const Rect board = m.L_Obj_Parent->parent()->world_rect();
    const Rect win_board = m.Win_Panel->find_child("board")->world_rect();
    const Rect plus = m.plusObj->world_rect();
    const Rect sign = m.win_middle_Symbol->world_rect();
    const Rect screen_rect{0, 0, screen.x, screen.y};
    // One row for each group that can be drawn: left, right and single, first on the board and
    // then on the win panel.
    const struct {
      const std::vector<ObjRef>* layouts;
      const std::vector<ObjRef>* templates;
      Rect area;
      Rect between;       // the sign between the two groups of an addition
      int side;           // -1 left of the sign, 1 right of it, 0 the single group of a subtraction
      Object* container;  // where the pictures go, on the canvas of their layouts
    } groups[] = {
        {&m.L_Obj_Pos, &m.add_Obj, board, plus, -1, m.Sub_obj_parent.get()},
        {&m.R_Obj_Pos, &m.add_Obj, board, plus, 1, m.Sub_obj_parent.get()},
        {&m.Sub_Obj_Pos, &m.Sub_Obj, board, plus, 0, m.Sub_obj_parent.get()},
        {&m.win_L_itom_pos, &m.win_itom, win_board, sign, -1, m.win_L_itom_parent.get()},
        {&m.win_R_itom_pos, &m.win_itom, win_board, sign, 1, m.win_R_itom_parent.get()},
        {&m.win_Sub_Obj_Pos, &m.win_itom, win_board, sign, 0, m.win_Sub_itom_parent.get()}};
    for (const auto& g : groups) {
      for (int n = 1; n <= 9; ++n) {
        Object& tmpl = *(*g.templates)[0];
        // The scale is set on the template before it is copied. fun_scale(n) is the worst case for
        // a group of n, because a larger partner only makes it smaller: one picture alone gets
        // 0.5, but beside two it gets 0.4.
        tmpl.set_scale(activities::fun_scale(n));
        // The layouts are stored by count from one, so the layout for n pictures is at n - 1.
        const Object& layout = *(*g.layouts)[static_cast<std::size_t>(n - 1)];
        for (std::size_t i = 0; i < layout.child_count(); ++i) {
          Object& copy = engine.instantiate(tmpl, layout.child(i)->world_position(), *g.container);
          // The rectangle of the real copy is measured, so its size and scale count, not only the
          // position of its middle.
          const Rect r = copy.world_rect();
          EXPECT_TRUE(inside(r, g.area)) << layout.name() << " picture " << i;
          EXPECT_TRUE(inside(r, screen_rect)) << layout.name() << " picture " << i;
          if (g.side < 0) {
            EXPECT_LE(r.x + r.w, g.between.x) << layout.name();
          } else if (g.side > 0) {
            EXPECT_GE(r.x, g.between.x + g.between.w) << layout.name();
          }
          // Each copy is removed once measured, so the containers do not fill up over the 54
          // layouts.
          copy.remove();
        }
      }
    }
    // The written sum, its slot's drawn box, the choice row and the girl are all on the screen.
    for (const Object* o : {m.A.get(), m.B.get(), m.Quiz_ans_obj->find_child("box"),
                            m.Fun_Charecter.get(), m.Mcq_Pos[0].get(), m.Mcq_Pos[2].get()})
      EXPECT_TRUE(inside(o->world_rect(), screen_rect)) << o->name();
    EXPECT_TRUE(inside(board, screen_rect));
  }
}

}  // namespace
}  // namespace nb::test
