// The compare activity played through the headless driver: the relations and the sign that each
// accepts, the hint hand from the right sign's slot, the scale of both groups, counting taps, the
// win panel's reading of the comparison, the picture kinds, and the scene on every screen shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "activities/compare/compare_manager.h"
#include "activities/compare/compare_pieces.h"
#include "activities/framework/answer_piece.h"
#include "core/audio/audio_controller.h"
#include "core/fish/fish_anim.h"
#include "core/frame/prefs_keys.h"
#include "tests/app/game_world.h"

namespace nb::test {
namespace {

using activities::AnswerPiece;
using activities::compare_manager;
using app::Audio_controller;

// Delays land on whole frames; waits for silence and the idle timer may take one frame more.
constexpr double kExact = 0.002;
constexpr double kFrameSlack = 2.0 / 60 + 0.002;

void expect_at(Vec2 actual, Vec2 expected, const std::string& what = "") {
  EXPECT_NEAR(actual.x, expected.x, 0.5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.5f) << what;
}

// The picture size that the larger group sets, for both groups and the win panel.
float expected_scale(int larger) {
  static const std::map<int, float> table = {{1, 0.5f},  {2, 0.5f},  {3, 0.35f},
                                             {4, 0.35f}, {5, 0.35f}, {6, 0.35f},
                                             {7, 0.25f}, {8, 0.25f}, {9, 0.2f}};
  return table.at(larger);
}

// The template, and so the copy's name, of each sign.
const std::map<std::string, std::string> kSignPiece = {{"=", "mcq1"}, {">", "mcq2"}, {"<", "mcq3"}};

std::string relation(int n1, int n2) {
  return n1 > n2 ? ">" : n1 == n2 ? "=" : "<";
}

bool is_pair_line(const std::string& line) {
  static const std::regex pair("[1-9] [1-9]");
  return std::regex_match(line, pair);
}

// How a test starts the game: in the compare scene unless it says otherwise.
struct Start {
  std::uint64_t seed = 1;
  std::string prefs_file{};
  Vec2 screen{1920, 1080};
  std::string scene = "Compare";
};

class CompareTest : public ::testing::Test {
 protected:
  std::unique_ptr<GameWorld> world;

  // One game at a time: the persistent objects keep the first copy of the process.
  void start(Start s = {}) {
    world.reset();
    world = std::make_unique<GameWorld>(GameWorldOptions{
        .seed = s.seed, .scene = s.scene, .prefs_file = s.prefs_file, .screen = s.screen});
  }
  compare_manager& manager() { return *compare_manager::instance_compare_manager.get(); }
  Audio_controller& audio() { return *Audio_controller::instance_audioC.get(); }

  static std::vector<Object*> live_children(Object& parent) {
    std::vector<Object*> out;
    for (auto& c : parent.children())
      if (!c->removing()) out.push_back(c.get());
    return out;
  }
  template <class Counter>
  std::vector<Object*> pictures(Object& container) {
    std::vector<Object*> out;
    for (Object* o : live_children(container))
      if (o->get<Counter>()) out.push_back(o);
    return out;
  }
  std::vector<Object*> left() {
    return pictures<activities::compare_one_count>(*manager().left_obj_parent);
  }
  std::vector<Object*> right() {
    return pictures<activities::compare_two_count>(*manager().right_obj_parent);
  }
  std::vector<Object*> badges(Object& container) {
    std::vector<Object*> out;
    for (Object* o : live_children(container))
      if (o->name() == "countNo_image") out.push_back(o);
    return out;
  }
  std::vector<Object*> pieces() { return live_children(*manager().McqParent); }
  AnswerPiece& piece(Object& o) { return *o.get<AnswerPiece>(); }
  Object& piece_of(const std::string& sign) {
    for (Object* o : pieces())
      if (o->name() == kSignPiece.at(sign)) return *o;
    throw std::runtime_error("no piece for " + sign);
  }
  std::string right_sign() {
    return relation(manager().compare_Number_1, manager().compare_Number_2);
  }
  bool all_dragging(bool on) {
    auto all = pieces();
    return std::all_of(all.begin(), all.end(),
                       [&](Object* o) { return piece(*o).dragging_on() == on; });
  }

