// The arrangement scene played through the headless driver: the menu and its two modes, the row
// in the order drawn against the boxes in sorted order, wrong boxes that freeze only the unplaced
// pieces, the win after the fourth drop and its read-out, the hint per mode, the idle prompts on
// the menu and in the activity, and the way back to the menu and in again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "activities/arrangement/ac_controller.h"
#include "activities/arrangement/ac_dc_controller.h"
#include "activities/arrangement/ac_pieces.h"
#include "activities/framework/answer_piece.h"
#include "core/fish/fish_anim.h"
#include "core/frame/prefs_keys.h"
#include "core/frame/voice.h"
#include "tests/app/game_world.h"

namespace nb::test {
namespace {

using activities::AC_Controller;
using activities::AC_DC_Controller;
using activities::AnswerPiece;

constexpr double kExact = 0.002;
constexpr double kFrameSlack = 2.0 / 60 + 0.002;
// With this seed the first question draws 2, 9, 0, 5.
constexpr std::uint64_t kTwoNineZeroFive = 4417;

struct Mode {
  const char* button;
  const char* open_clip;    // the mode's name, said as the button is tapped
  const char* instruction;  // the instruction, 1.1 s after the mode opens
  std::vector<int> boxes;   // what the boxes accept for the draw 2, 9, 0, 5
  int hand_box;             // where the hint takes the 2
  const char* cue;
  const char* character;
  app::Voice voice;
  const char* number;  // the read-out's numbers and the word between them
  const char* word;
  const char* praise;
};

const Mode kUp{.button = "AC_Btn",
               .open_clip = "AC_Clip",
               .instruction = "AC_in",
               .boxes = {0, 2, 5, 9},
               .hand_box = 1,
               .cue = "AC_Itoms_OBJ",
               .character = "Ac_boy",
               .voice = app::Voice::Boy,
               .number = "number_sound",
               .word = "less",
               .praise = "Right_ans"};
const Mode kDown{.button = "DC_Btn",
                 .open_clip = "DC_clip",
                 .instruction = "DC_in",
                 .boxes = {9, 5, 2, 0},
                 .hand_box = 2,
                 .cue = "DC_Itoms_OBJ",
                 .character = "Dc_girl",
                 .voice = app::Voice::Girl,
                 .number = "G_number_sound",
                 .word = "G_greater",
                 .praise = "G_Right_ans"};

struct Start {
  std::uint64_t seed = kTwoNineZeroFive;
  std::string scene = "Arrangement";
  Vec2 screen{1920, 1080};
};

class ArrangementTest : public ::testing::Test {
 protected:
  std::unique_ptr<GameWorld> world;

  void start(Start s = {}) {
    world.reset();
    world = std::make_unique<GameWorld>(
        GameWorldOptions{.seed = s.seed, .scene = s.scene, .screen = s.screen});
  }
  AC_Controller& activity() { return *AC_Controller::instance_AC_Controller.get(); }
  AC_DC_Controller& menu() { return *AC_DC_Controller::instance_AC_DC_Controller.get(); }
  app::FishAnim& fish() { return *app::FishAnim::instance_FishAnim.get(); }
  Object& named(const std::string& path) {
    Object* o = world->find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }

  std::vector<Object*> pieces() {
    std::vector<Object*> out;
    for (auto& c : activity().Mcq_parent->children())
      if (!c->removing()) out.push_back(c.get());
    return out;
  }
  AnswerPiece& piece(Object& o) { return *o.get<AnswerPiece>(); }
  Object& piece_of(int value) {
    for (Object* o : pieces())
      if (piece(*o).size == value) return *o;
    throw std::runtime_error("no piece " + std::to_string(value));
  }
  std::vector<int> row_values() {
    std::vector<int> out;
    for (Object* o : pieces()) out.push_back(piece(*o).size);
    return out;
  }
  Object& box(int k) { return *activity().ans_obj[static_cast<std::size_t>(k)]; }
  void drop(int value, int k) {
    world->driver.drag(piece_of(value), world->driver.center_of(box(k)));
  }

