// The practice test played through the headless driver: the test chosen by its flag, the ten-
// question cycle with its counters, a pass with the pending medal and a fail, the idle prompt, and
// the counting, compare and arrangement questions with their drops.
#include <map>
#include <set>

#include "tests/practice/practice_world.h"

namespace nb::test {
namespace {

using practice::P_drop;
using practice::P_other_Drop;

// One entry per question, in the order asked; true answers it right. A pass needs all ten.
const std::vector<bool> kAllRight(10, true);

// --- Which test runs --------------------------------------------------------------------------

struct TestCase {
  std::string_view key;
  int layout;     // child of All_Data shown, -1 none before the first question
  int character;  // child of All_Boy_Girl shown
};

// Starts a new test for each flag and checks the screen before and after the first question.
// Addition and subtraction share layout 3 and differ only in the character.
TEST_F(PracticeTest, EachFlagShowsItsLayoutAndCharacterAndAsksItsFirstQuestion) {
  const TestCase cases[] = {
      {app::key::Count_pBool, 0, 0},       {app::key::Compare_pBool, 1, 1},
      {app::key::Arrenge_pBool, 2, 1},     {app::key::Addition_pBool, 3, 2},
      {app::key::Subtraction_pBool, 3, 0}, {app::key::T_F_pBool, 4, 2},
      {app::key::Random_pBool, -1, 1},
  };
  for (const TestCase& t : cases) {
    SCOPED_TRACE(std::string(t.key));
    start_test(t.key);
    // 20 stands here while no medal is pending: a passed counting test changes it to 0, and a
    // failed test leaves it at 20.
    EXPECT_EQ(prefs().get_int(app::key::Win_medal), 20);
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_EQ(c().All_Data->child(i)->shown_self(), static_cast<int>(i) == t.layout) << i;
    // The same index comparison as for the layouts: exactly one of the three characters is shown,
    // for the random test too.
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(c().All_Boy_Girl->child(i)->shown_self(), static_cast<int>(i) == t.character);
    EXPECT_EQ(text_of(c().QueNo_txt), "0/ 10");
    EXPECT_EQ(text_of(c().RightAns_txt), "0");
    EXPECT_EQ(text_of(c().WrongAns_txt), "0");
    const double begun = world->now();
    world->run_until([&] { return c().Que_no == 1; });
    // The first question comes 0.1 s after the start. The random test takes 0.1 s more, so its
    // question is due at 0.2 s.
    EXPECT_NEAR(world->now(), begun + 0.1 + (t.key == app::key::Random_pBool ? 0.1 : 0), kExact);
    EXPECT_EQ(text_of(c().QueNo_txt), "1/ 10");
  }
}

// The flags are set before the scene opens. Counting and arrangement both hold 1 and the later one
// wins; compare holds 2, which does not count as set.
TEST_F(PracticeTest, TheLastFlagHoldingOneDecidesAndNoFlagAsksNothing) {
  start_world();
  prefs().set_int(app::key::Count_pBool, 1);
  prefs().set_int(app::key::Arrenge_pBool, 1);
  prefs().set_int(app::key::Compare_pBool, 2);
  open("PracticeTest");
  EXPECT_FALSE(c().Count_pBool);
  EXPECT_FALSE(c().Compare_pBool);
  EXPECT_TRUE(c().Arrenge_pBool);

  start_world();
  open("PracticeTest");
  // Long enough for the idle prompt, which speaks about 13.6 s after the last activity, while no
  // question may appear in all that time.
  world->run_for(20);
  EXPECT_EQ(c().Que_no, 0);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_FALSE(c().All_Data->child(i)->shown_self());
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(c().All_Boy_Girl->child(i)->shown_self());
  EXPECT_EQ(text_of(c().QueNo_txt), "");
  // The idle prompt still runs.
  EXPECT_FALSE(world->times("sound", "sound No_ans[0]").empty() &&
               world->times("sound", "sound G_No_ans[0]").empty());
}

// --- A whole test -----------------------------------------------------------------------------

TEST_F(PracticeTest, TenRightPassWritesTheMedalAndTheMenuFliesItToItsSlot) {
  start_test(app::key::Count_pBool);
  play_test(kAllRight);
  // The moment of the tenth right answer is the base for the times below: win panel at +1.0 s,
  // winning sound at +1.5 s, practice menu from +5.5 s.
  const double tenth = world->times("log", "~~~~ RIGHT ANS ~~~~").back();
  EXPECT_EQ(world->times("log", "~~~~ RIGHT ANS ~~~~").size(), 10u);
  world->run_until([&] { return c().Win_Panel->shown(); });
  EXPECT_NEAR(world->now(), tenth + 1.0, kExact);
  EXPECT_EQ(text_of(c().RightAns_txt), "10");
  EXPECT_EQ(text_of(c().WrongAns_txt), "0");
  // A counting pass leaves 0 here instead of 20, matching medal[0], the slot that the menu fills
  // further down.
  EXPECT_EQ(prefs().get_int(app::key::Win_medal), 0);
  EXPECT_FALSE(c().Fail_panel->shown());
  EXPECT_NEAR(world->first("log", "======PASS====="), tenth + 1.0, kExact);
  world->run_for(1);
  EXPECT_NEAR(world->first("sound", "sound WINNING_CLIP", tenth), tenth + 1.5, kExact);

  // The fish transition by hand at 2.7 s, the practice menu from 5.5 s.
  world->run_until([&] { return world->engine.scene_index() == app::scene::PracticeMenu; });
  const double menu = world->first("scene", "7 PracticeMenu");
  // The menu may not open early beyond the timing tolerance, and may come up to three frames late.
  EXPECT_GE(menu, tenth + 5.5 - kExact);
  EXPECT_LE(menu, tenth + 5.5 + 3 * world->frame());

  auto& m = *world->find("practice_menu_manager")->get<practice::practice_menu_manager>();
  EXPECT_TRUE(m.medalPanel->shown());
  // The slot stays hidden while the panel is up and shows once the panel closes, about 3.8 s after
  // the menu opens, so the medal is never seen twice.
  EXPECT_FALSE(m.medal[0]->shown_self());
  world->run_until([&] { return !m.medalPanel->shown(); });
  EXPECT_NEAR(world->now(), menu + 3.8, 2 * world->frame());
  EXPECT_TRUE(m.medal[0]->shown_self());
  EXPECT_EQ(prefs().get_int(app::key::counting_medal), 1);
  // The flight landed where the medal stays.
  world->run_for(0.3);
  EXPECT_NEAR(m.MEDAL->world_position().x, m.medal[0]->world_position().x, 1);
  EXPECT_NEAR(m.MEDAL->world_position().y, m.medal[0]->world_position().y, 1);
}

TEST_F(PracticeTest, NineRightAndOneWrongFailsKindlyAndAwardsNothing) {
  start_test(app::key::Compare_pBool);
  std::vector<bool> answers(10, true);
  // Index 6 is the seventh question. The mistake falls in the middle, so the three right answers
  // after it must not rescue the test.
  answers[6] = false;
  play_test(answers);
  world->run_until([&] { return c().Fail_panel->shown(); });
  EXPECT_FALSE(c().Win_Panel->shown());
  EXPECT_EQ(text_of(c().RightAns_txt), "9");
  EXPECT_EQ(text_of(c().WrongAns_txt), "1");
  EXPECT_EQ(prefs().get_int(app::key::Win_medal), 20);
  // first gives a negative time when nothing in the trace matches, so at least 0 means it was
  // logged and below 0 means it never was.
  EXPECT_GE(world->first("log", "-----FAIL-----"), 0);
  EXPECT_LT(world->first("log", "======PASS====="), 0);
  EXPECT_TRUE(world->times("sound", "sound WINNING_CLIP").empty());
  // A fail panel does not hold the idle timer.
  world->run_until([&] { return world->engine.scene_index() == app::scene::PracticeMenu; });
  auto& m = *world->find("practice_menu_manager")->get<practice::practice_menu_manager>();
  EXPECT_FALSE(m.medalPanel->shown());
  // Waits past the 3.8 s that a medal flight takes, so a medal shown late would still be caught.
  world->run_for(5);
  EXPECT_FALSE(m.medal[1]->shown_self());
  EXPECT_FALSE(prefs().has(app::key::compare_medal));
}

// Answers odd questions right and even ones wrong, so both counters move in turn and the test ends
// at five each. Each answer is checked just before and just after the 0.7 s at which the counters
// change.
TEST_F(PracticeTest, CountersShowTheQuestionAndLagTheAnswerBySevenTenths) {
  start_test(app::key::Count_pBool);
  for (int n = 1; n <= 10; ++n) {
    until_question(n);
    EXPECT_EQ(text_of(c().QueNo_txt), std::to_string(n) + "/ 10");
    answer(n % 2 == 1);
    const double t0 = world->now();
    const std::string right_before = text_of(c().RightAns_txt);
    // Stops up to two frames short of 0.7 s, where the counter must still show the old number.
    world->run_until([&] { return world->now() >= t0 + 0.7 - 2 * world->frame(); });
    EXPECT_EQ(text_of(c().RightAns_txt), right_before);
    // No eleventh question follows the tenth answer, so the final counters are read from the fail
    // panel after the loop.
    if (n == 10) break;
    world->run_until([&] { return world->now() >= t0 + 0.7 + kExact; });
    // Integer division gives the split so far: after question 3 that is (3 + 1) / 2 = 2 right and
    // 3 / 2 = 1 wrong.
    EXPECT_EQ(text_of(c().RightAns_txt), std::to_string((n + 1) / 2));
    EXPECT_EQ(text_of(c().WrongAns_txt), std::to_string(n / 2));
    // The next question 1 s later.
    world->run_until([&] { return c().Que_no == n + 1; });
    EXPECT_NEAR(world->now(), t0 + 1.7, kExact);
  }
  world->run_until([&] { return c().Fail_panel->shown(); });
  EXPECT_EQ(text_of(c().RightAns_txt), "5");
  EXPECT_EQ(text_of(c().WrongAns_txt), "5");
  EXPECT_EQ(text_of(c().QueNo_txt), "10/ 10");
}

// Checks the order of the feedback: the character pulse starts with the verdict, goes back 0.1 s
// later, and the voice follows at 0.6 s.
TEST_F(PracticeTest, FeedbackPulsesTheCharactersAndSpeaksInTheTestsVoice) {
  start_test(app::key::Count_pBool);
  until_question(1);
  answer(true);
  const double right = world->first("log", "~~~~ RIGHT ANS ~~~~");
  world->run_for(1);
  EXPECT_NEAR(world->first("anim", "boy Drop 1"), right, kExact);
  EXPECT_NEAR(world->first("anim", "boy Drop 0"), right + 0.1, kExact);
  EXPECT_NEAR(world->first("sound", "sound Right_ans[0]"), right + 0.6, kExact);
  until_question(2);
  answer(false);
  until_question(3);
  answer(false);
  // The voice comes 0.6 s after the verdict, so the third answer needs this extra second before
  // the sounds are read.
  world->run_for(1);
  // Practice encouragement alternates between the first two lines.
  const auto said = world->texts("sound");
  std::vector<std::string> wrong;
  for (const auto& s : said)
    if (s.find("Wrong_ans") != std::string::npos) wrong.push_back(s);
  EXPECT_EQ(wrong, (std::vector<std::string>{"sound Wrong_ans[0]", "sound Wrong_ans[1]"}));
}

// Each phase lasts 14 s, just over the 13 s idle limit, so silence can only mean that the timer
// was held.
TEST_F(PracticeTest, IdleTimerHeldByAFingerAndByTheWinPanelButNotByTheFailPanel) {
  start_test(app::key::Count_pBool);
  until_question(1);
  // Starts the count from zero, so the time spent reaching the first question does not shift the
  // measurements.
  c().touchtime = 0;
  const double t0 = world->now();
  world->driver.pointer_down({world->engine.screen_size().x * 0.3f, 40});
  world->run_for(14);
  world->driver.pointer_up();
  EXPECT_TRUE(world->times("sound", "sound No_ans[0]", t0).empty());

  c().Win_Panel->set_shown(true);
  world->run_for(14);
  EXPECT_TRUE(world->times("sound", "sound No_ans[0]", t0).empty());
  c().Win_Panel->set_shown(false);

  c().Fail_panel->set_shown(true);
  // The prompt is expected a full 13 s from here, so the finger and the win panel must have left
  // nothing on the timer.
  const double idle = world->now();
  world->run_for(14);
  const double prompt = world->first("sound", "sound No_ans[0]", idle);
  // A negative time would mean no prompt at all and make the comparisons below meaningless, so the
  // test stops here.
  ASSERT_GE(prompt, 0);
  // The characters pulse at 13 s and the voice follows 0.6 s later: 13.6 s in all, still inside
  // the 14 s just run.
  EXPECT_NEAR(prompt, idle + 13 + 0.6, 3 * world->frame());
  EXPECT_NEAR(world->first("anim", "boy Drop 1", idle), prompt - 0.6, 2 * world->frame());
}

// --- Counting ---------------------------------------------------------------------------------

TEST_F(PracticeTest, CountingNeverRepeatsACountAndOffersFourDifferentNumbersWithTheCount) {
  start_test(app::key::Count_pBool, 7);
  // Counts lie between 1 and 9, so 0 can never equal the first one.
  int previous = 0;
  std::vector<int> kinds;
  for (int n = 1; n <= 10; ++n) {
    until_question(n);
    const int aA = c().aA;
    EXPECT_NE(aA, previous);
    previous = aA;
    std::set<int> shown;
    // A set drops duplicates, so a size of four proves that four different numbers are on offer.
    for (Object* piece : live(c().Count_Mcq_Parent)) shown.insert(drag_of(*piece).size);
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_TRUE(shown.count(aA));
    // The set is sorted: its first element is the smallest number offered and its last the
    // largest, so these two checks cover all four.
    EXPECT_GE(*shown.begin(), 1);
    EXPECT_LE(*shown.rbegin(), 9);
    EXPECT_EQ(static_cast<int>(live(c().Count_main_Obj).size()), aA);
    EXPECT_EQ(c().Count_ans_obj->get<P_drop>()->size, aA);
    kinds.push_back(c().Random_itom);
    answer(true);
  }
  // The first nine questions use nine different picture kinds. The tenth may bring one back, as
  // long as it is not the kind just shown.
  EXPECT_EQ(std::set<int>(kinds.begin(), kinds.begin() + 9).size(), 9u);
  EXPECT_NE(kinds[9], kinds[8]);
}

// Draws counting questions directly, without answering, until every count from 1 to 9 has come up
// once. More pictures mean smaller ones, from 0.7 for a single picture to 0.3 for nine.
TEST_F(PracticeTest, CountingScalesOneAndNinePictures) {
  start_test(app::key::Count_pBool);
  until_question(1);
  std::map<int, float> scales;
  for (int i = 0; i < 80 && scales.size() < 9; ++i) {
    c().Count_Que();
    world->driver.step();
    EXPECT_EQ(static_cast<int>(live(c().Count_main_Obj).size()), c().aA);
    // The scale is read from the chosen kind's own object and then compared with each picture on
    // screen, so both must agree.
    scales[c().aA] = c().Count_itoms[static_cast<std::size_t>(c().Random_itom)]->scale().x;
    for (Object* picture : live(c().Count_main_Obj))
      EXPECT_FLOAT_EQ(picture->scale().x, scales[c().aA]);
  }
  // Looking up a missing count in the map would insert a scale of 0, so the test stops here if the
  // 80 draws did not reach all nine.
  ASSERT_EQ(scales.size(), 9u);
  EXPECT_FLOAT_EQ(scales[1], 0.7f);
  EXPECT_FLOAT_EQ(scales[2], 0.5f);
  EXPECT_FLOAT_EQ(scales[3], 0.5f);
  EXPECT_FLOAT_EQ(scales[4], 0.45f);
  EXPECT_FLOAT_EQ(scales[5], 0.35f);
  EXPECT_FLOAT_EQ(scales[9], 0.3f);
}

// A wrong piece is not sent home: it stays on the box, counts as the answer, and the whole row
// locks, itself included.
TEST_F(PracticeTest, AWrongCountingPieceStaysOnTheBoxCountsWrongAndLocksTheRow) {
  start_test(app::key::Count_pBool);
  until_question(1);
  Object& wrong = piece_not(c().Count_Mcq_Parent, c().aA);
  drop(wrong, *c().Count_ans_obj);
  // The verdict's time in the log serves as the base: the drop sound comes at once and the voice
  // 0.6 s later.
  const double t0 = world->first("log", "*** WRONG ANS ***");
  ASSERT_GE(t0, 0);
  EXPECT_NEAR(world->first("sound", "sound Drop_clip", t0), t0, kExact);
  EXPECT_EQ(c().wrongDrop, 1);
  EXPECT_EQ(c().rightDrop, 0);
  world->run_for(1);
  EXPECT_NEAR(wrong.world_position().x, c().Count_ans_obj->world_position().x, 0.5f);
  EXPECT_NEAR(wrong.world_position().y, c().Count_ans_obj->world_position().y, 0.5f);
  for (Object* piece : live(c().Count_Mcq_Parent)) EXPECT_FALSE(drag_of(*piece).dragging_on());
  EXPECT_NEAR(world->first("sound", "sound Wrong_ans[0]", t0), t0 + 0.6, kExact);
  // The box is answered: it sends a further piece back.
  EXPECT_FALSE(c().Count_ans_obj->get<P_drop>()->enabled());
  EXPECT_TRUE(c().Count_ans_obj->get<P_other_Drop>()->enabled());
}

// The shake moves the sprite child, not the piece, so the piece can rest on the box while its
// picture moves.
TEST_F(PracticeTest, AWrongPieceShakesNotThisOneWhereItLandsAndARightOneDoesNot) {
  start_test(app::key::Count_pBool);
  until_question(1);
  Object& wrong = piece_not(c().Count_Mcq_Parent, c().aA);
  drop(wrong, *c().Count_ans_obj);
  const auto refused = world->watch(*wrong.find_child("sprite"), 0, 0.5);
  EXPECT_GT(refused.widest, 10);
  // Less green turns the picture reddish for a moment. Offset and colour must both be back at
  // their normal values by the end of the half second.
  EXPECT_NEAR(refused.least_green, 0.59f, 0.02f);
  EXPECT_FLOAT_EQ(refused.end_offset, 0);
  EXPECT_FLOAT_EQ(refused.end_green, 1);
  until_question(2);
  Object& right = piece_in(c().Count_Mcq_Parent, c().aA);
  drop(right, *c().Count_ans_obj);
  // The same measurement on a right piece must show no movement and no change of colour at all.
  const auto kept = world->watch(*right.find_child("sprite"), 0, 0.5);
  EXPECT_FLOAT_EQ(kept.widest, 0);
  EXPECT_FLOAT_EQ(kept.least_green, 1);
}

TEST_F(PracticeTest, ARightCountingPieceStaysAndEveryOtherPieceIsLockedUntilTheNextQuestion) {
  start_test(app::key::Count_pBool);
  until_question(1);
  Object& right = piece_in(c().Count_Mcq_Parent, c().aA);
  drop(right, *c().Count_ans_obj);
  EXPECT_EQ(c().rightDrop, 1);
  // The next question comes 1.7 s after an answer, so at 1.5 s the row still belongs to the first
  // question and must be locked.
  world->run_for(1.5);
  EXPECT_NEAR(right.world_position().x, c().Count_ans_obj->world_position().x, 0.5f);
  for (Object* piece : live(c().Count_Mcq_Parent)) EXPECT_FALSE(drag_of(*piece).dragging_on());
  until_question(2);
  for (Object* piece : live(c().Count_Mcq_Parent)) EXPECT_TRUE(drag_of(*piece).dragging_on());
}

// --- Dropped beside every target, for each kind -----------------------------------------------

TEST_F(PracticeTest, APieceDroppedBesideEveryTargetFliesHomeAndUnlocksSevenTenthsLater) {
  // Pointers to members name a row without tying it to one controller, so each case reads the row
  // of the test it has just started.
  const std::pair<std::string_view, ObjRef practice::P_Controller::*> cases[] = {
      {app::key::Count_pBool, &practice::P_Controller::Count_Mcq_Parent},
      {app::key::Compare_pBool, &practice::P_Controller::Compare_McqParent},
      {app::key::Arrenge_pBool, &practice::P_Controller::Arr_Mcq_parent},
  };
  for (auto [key, row] : cases) {
    SCOPED_TRACE(std::string(key));
    start_test(key);
    until_question(1);
    // Takes the second piece of the row, so its home is its own place and not simply the start of
    // the row.
    Object& moved = *live(c().*row)[1];
    const Vec2 home = moved.world_position();
    drop_beside(moved);
    const double released = world->now();
    EXPECT_FALSE(drag_of(moved).dragging_on());
    // The flight home takes 0.2 s, plus one frame of slack. The piece is then in place but stays
    // locked until 0.7 s after the release.
    world->run_for(0.2 + world->frame());
    EXPECT_NEAR(moved.world_position().x, home.x, 0.5f);
    EXPECT_NEAR(moved.world_position().y, home.y, 0.5f);
    world->run_until([&] { return world->now() >= released + 0.7 - 2 * world->frame(); });
    EXPECT_FALSE(drag_of(moved).dragging_on());
    // Just past 0.7 s the whole row can be dragged again, not only the piece that was moved.
    world->run_until([&] { return world->now() >= released + 0.7 + kExact; });
    for (Object* piece : live(c().*row)) EXPECT_TRUE(drag_of(*piece).dragging_on());
    EXPECT_EQ(c().rightDrop + c().wrongDrop, 0);
    // Searches from a second before the release was noted, so a sound made during the drop itself
    // would also be found.
    EXPECT_LT(world->first("sound", "sound Drop_clip", released - 1), 0);
  }
}

TEST_F(PracticeTest, ABackTaggedDragOverATargetChangesNothing) {
  start_test(app::key::Count_pBool);
  until_question(1);
  Object& right = piece_in(c().Count_Mcq_Parent, c().aA);
  const Vec2 home = right.world_position();
  // The tag goes on the right piece, which would be judged right if the tag were ignored, so zero
  // drops proves that the tag decides.
  right.set_tag("Back");
  const double t0 = world->now();
  drop(right, *c().Count_ans_obj);
  world->run_for(1);
  EXPECT_EQ(c().rightDrop + c().wrongDrop, 0);
  EXPECT_TRUE(c().Count_ans_obj->get<P_drop>()->enabled());
  EXPECT_LT(world->first("sound", "sound Drop_clip", t0), 0);
  EXPECT_NEAR(right.world_position().x, home.x, 0.5f);
  // The back slider itself, dragged onto the box, is not judged either.
  world->driver.drag_path(world->driver.center_of(*world->find("P_Back_Btn")->find_child("handle")),
                          world->driver.center_of(*c().Count_ans_obj), 12);
  world->run_for(1);
  EXPECT_EQ(c().rightDrop + c().wrongDrop, 0);
}

// --- Touch voices -----------------------------------------------------------------------------

TEST_F(PracticeTest, NumbersSpeakInTheTestsVoiceAndSignsInTheGirlsVoice) {
  start_test(app::key::Count_pBool);
  prefs().set_int(app::key::BOY, 1);
  prefs().set_int(app::key::GIRl, 0);
  until_question(1);
  Object& piece = *live(c().Count_Mcq_Parent)[0];
  const double t0 = world->now();
  world->driver.tap(piece);
  EXPECT_NEAR(
      world->first("sound", "sound number_sound[" + std::to_string(drag_of(piece).size) + "]", t0),
      t0, 2 * world->frame());
  // A tap also brings the touched piece's picture to draw order 3.
  EXPECT_EQ(piece.find_child("sprite")->draw_order(), 3);

  start_test(app::key::Compare_pBool);
  // The boy's voice set does not change the signs' voice.
  prefs().set_int(app::key::BOY, 1);
  prefs().set_int(app::key::GIRl, 0);
  until_question(1);
  // Maps each sign's name to its clip in the girl's voice. at throws on a name not listed, so an
  // unexpected sign fails the test.
  const std::map<std::string, std::string> voices = {
      {"Equal", "G_equal"}, {"Greater", "G_greater"}, {"Less", "G_less"}};
  for (Object* sign : live(c().Compare_McqParent)) {
    // Taken anew before each tap, so a clip played by an earlier tap cannot satisfy the check.
    const double at = world->now();
    world->driver.tap(*sign);
    EXPECT_GE(world->first("sound", "sound " + voices.at(drag_of(*sign).name_), at), 0);
  }
}

// --- Compare ----------------------------------------------------------------------------------

TEST_F(PracticeTest, CompareMarksOnlyTheTrueSignAndScalesByTheLargerGroup) {
  start_test(app::key::Compare_pBool);
  until_question(1);
  // The Part's two examples, and the sign and scale of every pair drawn on the way.
  bool nine_nine = false, one_eight = false;
  // Draws questions until both wanted pairs, 9 with 9 and 1 with 8, have appeared. Every pair
  // drawn on the way goes through the general checks too.
  for (int i = 0; i < 1500 && !(nine_nine && one_eight); ++i) {
    c().compare_Que();
    world->driver.step();
    const int L = c().compare_Number_1, R = c().compare_Number_2;
    const auto k = static_cast<std::size_t>(c().Compare_Random_itomNo);
    const int eq = c().Compare_mcq1->get<practice::P_Drag>()->size;
    const int gt = c().Compare_mcq2->get<practice::P_Drag>()->size;
    const int lt = c().Compare_mcq3->get<practice::P_Drag>()->size;
    // The true sign carries 11, the value the box expects. For 9 and 9 the equal sign holds 11, so
    // the other two must add up to 0.
    EXPECT_EQ(eq + gt + lt, 11);
    EXPECT_EQ(c().Compare_ans_obj->get<P_drop>()->size, 11);
    EXPECT_EQ(static_cast<int>(live(c().Compare_Left_obj_parent).size()), L);
    EXPECT_EQ(static_cast<int>(live(c().Compare_Right_obj_parent).size()), R);
    EXPECT_EQ(c().Compare_Left_obj[k]->scale().x, c().Compare_Right_obj[k]->scale().x);
    if (L == 9 && R == 9) {
      nine_nine = true;
      EXPECT_EQ(eq, 11);
      EXPECT_FLOAT_EQ(c().Compare_Left_obj[k]->scale().x, 0.2f);
    }
    if (L == 1 && R == 8) {
      one_eight = true;
      EXPECT_EQ(lt, 11);
      // The larger group sets the scale for both sides: with 1 and 8 the eight decide, giving 0.25
      // to the single picture as well.
      EXPECT_FLOAT_EQ(c().Compare_Left_obj[k]->scale().x, 0.25f);
      EXPECT_EQ(world->texts("log").back(), "<");
    }
  }
  // If a pair never came up, its checks above never ran; these flags turn that into a failure.
  EXPECT_TRUE(nine_nine);
  EXPECT_TRUE(one_eight);
}

TEST_F(PracticeTest, AWrongSignStaysOnTheBoxAndCountsWrong) {
  start_test(app::key::Compare_pBool);
  until_question(1);
  // 11 marks the true sign, so this picks one of the two false ones.
  Object& wrong = piece_not(c().Compare_McqParent, 11);
  drop(wrong, *c().Compare_ans_obj);
  world->run_for(1);
  EXPECT_EQ(c().wrongDrop, 1);
  EXPECT_NEAR(wrong.world_position().x, c().Compare_ans_obj->world_position().x, 0.5f);
}

// --- Arrangement ------------------------------------------------------------------------------

TEST_F(PracticeTest, ArrangementRowKeepsTheDrawingOrderAndTheBoxesExpectTheCuedOrder) {
  start_test(app::key::Arrenge_pBool);
  until_question(1);
  bool example = false;
  // One exact row with one exact direction is rare, hence the high limit; the loop ends as soon as
  // it turns up.
  for (int i = 0; i < 100000 && !example; ++i) {
    c().Arrange_Que();
    world->driver.step();
    const int drawn[] = {c().val1, c().val2, c().val3, c().val4};
    EXPECT_EQ(std::set<int>(std::begin(drawn), std::end(drawn)).size(), 4u);
    std::vector<int> row, boxes;
    for (Object* piece : live(c().Arr_Mcq_parent)) row.push_back(drag_of(*piece).size);
    for (const ObjRef& box : c().Arr_ans_obj) boxes.push_back(box->get<P_drop>()->size);
    EXPECT_EQ(row, std::vector<int>(std::begin(drawn), std::end(drawn)));
    const bool ascending = c().ac_obj->shown_self();
    // Exactly one of the two direction cues is shown.
    EXPECT_NE(ascending, c().Dc_obj->shown_self());
    // Sorted when read from the back means descending when read from the front, so one check
    // serves both directions.
    EXPECT_TRUE(ascending ? std::is_sorted(boxes.begin(), boxes.end())
                          : std::is_sorted(boxes.rbegin(), boxes.rend()));
    if (row == std::vector<int>{7, 2, 9, 0} && !ascending) {
      example = true;
      // The row stays 7, 2, 9, 0 as drawn while the boxes, cued to descend, expect 9, 7, 2, 0.
      EXPECT_EQ(boxes, (std::vector<int>{9, 7, 2, 0}));
    }
  }
  EXPECT_TRUE(example);
}

// Each piece is judged when the row is full, but the question as a whole counts only once, and one
// misplaced piece is enough to make it wrong.
TEST_F(PracticeTest, ThreeRightAndOneWrongArrangementPieceCountOneWrongWhenTheFourthLands) {
  start_test(app::key::Arrenge_pBool);
  until_question(1);
  std::vector<int> wanted;
  for (const ObjRef& box : c().Arr_ans_obj) wanted.push_back(box->get<P_drop>()->size);
  // Boxes 0 and 1 right, box 2 gets box 3's number, box 3 box 2's.
  drop(piece_in(c().Arr_Mcq_parent, wanted[0]), *c().Arr_ans_obj[0]);
  drop(piece_in(c().Arr_Mcq_parent, wanted[1]), *c().Arr_ans_obj[1]);
  Object& swapped = piece_in(c().Arr_Mcq_parent, wanted[3]);
  drop(swapped, *c().Arr_ans_obj[2]);
  EXPECT_EQ(drag_of(swapped).name_, "");
  // Three boxes are filled and one is empty, so nothing has been counted yet, although one piece
  // is already in the wrong place.
  EXPECT_EQ(c().rightDrop + c().wrongDrop, 0);
  // Placed pieces leave the row and become children of Empty_obj, so its children are the pieces
  // now on boxes.
  EXPECT_EQ(live(c().Empty_obj).size(), 3u);
  drop(piece_in(c().Arr_Mcq_parent, wanted[2]), *c().Arr_ans_obj[3]);
  EXPECT_EQ(c().wrongDrop, 1);
  EXPECT_EQ(c().rightDrop, 0);
  // The log has one line per piece, two right and two wrong, while the counters above moved by one
  // for the whole question.
  EXPECT_EQ(world->times("log", "~~~~ RIGHT ANS ~~~~").size(), 2u);
  EXPECT_EQ(world->times("log", "*** WRONG ANS ***").size(), 2u);
  // Every placed piece is locked now.
  for (Object* piece : live(c().Empty_obj)) EXPECT_FALSE(drag_of(*piece).dragging_on());
}

// Swaps the pieces of the last two boxes and watches one of them before and after the fourth drop,
// since only a full row brings the verdict.
TEST_F(PracticeTest, ArrangementPiecesInTheWrongBoxShakeOnlyWhenTheFourthLands) {
  start_test(app::key::Arrenge_pBool);
  until_question(1);
  std::vector<int> wanted;
  for (const ObjRef& box : c().Arr_ans_obj) wanted.push_back(box->get<P_drop>()->size);
  Object& first = piece_in(c().Arr_Mcq_parent, wanted[0]);
  Object& late = piece_in(c().Arr_Mcq_parent, wanted[3]);
  Object& early = piece_in(c().Arr_Mcq_parent, wanted[2]);
  drop(first, *c().Arr_ans_obj[0]);
  drop(piece_in(c().Arr_Mcq_parent, wanted[1]), *c().Arr_ans_obj[1]);
  drop(late, *c().Arr_ans_obj[2]);
  // Before the verdict a child may still move it: nothing tells yet.
  EXPECT_FLOAT_EQ(world->watch(*late.find_child("sprite"), 0, 0.3).widest, 0);
  drop(early, *c().Arr_ans_obj[3]);
  const auto swapped = world->watch(*late.find_child("sprite"), 0, 0.5);
  EXPECT_GT(swapped.widest, 10);
  EXPECT_FLOAT_EQ(swapped.end_offset, 0);
  // The half second of watching has passed, so the other swapped piece must have its normal colour
  // back as well.
  EXPECT_FLOAT_EQ(early.find_child("sprite")->get<Image>()->color.g, 1);
  EXPECT_FLOAT_EQ(first.find_child("sprite")->anchored_position().x, 0);
  EXPECT_FLOAT_EQ(first.find_child("sprite")->get<Image>()->color.g, 1);
}

// Moves one piece from its own box to a wrong one and back; the mark has to follow the box it lies
// on now, not the first one it reached.
TEST_F(PracticeTest, MovingAPlacedArrangementPieceChangesItsMark) {
  start_test(app::key::Arrenge_pBool);
  until_question(1);
  const int first = c().Arr_ans_obj[0]->get<P_drop>()->size;
  Object& piece = piece_in(c().Arr_Mcq_parent, first);
  drop(piece, *c().Arr_ans_obj[0]);
  EXPECT_EQ(drag_of(piece).name_, "right");
  drop(piece, *c().Arr_ans_obj[1]);
  EXPECT_EQ(drag_of(piece).name_, "");
  EXPECT_EQ(piece.parent(), c().Empty_obj.get());
  drop(piece, *c().Arr_ans_obj[0]);
  EXPECT_EQ(drag_of(piece).name_, "right");
  // Three drops of the same piece leave a single child, so moving between boxes neither copies nor
  // loses it.
  EXPECT_EQ(live(c().Empty_obj).size(), 1u);
  // The box it left takes pieces again, unlike the counting box, which closes after its first
  // answer.
  EXPECT_TRUE(c().Arr_ans_obj[1]->get<P_drop>()->enabled());
}

// Taking a piece off its box empties that box, so the row is no longer full and cannot be judged
// until the piece is put back.
TEST_F(PracticeTest, APlacedArrangementPieceTakenOffItsBoxNoLongerCounts) {
  start_test(app::key::Arrenge_pBool);
  until_question(1);
  std::vector<int> wanted;
  for (const ObjRef& box : c().Arr_ans_obj) wanted.push_back(box->get<P_drop>()->size);
  Object& taken_back = piece_in(c().Arr_Mcq_parent, wanted[0]);
  const Vec2 home = taken_back.world_position();
  drop(taken_back, *c().Arr_ans_obj[0]);
  drop_beside(taken_back);
  // Covers both the 0.2 s flight home and the 0.7 s lock, so the piece can be dragged again
  // afterwards.
  world->run_for(0.8);
  EXPECT_EQ(taken_back.parent(), c().Arr_Mcq_parent.get());
  EXPECT_EQ(drag_of(taken_back).name_, "");
  EXPECT_NEAR(taken_back.world_position().x, home.x, 0.5f);
  // Three boxes filled right and one empty decide nothing.
  for (std::size_t i = 1; i < 4; ++i)
    drop(piece_in(c().Arr_Mcq_parent, wanted[i]), *c().Arr_ans_obj[i]);
  EXPECT_EQ(c().rightDrop + c().wrongDrop, 0);
  // The piece taken back fills the last empty box, and only now does the question count, as right.
  drop(taken_back, *c().Arr_ans_obj[0]);
  EXPECT_EQ(c().rightDrop, 1);
}

}  // namespace
}  // namespace nb::test