  // A moment between this frame and the next: events from `after_now()` on are those to come.
  double after_now() const { return world->now() + world->frame() / 2; }
  int questions_asked() {
    const auto lines = world->texts("log");
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), is_pair_line));
  }
  void until_first_question() {
    world->run_until(
        [&] { return compare_manager::instance_compare_manager && questions_asked() > 0; });
  }
  // Runs until both groups and the three pieces are all there.
  void until_laid_out() {
    world->run_until([&] {
      return pieces().size() == 3 &&
             static_cast<int>(left().size()) == manager().compare_Number_1 &&
             static_cast<int>(right().size()) == manager().compare_Number_2;
    });
  }
  // Taps the skip button and runs until the new question has begun.
  void tap_skip() {
    const int before = questions_asked();
    world->driver.tap(*world->find("skip_button"));
    world->run_until([&] { return questions_asked() > before; }, 1);
  }
  // Skips until a question satisfies `wanted`; the numbers are known as soon as it begins.
  void find_question(const std::function<bool(const compare_manager&)>& wanted) {
    until_first_question();
    for (int i = 0; i < 2000 && !wanted(manager()); ++i) tap_skip();
    ASSERT_TRUE(wanted(manager())) << "no such question in 2000";
  }
  void drop_on_box(Object& p) {
    world->driver.drag(p, world->driver.center_of(*manager().ans_obj));
  }
  // A clip's length, read from the clip the controller plays.
  double seconds_of(const std::string& name) {
    for (const Clip* c : {&audio().G_greater, &audio().G_less, &audio().G_equal})
      if (c->name == name) return c->seconds;
    for (const auto* list : {&audio().G_number_sound, &audio().G_Right_ans})
      for (const Clip& c : *list)
        if (c.name == name) return c.seconds;
    ADD_FAILURE() << "no clip " << name;
    return 0;
  }
};

TEST_F(CompareTest, SceneStartSpeaksWithTheGirlAndLaysOutBothGroupsAndTheSigns) {
  start();
  EXPECT_EQ(world->engine.prefs().get_int(app::key::BOY), 0);
  EXPECT_EQ(world->engine.prefs().get_int(app::key::GIRl), 1);
  const double started = world->first("scene", "4 Compare");
  until_first_question();
  EXPECT_NEAR(world->now(), started + 1.3, kExact);
  until_laid_out();
  const compare_manager& m = manager();
  const int n1 = m.compare_Number_1, n2 = m.compare_Number_2;
  EXPECT_NEAR(world->first("sound", "sound comp_the_obj"), started + 1.3, kExact);
  EXPECT_EQ(m.L_count->get<Text>()->text(), std::to_string(n1));
  EXPECT_EQ(m.R_count->get<Text>()->text(), std::to_string(n2));

  // One bubble for every picture and piece, 0.1 s apart: the left group, the right, then the signs.
  const auto bubbles = world->times("sound", "sound BubbleEffect_Clip");
  ASSERT_EQ(static_cast<int>(bubbles.size()), n1 + n2 + 3);
  for (std::size_t i = 1; i < bubbles.size(); ++i)
    EXPECT_NEAR(bubbles[i] - bubbles[i - 1], 0.1, kFrameSlack);
  const auto k = static_cast<std::size_t>(m.Random_itomNo);
  const struct {
    std::vector<Object*> placed;
    const std::vector<ObjRef>& layouts;
    int count;
    std::string name;
  } groups[] = {{left(), m.position_obj1, n1, "Left_obj[" + std::to_string(k) + "]"},
                {right(), m.position_obj2, n2, "Right_obj[" + std::to_string(k) + "]"}};
  for (const auto& g : groups) {
    const Object& layout = *g.layouts[static_cast<std::size_t>(g.count - 1)];
    for (std::size_t i = 0; i < g.placed.size(); ++i) {
      EXPECT_EQ(g.placed[i]->name(), g.name);
      expect_at(g.placed[i]->world_position(), layout.child(i)->world_position(), g.name);
    }
  }
  auto slot = [&](int pos) { return m.McqPos[static_cast<std::size_t>(pos)]->world_position(); };
  expect_at(piece_of("=").world_position(), slot(m.pos1));
  expect_at(piece_of(">").world_position(), slot(m.pos2));
  expect_at(piece_of("<").world_position(), slot(m.pos3));

  // Left alone, the girl nudges after 13 s and her voice calls the child back.
  world->run_until([&] { return !world->times("anim", "Comp_Charecter wait 1").empty(); }, 14);
  EXPECT_NEAR(world->now(), started + 13, kFrameSlack);
  world->run_for(1.6);
  EXPECT_NEAR(world->first("anim", "Comp_Charecter wait 0"), started + 13.2, kFrameSlack);
  EXPECT_NEAR(world->first("sound", "sound G_No_ans[0]"), started + 14.5, kFrameSlack);
}