  double after_now() const { return world->now() + world->frame() / 2; }
  int bubbles_since(double t) {
    return static_cast<int>(world->times("sound", "sound BubbleEffect_Clip", t).size());
  }
  bool laid_out() {
    return AC_Controller::instance_AC_Controller && pieces().size() == 4 &&
           activity().state() == AC_Controller::State::Answering;
  }
  // Taps the mode's button and runs until its first question lies there; returns the time of
  // the tap's click (the finger has left the screen).
  double choose(const Mode& mode) {
    world->run_until([&] { return fish().fish_Bool; });
    const double before = after_now();
    world->driver.tap(named(mode.button));
    const double clicked = world->first("sound", "sound Button_Clip", before);
    world->run_until([&] { return laid_out(); });
    return clicked;
  }
  void slide_back(float value) {
    world->driver.slide(*named("ac_dc_Back_Btn").get<Scrollbar>(), value);
  }
};

TEST_F(ArrangementTest, TheDrawTwoNineZeroFiveInBothModes) {
  for (const Mode* mode : {&kUp, &kDown}) {
    SCOPED_TRACE(mode->button);
    start();
    EXPECT_TRUE(menu().menu_shown());
    EXPECT_FALSE(menu().activity_shown());
    const double tap = choose(*mode);
    EXPECT_EQ(app::voice_choice(world->engine.prefs()), mode->voice);
    EXPECT_NEAR(world->first("sound", std::string("sound ") + mode->open_clip, tap), tap, kExact);
    // The mode opens 3 s after the tap, says what to do 1.1 s later and lays out at 1.3 s.
    const double opened = world->first("sound", std::string("sound ") + mode->instruction) - 1.1;
    EXPECT_NEAR(opened, tap + 3.0, kExact);
    const auto bubbles = world->times("sound", "sound BubbleEffect_Clip", tap);
    ASSERT_EQ(bubbles.size(), 8u);  // four cue pictures, then four pieces
    EXPECT_NEAR(bubbles.front(), opened + 1.3, kExact);
    for (std::size_t i = 1; i < bubbles.size(); ++i)
      EXPECT_NEAR(bubbles[i] - bubbles[i - 1], 0.1, kExact);

    EXPECT_FALSE(menu().menu_shown());
    EXPECT_TRUE(named(mode->character).shown());
    EXPECT_FALSE((mode == &kUp ? menu().Dc_girl : menu().Ac_boy)->shown());
    // The row shows the draw as it came, left to right, one piece on each marker.
    EXPECT_EQ(row_values(), (std::vector<int>{2, 9, 0, 5}));
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(pieces()[i]->name(), "mcq_numb[" + std::to_string(row_values()[i]) + "]");
      EXPECT_NEAR(pieces()[i]->world_position().x, activity().mcq_pos[i]->world_position().x, 0.5f);
    }
    for (std::size_t i = 1; i < 4; ++i)
      EXPECT_GT(pieces()[i]->world_position().x, pieces()[i - 1]->world_position().x);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(box(k).get<activities::Ac_Drop>()->size, mode->boxes[static_cast<std::size_t>(k)]);
    // The mode's cue shows the question's picture kind; the other cue is hidden.
    const std::string sprite = "item_" + std::to_string(activity().Random_itom);
    for (int k = 0; k < 4; ++k) {
      Object& picture = named(std::string(mode->cue) + "[" + std::to_string(k) + "]");
      EXPECT_TRUE(picture.shown());
      EXPECT_EQ(picture.get<Image>()->sprite, sprite);
    }
    EXPECT_FALSE((mode == &kUp ? menu().dc_itom_obj : menu().ac_itom_obj)->shown());

    // The hand starts on the 2, the first piece, and glides to the box that takes the 2.
    world->run_until([&] { return bool(activity().Hand_obj); }, 2);
    EXPECT_NEAR(world->now(), bubbles.back() + 1.0, kFrameSlack);
    auto nearest = [](Vec2 p, const std::vector<ObjRef>& marks) {
      std::size_t best = 0;
      for (std::size_t i = 1; i < marks.size(); ++i)
        if ((marks[i]->world_position() - p).length() <
            (marks[best]->world_position() - p).length())
          best = i;
      return static_cast<int>(best);
    };
    EXPECT_EQ(nearest(activity().Hand_obj->world_position(), activity().mcq_pos), 0);
    world->run_for(0.3 + 1.5 + 0.05);
    ASSERT_TRUE(activity().Hand_obj);
    EXPECT_EQ(nearest(activity().Hand_obj->world_position(), activity().ans_obj), mode->hand_box);
  }
}

TEST_F(ArrangementTest, AWrongBoxReturnsThePieceAndFreezesOnlyTheUnplacedOnes) {
  start();
  choose(kUp);
  drop(2, 1);
  ASSERT_GE(world->first("log", "CORRECT"), 0);
  Object& two = piece_of(2);
  Object& nine = piece_of(9);
  const Vec2 nine_home = nine.world_position();
  // A placed piece moves to the end of the row, so the free ones come first.
  EXPECT_EQ(pieces().back(), &two);
  EXPECT_EQ(world->times("sound", "sound Right_ans[0]").size(), 0u);
  EXPECT_TRUE(world->times("anim", "AC_Charecter Drop 1").empty());

  drop(9, 0);
  const double t0 = world->first("log", "WRONG");
  ASSERT_GE(t0, 0);
  for (int value : {9, 0, 5}) EXPECT_FALSE(piece(piece_of(value)).dragging_on()) << value;
  EXPECT_TRUE(piece(two).placed());
  // A frozen piece takes no drag: the 0 stays in the row.
  Object& zero = piece_of(0);
  const Vec2 zero_home = zero.world_position();
  drop(0, 0);
  EXPECT_NEAR(zero.world_position().x, zero_home.x, 0.5f);
  EXPECT_EQ(world->times("log", "CORRECT").size(), 1u);

  world->run_until([&] { return world->now() >= t0 + 0.6; });
  for (const char* who : {"AC_Charecter", "DC_Charecter"}) {
    EXPECT_NEAR(world->first("anim", std::string(who) + " Drop 1", t0), t0, kExact) << who;
    EXPECT_NEAR(world->first("anim", std::string(who) + " Drop 0", t0), t0 + 0.1, kExact) << who;
  }
  EXPECT_NEAR(world->first("sound", "sound Wrong_ans[0]", t0), t0 + 0.5, kExact);

  world->run_until([&] { return world->now() >= t0 + 0.7; });
  world->driver.step();
  for (int value : {9, 0, 5}) EXPECT_TRUE(piece(piece_of(value)).dragging_on()) << value;
  EXPECT_NEAR(nine.world_position().x, nine_home.x, 0.5f);
  EXPECT_NEAR(nine.world_position().y, nine_home.y, 0.5f);
  world->run_until([&] { return world->now() >= t0 + 1.9; });
  // The placed piece stays on its box and cannot be picked up again.
  EXPECT_TRUE(piece(two).placed());
  EXPECT_NEAR(two.world_position().x, box(1).world_position().x, 0.5f);
  world->driver.drag(two, world->driver.center_of(box(3)));
  EXPECT_NEAR(two.world_position().x, box(1).world_position().x, 0.5f);
  EXPECT_EQ(activity().rightDrop, 1);
  drop(0, 0);
  EXPECT_EQ(world->times("log", "CORRECT").size(), 2u);
}

// Freezing passes a placed piece by. The returning piece's "restart_drag" switches every piece of
// the row on, the placed one too; a second wrong drop then freezes only the three free pieces, and
// the placed one, its switch still on, stays on its box because its touch image is off.
TEST_F(ArrangementTest, ASecondWrongBoxFreezesTheFreePiecesAndLeavesThePlacedOneAsItWas) {
  start();
  choose(kUp);
  drop(2, 1);
  Object& two = piece_of(2);
  EXPECT_FALSE(piece(two).dragging_on());  // the right drop locks the piece it keeps
  drop(9, 0);
  const double first_wrong = world->first("log", "WRONG");
  ASSERT_GE(first_wrong, 0);
  world->run_until([&] { return world->now() >= first_wrong + 0.75; });
  for (int value : {2, 9, 0, 5}) EXPECT_TRUE(piece(piece_of(value)).dragging_on()) << value;

  drop(0, 3);
  ASSERT_EQ(world->times("log", "WRONG").size(), 2u);
  const struct {
    int value;
    bool placed, dragging;
  } after_freeze[] = {{2, true, true}, {9, false, false}, {0, false, false}, {5, false, false}};
  for (const auto& c : after_freeze) {
    EXPECT_EQ(piece(piece_of(c.value)).placed(), c.placed) << c.value;
    EXPECT_EQ(piece(piece_of(c.value)).dragging_on(), c.dragging) << c.value;
  }
  world->driver.drag(two, world->driver.center_of(box(3)));
  EXPECT_NEAR(two.world_position().x, box(1).world_position().x, 0.5f);
  EXPECT_EQ(world->times("log", "CORRECT").size(), 1u);
  EXPECT_EQ(activity().rightDrop, 1);
}

TEST_F(ArrangementTest, TheFourthRightDropWinsAndTheNumbersAreReadInTheModesVoice) {
  for (const Mode* mode : {&kUp, &kDown}) {
    SCOPED_TRACE(mode->button);
    start();
    choose(*mode);
    // Any order of placing; the boxes take the sorted numbers.
    const std::vector<int>& boxes = mode->boxes;
    for (int value : {5, 0, 9}) {
      const auto k = std::find(boxes.begin(), boxes.end(), value) - boxes.begin();
      drop(value, static_cast<int>(k));
    }
    EXPECT_EQ(world->times("log", "CORRECT").size(), 3u);
    EXPECT_EQ(world->times("sound", "sound Drop_clip").size(), 3u);
    EXPECT_TRUE(world->times("anim", "AC_Charecter Drop 1").empty());
    EXPECT_FALSE(activity().Win_Panel->shown());
    const auto k2 = std::find(boxes.begin(), boxes.end(), 2) - boxes.begin();
    drop(2, static_cast<int>(k2));
    const double t4 = world->first("log", "~~~~Win~~~~");
    ASSERT_GE(t4, 0);
    const auto logs = world->texts("log", t4);
    ASSERT_GE(logs.size(), 2u);
    EXPECT_EQ(logs[1], "CORRECT");
    world->run_until([&] { return activity().Win_Panel->shown(); });
    EXPECT_NEAR(world->now(), t4 + 1.0, kExact);
    EXPECT_NEAR(world->first("anim", "AC_Charecter Drop 1", t4), t4, kExact);
    EXPECT_NEAR(world->first("anim", "DC_Charecter Drop 1", t4), t4, kExact);
    EXPECT_NEAR(world->first("anim", "DC_Charecter Drop 0", t4), t4 + 0.1, kExact);
    EXPECT_NEAR(world->first("sound", std::string("sound ") + mode->praise + "[0]", t4), t4 + 0.6,
                kExact);
    // The read-out keeps the mode's voice even when the voice choice changes meanwhile.
    app::select_voice(world->engine.prefs(),
                      mode->voice == app::Voice::Boy ? app::Voice::Girl : app::Voice::Boy);

    world->run_until([&] { return world->first("sound", "sound BubbleEffect_Clip", t4) >= 0; }, 20);
    const double next_question = world->first("sound", "sound BubbleEffect_Clip", t4);
    std::vector<TraceEvent> said;
    for (auto& e : world->events(t4 + 1.0))
      if (e.kind == "sound" && e.t < next_question - kExact) said.push_back(e);
    // n, word, n, word, n, word, n: each waits for the clip before it to end.
    ASSERT_EQ(said.size(), 7u);
    const std::string prefix = std::string("sound ") + mode->number + "[";
    const std::string assets = mode->voice == app::Voice::Boy ? "number_" : "g_number_";
    double expected = t4 + 1.0 + 1.5;
    for (std::size_t i = 0; i < said.size(); ++i) {
      const bool number = i % 2 == 0;
      const int n = boxes[i / 2];
      EXPECT_EQ(said[i].text,
                number ? prefix + std::to_string(n) + "]" : std::string("sound ") + mode->word)
          << i;
      EXPECT_GE(said[i].t, expected - kExact) << i;
      EXPECT_LE(said[i].t, expected + kFrameSlack) << i;
      const std::string clip = number                           ? assets + std::to_string(n)
                               : mode->voice == app::Voice::Boy ? "less"
                                                                : "g_greater";
      expected = said[i].t + world->clip_seconds(clip);
    }
    // Each picture carries its number, in the boxes' order.
    const bool up = mode == &kUp;
    for (std::size_t k = 0; k < 4; ++k) {
      const Object& picture = *(up ? activity().AC_Win_OBJ : activity().DC_Win_OBJ)[k];
      EXPECT_EQ(picture.name(), (up ? "AC_Win_OBJ[" : "DC_Win_OBJ[") + std::to_string(k) + "]");
      EXPECT_EQ(picture.child(0)->get<Text>()->text(), std::to_string(boxes[k]));
    }
    EXPECT_NEAR(next_question, expected + 1.2, kFrameSlack);
    world->run_until([&] { return laid_out(); });
    EXPECT_FALSE(activity().Win_Panel->shown());
    EXPECT_EQ(activity().rightDrop, 0);
    world->run_for(3);
    EXPECT_EQ(bubbles_since(t4), 8);
  }
}

TEST_F(ArrangementTest, MenuButtonsDoNothingDuringATransitionAndStayLockedAfterAChoice) {
  start({.scene = "Home"});
  world->run_until([&] { return fish().fish_Bool; });
  world->driver.tap(named("Arrangement_btn"));
  world->run_until([&] { return world->engine.scene_index() == app::scene::Arrangement; });
  ASSERT_FALSE(fish().fish_Bool);
  const double during = after_now();
  world->driver.tap(named("AC_Btn"));
  world->driver.tap(named("DC_Btn"));
  EXPECT_TRUE(world->times("sound", "sound Button_Clip", during).empty());
  EXPECT_TRUE(world->times("sound", "sound AC_Clip", during).empty());

  world->run_until([&] { return fish().fish_Bool; });
  const double chose = after_now();
  world->driver.tap(named("DC_Btn"));
  EXPECT_EQ(world->times("sound", "sound DC_clip", chose).size(), 1u);
  EXPECT_FALSE(menu().AC_Btn->interactable);
  EXPECT_FALSE(menu().DC_Btn->interactable);
  // Even with navigation allowed again, a choice made is the only one.
  fish().fish_Bool = true;
  world->driver.tap(named("AC_Btn"));
  world->driver.tap(named("DC_Btn"));
  EXPECT_EQ(world->times("sound", "sound Button_Clip", chose).size(), 1u);
  EXPECT_TRUE(world->times("sound", "sound AC_Clip", chose).empty());
  world->run_until([&] { return laid_out(); });
  EXPECT_TRUE(menu().Dc_bool);
  EXPECT_FALSE(menu().Ac_bool);
  EXPECT_EQ(bubbles_since(chose), 8);
}

TEST_F(ArrangementTest, IdleOnTheMenuOneVoiceCallsAndInTheActivityBothCharactersNudge) {
  start();
  const double started = after_now();
  world->run_for(13 * 8 + 1);
  std::vector<TraceEvent> prompts;
  for (auto& e : world->events(started))
    if (e.kind == "sound" && e.text != "sound start_clip") prompts.push_back(e);
  ASSERT_EQ(prompts.size(), 8u);
  int boy = 0;
  for (const auto& e : prompts) {
    EXPECT_TRUE(e.text == "sound No_ans[4]" || e.text == "sound G_No_ans[4]") << e.text;
    boy += e.text == "sound No_ans[4]";
  }
  EXPECT_GT(boy, 0);
  EXPECT_LT(boy, 8);
  EXPECT_TRUE(world->texts("anim", started).empty());

  // The last touch was the tap on the button.
  const double quiet = choose(kUp);
  world->run_until([&] { return world->first("anim", "AC_Charecter Drop 1", quiet) >= 0; }, 14);
  const double nudge = world->first("anim", "AC_Charecter Drop 1", quiet);
  EXPECT_NEAR(nudge, quiet + 13, kFrameSlack);
  EXPECT_NEAR(world->first("anim", "DC_Charecter Drop 1", quiet), nudge, kExact);
  world->run_for(1);
  EXPECT_NEAR(world->first("anim", "AC_Charecter Drop 0", nudge), nudge + 0.2, kExact);
  EXPECT_NEAR(world->first("sound", "sound No_ans[0]", nudge), nudge + 0.6, kExact);
  EXPECT_TRUE(world->times("sound", "sound No_ans[4]", nudge).empty());
}

TEST_F(ArrangementTest, AHintSeenInOneModeStillShowsInTheOther) {
  start();
  world->engine.prefs().set_int(app::key::AC_hint, 1);
  choose(kUp);
  EXPECT_FALSE(activity().Hint_on);
  // The layout still runs the hint, since the other mode's is unseen; it shows no hand.
  const double laid = after_now();
  world->run_for(3);
  EXPECT_FALSE(activity().Hand_obj);
  EXPECT_NEAR(world->first("log", "AC_hint 1", laid), laid + 1.0, kFrameSlack);
  EXPECT_EQ(world->engine.prefs().get_int(app::key::DC_hint), 0);

  slide_back(1);
  world->run_until([&] { return menu().menu_shown() && fish().fish_Bool; }, 5);
  choose(kDown);
  EXPECT_TRUE(activity().Hint_on);
  world->run_until([&] { return bool(activity().Hand_obj); }, 2);
  // The first touch on a piece ends the hint: the hand goes at once, the key is saved next cycle.
  world->driver.tap(*pieces().front());
  EXPECT_FALSE(activity().Hand_obj);
  world->run_for(2.1);
  EXPECT_EQ(world->engine.prefs().get_int(app::key::DC_hint), 1);
  EXPECT_GE(world->first("log", "DC_hint 1"), 0);
  EXPECT_FALSE(activity().Hand_obj);
}

TEST_F(ArrangementTest, LeavingDuringTheReadOutAndComingStraightBackGivesOneFreshQuestion) {
  // Left as the read-out begins, its sequence is still running when the menu comes back; left
  // at its last "less" or a little later, its own next question may still be pending then.
  struct Leave {
    int nth_less;
    double after;
  };
  int pending_at_return = 0;
  for (Leave leave :
       {Leave{1, 0}, Leave{3, 0}, Leave{3, 0.3}, Leave{3, 0.6}, Leave{3, 0.9}, Leave{3, 1.2}}) {
    SCOPED_TRACE(std::to_string(leave.nth_less) + " " + std::to_string(leave.after));
    start();
    choose(kUp);
    for (int k = 0; k < 4; ++k) drop(kUp.boxes[static_cast<std::size_t>(k)], k);
    world->run_until(
        [&] {
          return static_cast<int>(world->times("sound", "sound less").size()) == leave.nth_less;
        },
        10);
    world->run_for(leave.after);
    ASSERT_TRUE(activity().Win_Panel->shown());

    const double left = after_now();
    slide_back(1);
    const double fired = world->first("sound", "sound Button_Clip", left);
    world->run_until([&] { return menu().menu_shown(); }, 4);
    // Back on the menu under the cover, 3 s after the slider fired, without a scene change.
    const double menu_back = world->now();
    EXPECT_NEAR(menu_back, fired + 0.3 + 3.0, kExact);
    // The read-out ends when the last number and the farewell line have both fallen silent.
    const double last = world->first("sound", "sound number_sound[9]");
    const double farewell = world->first("sound", "sound BackBtn_clips[0]", fired);
    const double silent =
        std::max(last + world->clip_seconds("number_9"), farewell + world->clip_seconds("back_0"));
    if (last >= 0 && silent < menu_back && silent + 1.2 > menu_back) ++pending_at_return;
    EXPECT_EQ(world->engine.scene_index(), app::scene::Arrangement);
    EXPECT_TRUE(pieces().empty());
    EXPECT_FALSE(activity().Win_Panel->shown());
    EXPECT_FALSE(menu().activity_shown());
    EXPECT_TRUE(menu().AC_Btn->interactable);
    EXPECT_TRUE(menu().DC_Btn->interactable);
    EXPECT_FALSE(menu().Ac_bool || menu().Dc_bool);

    const double again = choose(kUp);
    EXPECT_LT(again - menu_back, 1.0);
    world->run_for(15);
    // One layout of four pieces, 4.3 s after the tap; nothing of the abandoned read-out follows.
    EXPECT_EQ(bubbles_since(menu_back), 8);
    EXPECT_NEAR(world->first("sound", "sound BubbleEffect_Clip", menu_back), again + 4.3, kExact);
    EXPECT_EQ(pieces().size(), 4u);
    for (const char* clip : {"sound less", "sound number_sound[9]"})
      EXPECT_TRUE(world->times("sound", clip, menu_back).empty()) << clip;
    EXPECT_FALSE(activity().Win_Panel->shown());
    EXPECT_EQ(activity().rightDrop, 0);
  }
  EXPECT_GT(pending_at_return, 0);
}

TEST_F(ArrangementTest, TheBackSliderReturnsToTheMenuAtEightyFivePercentAndTheMenuSliderGoesHome) {
  start();
  choose(kUp);
  const double pulled = after_now();
  slide_back(0.8f);
  world->run_for(1);
  EXPECT_TRUE(world->times("sound", "sound Button_Clip", pulled).empty());
  EXPECT_NEAR(named("ac_dc_Back_Btn").get<Scrollbar>()->value(), 0, 1e-4);
  EXPECT_TRUE(menu().activity_shown());

  const double fired = after_now();
  slide_back(0.9f);
  EXPECT_EQ(world->times("sound", "sound Button_Clip", fired).size(), 1u);
  world->run_until([&] { return menu().menu_shown(); }, 4);
  EXPECT_TRUE(world->times("scene", "5 Arrangement", fired).empty());
  EXPECT_GE(world->first("sound", "sound BackBtn_clips[0]", fired), 0);

  // The back key does the same from the activity, and leaves for home from the menu.
  world->run_until([&] { return fish().fish_Bool; });
  choose(kDown);
  world->driver.back();
  world->run_until([&] { return menu().menu_shown(); }, 4);
  world->run_until([&] { return fish().fish_Bool; });
  const double home = after_now();
  world->driver.slide(*named("BackBtn").get<Scrollbar>(), 1);
  world->run_until([&] { return world->engine.scene_index() == app::scene::Home; }, 5);
  EXPECT_NEAR(world->now(), home + 0.1 + 3.0, 3 * world->frame() + 0.2);
}

TEST_F(ArrangementTest, EveryQuestionHasFourDifferentNumbersSortedIntoTheBoxesAndAFreshKind) {
  for (const Mode* mode : {&kUp, &kDown}) {
    SCOPED_TRACE(mode->button);
    start({.seed = 7});
    choose(*mode);
    std::vector<int> kinds;
    int zeros = 0;
    for (int q = 0; q < 90; ++q) {
      const std::vector<int> row = row_values();
      ASSERT_EQ(row.size(), 4u);
      std::vector<int> sorted = row;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
      EXPECT_GE(sorted.front(), 0);
      EXPECT_LE(sorted.back(), 9);
      zeros += sorted.front() == 0;
      if (mode == &kDown) std::reverse(sorted.begin(), sorted.end());
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(box(k).get<activities::Ac_Drop>()->size, sorted[static_cast<std::size_t>(k)]);
      kinds.push_back(activity().Random_itom);
      const double before = after_now();
      world->driver.tap(named("skip_button"));
      world->run_until([&] { return bubbles_since(before) == 8 && laid_out(); }, 3);
    }
    EXPECT_GT(zeros, 0);
    // The first nine questions show the nine kinds, and no kind comes twice in a row.
    for (std::size_t i = 1; i < kinds.size(); ++i) EXPECT_NE(kinds[i], kinds[i - 1]) << i;
    std::vector<int> first(kinds.begin(), kinds.begin() + 9);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  }
}

TEST_F(ArrangementTest, SkipDuringTheReadOutSilencesItAndLaysOutOneNewQuestion) {
  start();
  choose(kUp);
  for (int k = 0; k < 4; ++k) drop(kUp.boxes[static_cast<std::size_t>(k)], k);
  world->run_until([&] { return world->first("sound", "sound less") >= 0; }, 5);
  const double skipped = after_now();
  world->driver.tap(named("skip_button"));
  world->run_until([&] { return laid_out(); }, 2);
  EXPECT_FALSE(activity().Win_Panel->shown());
  EXPECT_NE(row_values(), (std::vector<int>{2, 9, 0, 5}));
  world->run_for(12);
  EXPECT_EQ(bubbles_since(skipped), 8);
  for (const char* clip : {"sound less", "sound number_sound[9]"})
    EXPECT_TRUE(world->times("sound", clip, skipped).empty()) << clip;
}

TEST_F(ArrangementTest, MenuAndActivityFitEveryScreenShape) {
  for (Vec2 screen : {Vec2{1440, 1080}, Vec2{1920, 1080}, Vec2{2520, 1080}, Vec2{2340, 1080}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)));
    start({.screen = screen});
    world->run_for(0.1);
    auto inside = [&](const char* name) {
      const Rect r = named(name).world_rect();
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.x && r.y + r.h <= screen.y) << name;
      return r;
    };
    auto apart = [](const Rect& a, const Rect& b) {
      return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    const Rect menu_parts[] = {inside("AC_Btn"), inside("DC_Btn"), inside("BackBtn"),
                               inside("ac_dc_menu/title")};
    for (std::size_t i = 0; i < 4; ++i)
      for (std::size_t j = i + 1; j < 4; ++j) EXPECT_TRUE(apart(menu_parts[i], menu_parts[j]));

    choose(kUp);
    std::vector<Rect> parts;
    for (const char* name : {"ac_dc_Back_Btn", "skip_button", "AC_Charecter"})
      parts.push_back(inside(name));
    for (int k = 0; k < 4; ++k) {
      parts.push_back(box(k).world_rect());
      parts.push_back(pieces()[static_cast<std::size_t>(k)]->world_rect());
      parts.push_back(activity().AC_Itoms_OBJ[static_cast<std::size_t>(k)]->world_rect());
    }
    for (std::size_t i = 0; i < parts.size(); ++i)
      for (std::size_t j = i + 1; j < parts.size(); ++j)
        EXPECT_TRUE(apart(parts[i], parts[j])) << i << " " << j;
    // Receiving areas that reach 70 canvas units beyond each box stay apart.
    const float scale = activity().MyCanvas->scale_factor();
    for (int k = 1; k < 4; ++k) {
      const Rect left = box(k - 1).world_rect(), right = box(k).world_rect();
      EXPECT_GE((right.x - (left.x + left.w)) / scale, 2 * 70.f - 0.5f) << k;
    }
    const Rect board = activity().Win_Panel->find_child("board")->world_rect();
    for (const auto* row : {&activity().AC_Win_OBJ, &activity().DC_Win_OBJ})
      for (const ObjRef& picture : *row) {
        const Rect r = picture->world_rect();
        const Rect label = picture->child(0)->world_rect();
        for (const Rect& p : {r, label})
          EXPECT_TRUE(p.x >= board.x && p.y >= board.y && p.x + p.w <= board.x + board.w &&
                      p.y + p.h <= board.y + board.h);
      }
  }
}

}  // namespace
}  // namespace nb::test