TEST_F(CompareTest, OnlyTheTrueSignIsAcceptedForEachRelation) {
  for (const std::string sign : {"=", ">", "<"}) {
    SCOPED_TRACE("relation " + sign);
    start({.seed = 5});
    find_question([&](const compare_manager& m) {
      return relation(m.compare_Number_1, m.compare_Number_2) == sign;
    });
    until_laid_out();
    const compare_manager& m = manager();
    EXPECT_EQ(m.ans_obj->get<activities::Compare_drop>()->size, activities::kRightSign);
    EXPECT_EQ(m.win_countSymbol->get<Text>()->text(), sign);
    for (const auto& [s, name] : kSignPiece) {
      const int value = s == sign ? activities::kRightSign : 0;
      EXPECT_EQ(piece(piece_of(s)).size, value) << name;
    }

    int wrong_drops = 0;
    for (const auto& [s, name] : kSignPiece) {
      if (s == sign) continue;
      Object& wrong = piece_of(s);
      const Vec2 home = wrong.world_position();
      const double since = world->now();
      drop_on_box(wrong);
      const double t0 = world->first("log", "WRONG", since);
      ASSERT_GE(t0, 0) << s;
      ++wrong_drops;
      EXPECT_NEAR(world->first("anim", "Comp_Charecter wrong1 1", since), t0, kExact);
      EXPECT_TRUE(all_dragging(false));
      world->run_until([&] { return world->now() >= t0 + 0.7 - kExact; });
      EXPECT_TRUE(all_dragging(true));
      EXPECT_NEAR(world->first("sound",
                               "sound G_Wrong_ans[" + std::to_string(wrong_drops - 1) + "]", since),
                  t0 + 0.6, kExact);
      expect_at(wrong.world_position(), home, s);
    }
    EXPECT_EQ(wrong_drops, 2);

    Object& right = piece_of(sign);
    const double since = world->now();
    drop_on_box(right);
    const double t0 = world->first("log", "CORRECT", since);
    ASSERT_GE(t0, 0);
    EXPECT_NEAR(world->first("sound", "sound Drop_clip", since), t0, kExact);
    EXPECT_NEAR(world->first("anim", "Comp_Charecter right 1", since), t0, kExact);
    EXPECT_TRUE(piece(right).placed());
    expect_at(right.world_position(), m.ans_obj->world_position());
    EXPECT_TRUE(all_dragging(false));
    world->run_until([&] { return m.Win_Panel->shown(); }, 2);
    EXPECT_NEAR(world->now(), t0 + 1.0, kExact);
    EXPECT_NEAR(world->first("sound", "sound G_Right_ans[0]", since), t0 + 0.6, kExact);
    EXPECT_NEAR(world->first("anim", "Comp_Charecter right 0", since), t0 + 0.1, kExact);
  }
}

TEST_F(CompareTest, TheHintHandStartsFromTheRightSignInEverySlotUntilAPieceIsTouched) {
  TempPrefs prefs;
  start({.prefs_file = prefs.path});
  ASSERT_TRUE(manager().Hint_on);
  for (const std::string sign : {">", "=", "<"}) {
    for (int slot = 0; slot < 3; ++slot) {
      SCOPED_TRACE(sign + " in slot " + std::to_string(slot));
      find_question([&](const compare_manager& m) {
        const int at = sign == "=" ? m.pos1 : sign == ">" ? m.pos2 : m.pos3;
        return relation(m.compare_Number_1, m.compare_Number_2) == sign && at == slot;
      });
      until_laid_out();
      const double laid_out = world->now();
      world->run_until([&] { return world->find("Hint_hand") != nullptr; }, 1.1);
      EXPECT_NEAR(world->now(), laid_out + 1.0, kFrameSlack);
      const Vec2 from = manager().McqPos[static_cast<std::size_t>(slot)]->world_position();
      expect_at(world->find("Hint_hand")->world_position(), from);
      expect_at(piece_of(sign).world_position(), from);
      world->run_for(0.3 + 1.5);
      expect_at(world->find("Hint_hand")->world_position(), manager().ans_obj->world_position());
      tap_skip();
    }
  }

  // ">" is right in whichever slot it lies.
  for (int slot = 0; slot < 3; ++slot) {
    find_question([&](const compare_manager& m) {
      return m.compare_Number_1 > m.compare_Number_2 && m.pos2 == slot;
    });
    until_laid_out();
    const double since = world->now();
    drop_on_box(piece_of(">"));
    EXPECT_GE(world->first("log", "CORRECT", since), 0) << "slot " << slot;
    // The first touch ended the hint: the hand is gone and the key saved at the next cycle.
    EXPECT_FALSE(manager().Hint_on);
    EXPECT_FALSE(world->find("Hint_hand"));
    world->run_until([&] { return manager().Win_Panel->shown(); }, 2);
    tap_skip();
  }
  world->run_until([&] { return world->engine.prefs().get_int(app::key::Comp_hint) == 1; }, 4);
  EXPECT_EQ(world->engine.prefs().get_int(app::key::Count_hint), 0);

  start({.prefs_file = prefs.path});
  EXPECT_FALSE(manager().Hint_on);
  for (int i = 0; i < 8 * 60; ++i) {
    world->driver.step();
    ASSERT_FALSE(world->find("Hint_hand")) << "at " << world->now();
  }
}

TEST_F(CompareTest, TheLargerGroupSetsThePictureSizeOfBothGroupsAndTheWinPanel) {
  start({.seed = 9});
  until_first_question();
  std::set<float> seen;
  for (int q = 0; q < 120; ++q) {
    const compare_manager& m = manager();
    const auto k = static_cast<std::size_t>(m.Random_itomNo);
    const float s = expected_scale(std::max(m.compare_Number_1, m.compare_Number_2));
    seen.insert(s);
    for (const auto* templates : {&m.Left_obj, &m.Right_obj, &m.win_itom}) {
      EXPECT_FLOAT_EQ((*templates)[k]->scale().x, s);
      EXPECT_FLOAT_EQ((*templates)[k]->scale().y, s);
    }
    if (q < 10) {
      until_laid_out();
      for (Object* o : left()) EXPECT_FLOAT_EQ(o->scale().x, s);
      for (Object* o : right()) EXPECT_FLOAT_EQ(o->scale().x, s);
    }
    tap_skip();
  }
  EXPECT_EQ(seen.size(), 4u);

  // The extremes on the win panel too: two small groups, and a group of nine beside a small one.
  const std::function<bool(const compare_manager&)> extremes[] = {
      [](const compare_manager& m) { return m.compare_Number_1 <= 2 && m.compare_Number_2 <= 2; },
      [](const compare_manager& m) { return m.compare_Number_1 <= 2 && m.compare_Number_2 == 9; },
  };
  for (const auto& wanted : extremes) {
    find_question(wanted);
    until_laid_out();
    const compare_manager& m = manager();
    const float s = expected_scale(std::max(m.compare_Number_1, m.compare_Number_2));
    for (Object* o : left()) EXPECT_FLOAT_EQ(o->world_scale().x, s);
    for (Object* o : right()) EXPECT_FLOAT_EQ(o->world_scale().x, s);
    drop_on_box(piece_of(right_sign()));
    world->run_until([&] {
      return static_cast<int>(live_children(*m.win_R_itom_parent).size()) == m.compare_Number_2;
    });
    for (Object* parent : {m.win_L_itom_parent.get(), m.win_R_itom_parent.get()})
      for (Object* o : live_children(*parent)) EXPECT_FLOAT_EQ(o->scale().x, s);
    tap_skip();
  }
}

TEST_F(CompareTest, TapsCountEachGroupFromOneInTheGirlsVoiceUntilTheAnswer) {
  start({.seed = 4});
  find_question(
      [](const compare_manager& m) { return m.compare_Number_1 >= 3 && m.compare_Number_2 >= 3; });
  until_laid_out();
  const double since = after_now();
  const auto l = left();
  const auto r = right();
  // Three of the left group out of layout order, one of them twice; then two of the right.
  const std::vector<Object*> taps = {l[2], l[0], l[2], l[1], r[1], r[0]};
  for (Object* o : taps) world->driver.tap(*o);

  EXPECT_EQ(manager().Count_one, 3);
  EXPECT_EQ(manager().count_Two, 2);
  const struct {
    Object* container;
    std::vector<Object*> tapped;
  } groups[] = {{manager().left_obj_parent.get(), {l[2], l[0], l[1]}},
                {manager().right_obj_parent.get(), {r[1], r[0]}}};
  std::vector<std::string> said, logged;
  for (const auto& g : groups) {
    const auto b = badges(*g.container);
    ASSERT_EQ(b.size(), g.tapped.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
      EXPECT_EQ(b[i]->get<Text>()->text(), std::to_string(i + 1));
      expect_at(b[i]->world_position(), g.tapped[i]->world_position(),
                "badge " + std::to_string(i + 1));
      said.push_back("sound G_number_sound[" + std::to_string(i + 1) + "]");
      logged.push_back(std::to_string(i + 1));
    }
  }
  EXPECT_EQ(world->texts("sound", since), said);
  EXPECT_EQ(world->texts("log", since), logged);
  // Counting is not touching a piece: the hint is still wanted.
  EXPECT_TRUE(manager().Hint_on);

  // After the right sign no picture counts, whether it was counted already or not.
  drop_on_box(piece_of(right_sign()));
  const double won = after_now();
  for (Object* o : left()) world->driver.tap(*o);
  for (Object* o : right()) world->driver.tap(*o);
  EXPECT_EQ(manager().Count_one, 3);
  EXPECT_EQ(manager().count_Two, 2);
  EXPECT_EQ(badges(*manager().left_obj_parent).size(), 3u);
  EXPECT_EQ(badges(*manager().right_obj_parent).size(), 2u);
  for (const auto& s : world->texts("sound", won))
    EXPECT_EQ(s.find("G_number_sound"), std::string::npos) << s;

  // The next question clears the badges and counts from one again.
  world->run_until([&] { return manager().Win_Panel->shown(); }, 2);
  tap_skip();
  until_laid_out();
  EXPECT_TRUE(badges(*manager().left_obj_parent).empty());
  EXPECT_EQ(manager().Count_one, 0);
  const double next = after_now();
  world->driver.tap(*right().back());
  EXPECT_EQ(world->texts("sound", next), std::vector<std::string>{"sound G_number_sound[1]"});
}

TEST_F(CompareTest, SevenAgainstThreeIsCountedAndThenReadOutAStepAtATime) {
  start({.seed = 7});
  find_question(
      [](const compare_manager& m) { return m.compare_Number_1 == 7 && m.compare_Number_2 == 3; });
  until_laid_out();
  const compare_manager& m = manager();
  drop_on_box(piece_of(">"));
  const double t0 = world->first("log", "CORRECT");
  ASSERT_GE(t0, 0);
  world->run_until([&] { return m.Win_Panel->shown(); }, 2);
  const double opened = world->now();
  EXPECT_TRUE(std::count(m.win_titlename.begin(), m.win_titlename.end(),
                         m.win_title_text->get<Text>()->text()));

  // Watch the panel frame by frame until the next question.
  double symbol_shown = -1, line_shown = -1;
  const int asked = questions_asked();
  while (questions_asked() == asked && world->now() < opened + 30) {
    world->driver.step();
    if (symbol_shown < 0 && m.win_countSymbol->shown()) symbol_shown = world->now();
    if (line_shown < 0 && m.win__itom_text->shown()) {
      line_shown = world->now();
      // By the time the line is read, both groups stand on the panel on their markers.
      const struct {
        Object* parent;
        const Object& layout;
        int count;
      } halves[] = {{m.win_L_itom_parent.get(), *m.win_L_itom_pos[6], 7},
                    {m.win_R_itom_parent.get(), *m.win_R_itom_pos[2], 3}};
      for (const auto& h : halves) {
        const auto placed = live_children(*h.parent);
        ASSERT_EQ(static_cast<int>(placed.size()), h.count);
        for (std::size_t i = 0; i < placed.size(); ++i) {
          EXPECT_EQ(placed[i]->name(), "win_itom[" + std::to_string(m.Random_itomNo) + "]");
          expect_at(placed[i]->world_position(), h.layout.child(i)->world_position());
        }
      }
    }
  }
  const double next = world->now();

  // What is said from the opening of the panel, and when each clip may start: after the one
  // before has finished, and 0.15 s later for a clip that goes with a new picture.
  const struct {
    std::string clip;
    double after;
  } script[] = {
      {"G_number_sound[1]", 1.2 + 0.15},
      {"G_number_sound[2]", 0.15},
      {"G_number_sound[3]", 0.15},
      {"G_number_sound[4]", 0.15},
      {"G_number_sound[5]", 0.15},
      {"G_number_sound[6]", 0.15},
      {"G_number_sound[7]", 0.15},
      {"G_greater", 0},
      {"G_number_sound[1]", 0.15},
      {"G_number_sound[2]", 0.15},
      {"G_number_sound[3]", 0.15},
      {"G_number_sound[7]", 0.5},
      {"G_greater", 0},
      {"G_number_sound[3]", 0},
  };
  std::vector<TraceEvent> said;
  for (auto& e : world->events(opened))
    if (e.kind == "sound" && e.t < next) said.push_back(e);
  ASSERT_EQ(said.size(), std::size(script));
  // The praise after the drop may still be sounding when the panel begins.
  double silent = std::max(opened, t0 + 0.6 + audio().G_Right_ans[0].seconds);
  for (std::size_t i = 0; i < said.size(); ++i) {
    const std::string name = script[i].clip;
    EXPECT_EQ(said[i].text, "sound " + name) << i;
    const double earliest = i == 0 ? opened + script[i].after : silent + script[i].after;
    EXPECT_GE(said[i].t, earliest - kExact) << i << " " << name;
    EXPECT_LE(said[i].t, earliest + kFrameSlack) << i << " " << name;
    silent = std::max(silent, said[i].t + seconds_of(name));
  }
  EXPECT_NEAR(next, silent + 1.0, kFrameSlack);

  // The sign appears as it is first said; the line is built up with the last three clips.
  EXPECT_NEAR(symbol_shown, said[7].t, kExact);
  EXPECT_NEAR(line_shown, said[11].t, kExact);
  const std::vector<std::string> lines = {"7", "7 >", "7 > 3"};
  std::vector<std::string> texts;
  for (auto& e : world->events(opened))
    if (e.kind == "text" && e.text.rfind("win__itom_text ", 0) == 0 && e.t < next)
      texts.push_back(e.text);
  ASSERT_EQ(texts.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(texts[i], "win__itom_text " + lines[i]);
    EXPECT_NEAR(world->first("text", texts[i], opened), said[11 + i].t, kExact);
  }

  // The next question takes the panel away with its pictures.
  EXPECT_TRUE(live_children(*m.win_L_itom_parent).empty());
  EXPECT_FALSE(m.Win_Panel->shown());
}

TEST_F(CompareTest, AWonQuestionStaysFrozenWhenAnEarlierLockRunsOut) {
  // Both ways a piece comes free later: its own return beside the box (0.7 s), and the whole row
  // after a wrong drop (1.8 s, after the returning piece freed it at 0.7 s).
  for (const bool wrong_first : {false, true}) {
    SCOPED_TRACE(wrong_first ? "after a wrong drop" : "after a release beside the box");
    start({.seed = 11});
    find_question(
        [](const compare_manager& m) { return m.compare_Number_1 != m.compare_Number_2; });
    until_laid_out();
    Object* other = nullptr;
    for (Object* o : pieces())
      if (o->name() != kSignPiece.at(right_sign())) other = o;
    const double since = world->now();
    if (wrong_first) {
      drop_on_box(*other);
      world->run_until([&] { return all_dragging(true); }, 1);
    } else {
      world->driver.drag(*other, world->driver.center_of(*other) + Vec2{0, -200});
    }
    drop_on_box(piece_of(right_sign()));
    ASSERT_GE(world->first("log", "CORRECT", since), 0);
    world->run_until([&] { return manager().Win_Panel->shown(); }, 2);
    world->run_for(1);
    EXPECT_TRUE(all_dragging(false));
    const auto logs = world->texts("log", since);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "WRONG"), wrong_first ? 1 : 0);
  }
}

TEST_F(CompareTest, ASkipAfterTheWinSequenceScheduledItsQuestionGivesOneWholeQuestionMore) {
  start({.seed = 3});
  until_first_question();
  until_laid_out();
  const std::string full = std::to_string(manager().compare_Number_1) + " " + right_sign() + " " +
                           std::to_string(manager().compare_Number_2);
  drop_on_box(piece_of(right_sign()));
  // The whole comparison has been read out, so the next question is scheduled.
  const Text& line = *manager().win__itom_text->get<Text>();
  world->run_until([&] { return line.text() == full && app::sound_silent(); }, 30);
  world->run_for(0.2);
  const int before = questions_asked();
  tap_skip();
  world->run_for(1.5);
  EXPECT_EQ(questions_asked(), before + 2);
  // The second replaced the first whole: one layout, nothing left over from the first.
  until_laid_out();
  world->run_for(3);
  EXPECT_EQ(pieces().size(), 3u);
  EXPECT_EQ(static_cast<int>(live_children(*manager().left_obj_parent).size()),
            manager().compare_Number_1);
  EXPECT_EQ(static_cast<int>(live_children(*manager().right_obj_parent).size()),
            manager().compare_Number_2);
  EXPECT_FALSE(manager().Win_Panel->shown());
}

TEST_F(CompareTest, PictureKindsNeverRepeatAndTheNumbersCoverOneToNine) {
  start({.seed = 42});
  until_first_question();
  std::vector<int> kinds;
  std::map<int, int> left_counts, right_counts;
  int equal = 0;
  for (int q = 0; q < 300; ++q) {
    const compare_manager& m = manager();
    ASSERT_TRUE(m.compare_Number_1 >= 1 && m.compare_Number_1 <= 9);
    ASSERT_TRUE(m.compare_Number_2 >= 1 && m.compare_Number_2 <= 9);
    ++left_counts[m.compare_Number_1];
    ++right_counts[m.compare_Number_2];
    equal += m.compare_Number_1 == m.compare_Number_2;
    EXPECT_EQ(std::set<int>({m.pos1, m.pos2, m.pos3}), std::set<int>({0, 1, 2}));
    ASSERT_TRUE(m.Random_itomNo >= 0 && m.Random_itomNo <= 8);
    kinds.push_back(m.Random_itomNo);
    tap_skip();
  }
  for (std::size_t i = 1; i < kinds.size(); ++i)
    ASSERT_NE(kinds[i], kinds[i - 1]) << "question " << i;
  EXPECT_EQ(std::set<int>(kinds.begin(), kinds.begin() + 9).size(), 9u);
  for (int n = 1; n <= 9; ++n) {
    EXPECT_GE(left_counts[n], 15) << n;
    EXPECT_GE(right_counts[n], 15) << n;
  }
  // About one question in nine has two equal groups.
  EXPECT_GE(equal, 15);
  EXPECT_LE(equal, 55);
}

TEST_F(CompareTest, EverythingFitsAndPiecesLandOnEveryScreenShape) {
  for (Vec2 screen : {Vec2{1440, 1080}, Vec2{1920, 1080}, Vec2{2520, 1080}, Vec2{1280, 800}}) {
    const std::string shape = std::to_string(static_cast<int>(screen.x)) + "x" +
                              std::to_string(static_cast<int>(screen.y));
    SCOPED_TRACE(shape);
    start({.screen = screen});
    find_question([](const compare_manager& m) {
      return std::max(m.compare_Number_1, m.compare_Number_2) >= 7;
    });
    until_laid_out();
    auto inside = [&](const Rect& r) {
      return r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.x && r.y + r.h <= screen.y;
    };
    auto apart = [](const Rect& a, const Rect& b) {
      return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    // Each part with the board it stands on, if any: a count sits on its board's edge.
    struct Part {
      std::string name;
      Rect rect;
      std::string board;
    };
    std::vector<Part> parts;
    for (const auto& [name, board] :
         std::vector<std::pair<std::string, std::string>>{{"left_board", "left_board"},
                                                          {"L_count", "left_board"},
                                                          {"right_board", "right_board"},
                                                          {"R_count", "right_board"},
                                                          {"ans_obj", ""},
                                                          {"skip_button", ""},
                                                          {"Back_Btn", ""},
                                                          {"Comp_Charecter", ""}})
      parts.push_back({name, world->find(name)->world_rect(), board});
    for (Object* o : pieces()) parts.push_back({o->name(), o->world_rect(), ""});
    // Everything the child looks at or touches is on the screen and clear of everything else.
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_TRUE(inside(parts[i].rect)) << parts[i].name;
      for (std::size_t j = i + 1; j < parts.size(); ++j) {
        if (!parts[i].board.empty() && parts[i].board == parts[j].board) continue;
        EXPECT_TRUE(apart(parts[i].rect, parts[j].rect)) << parts[i].name << " " << parts[j].name;
      }
    }
    // Every picture lies on its board.
    for (const auto& [board, group] :
         {std::pair{"left_board", left()}, std::pair{"right_board", right()}}) {
      const Rect b = world->find(board)->world_rect();
      for (Object* o : group) {
        const Rect r = o->world_rect();
        EXPECT_TRUE(r.x >= b.x && r.y >= b.y && r.x + r.w <= b.x + b.w && r.y + r.h <= b.y + b.h)
            << board;
      }
    }
    drop_on_box(piece_of(right_sign()));
    EXPECT_GE(world->first("log", "CORRECT"), 0);
  }
}

TEST_F(CompareTest, TheHomeScreensCompareButtonLeadsHereAndTheBackSliderHome) {
  start({.scene = "Home"});
  auto settled = [] {
    return app::FishAnim::instance_FishAnim && app::FishAnim::instance_FishAnim->fish_Bool;
  };
  world->run_until(settled, 10);
  Object* button = world->find("Compare_btn");
  ASSERT_NE(button, nullptr);
  world->driver.tap(*button);
  ASSERT_TRUE(world->run_until([&] { return world->engine.scene_name() == "Compare"; }, 5));
  world->run_until(settled, 10);
  EXPECT_EQ(world->engine.prefs().get_int(app::key::GIRl), 1);
  until_first_question();
  world->driver.slide(*world->find("Back_Btn")->get<Scrollbar>(), 1);
  EXPECT_TRUE(world->run_until([&] { return world->engine.scene_name() == "Home"; }, 5));
}

}  // namespace
}  // namespace nb::test
