// The question loop written once. Every guided activity's controller derives from
// QuestionController, keeps its own class, fields and operation names, and states only what
// differs: a table of values (QuestionRules) and a few hooks. Freezing and freeing, raising a
// touched piece, skip, the hint hand's cycle, the idle timer and prompt, the character's pulses,
// the win panel's title and the judging of N right drops come from here.
//
// Adding an activity, in four steps (arrangement is the fullest example, counting the plainest):
//
// clang-format off
//
//   // 1. The controller: the activity's own fields and operations, named as it names them.
//   class AC_Controller : public QuestionControllerOf<AC_Controller> {
//    public:
//     ObjRef Mcq_parent;                       // the choice row
//     std::vector<ObjRef> mcq_pos, mcq_numb, ans_obj;
//     ObjRef AC_Charecter, DC_Charecter;
//     static CompRef<AC_Controller> instance_AC_Controller;   // set in on_start()
//     static const QuestionRules kRules;
//
//     void Next_AC_Que();           // begin_question(); clear the containers; choose;
//                                   // start_sequence(spawn_obj())
//     Sequence spawn_obj();         // place_with_bubble() each piece, 0.1 s apart; layout_done();
//                                   // while hint_due(): co_await wait(1.0); start_sequence(Hint())
//     Sequence Hint() { return hint_cycle(*mcq_pos[0], box_of(val1)); }
//     Sequence itom_spawn() override;          // the win panel's read-out; ends by invoking
//                                              // "Next_AC_Que"
//     void on_start() override { instance_AC_Controller = this; }
//     const Operations& operations() const override;  // adds "Next_AC_Que" to the base's
//
//    protected:
//     const QuestionRules& rules() const override { return kRules; }
//     Object& row() const override { return *Mcq_parent; }
//     Characters characters() const override { return {AC_Charecter, DC_Charecter}; }
//     Clip instruction() const override;       // AC_in or DC_in
//   };
//
//   // 2. The rules: only what differs from the defaults of QuestionRules.
//   const QuestionRules AC_Controller::kRules = {
//       .next_question = "Next_AC_Que",
//       .hint_key = app::key::AC_hint,
//       .pieces = 4,
//       .drops_to_win = 4,
//       .right_flag = "Drop", .wrong_flag = "Drop", .wait_flag = "Drop",
//       .wrong_drop = WrongDrop::StopAndRestart,
//   };
//
//   // 3. The piece and the target, which reach the controller through its static instance.
//   class Ac_Drag : public ActivityPieceOf<Ac_Drag, &AC_Controller::instance_AC_Controller> {
//    protected:
//     void touched() override;      // mcq_orderChange(object()); say the number; Hint_on = false
//   };
//   class Ac_Drop : public ActivityDropOf<Ac_Drop, &AC_Controller::instance_AC_Controller> {};
//
//   // 4. The scene (arrangement_scene.cpp): add_canvases(), add_controller<AC_Controller>(),
//   //    piece templates from add_piece_template<Ac_Drag>(), boxes with an Ac_Drop, the win
//   //    panel from add_win_panel(); then its number in core/frame/scenes.h and one line in
//   //    app/catalogue/catalogue.cpp.
//
// clang-format on
//
// A placed piece (a target holds it: its touch image is off) is final for its question: a wrong
// drop's freeze passes it by, so a row with placed pieces in it freezes only the free ones,
// whatever the activity. The test of the framework (tests/activities/question_controller_test.cpp)
// plays a two-drop activity of its own that is a smaller starting point still.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "activities/framework/answer_piece.h"
#include "activities/framework/question_loop.h"
#include "platform/runtime.h"

namespace nb::activities {

// How a wrong drop freezes the row at once and what frees it again later. Both freeze the free
// pieces only; they differ in the operations they name and so in what frees the row.
enum class WrongDrop {
  // Stop_wrong_drag, later Start_wrong_drag: the free pieces are frozen and freed again.
  WrongDragPair,
  // STOP_drag, later restart_drag: the activity has no pictures that a win stops, and its row is
  // freed as after a piece came home, placed pieces' switches included.
  StopAndRestart,
};

// What an activity states for itself; the loop reads these and nothing else differs.
struct QuestionRules {
  // The operation that starts a question, and one that must run just before it after a skip.
  std::string_view next_question;
  std::string_view reset_before_next = {};
  // The saved hint key: while it is 0 the hint hand demonstrates the first answer.
  std::string_view hint_key;
  // Answer pieces in the choice row, and the right drops that win a question.
  std::size_t pieces = 3;
  int drops_to_win = 1;
  // Draw orders of the row's pictures and of the touched piece above them.
  int rest_order = 1;
  int top_order = 2;
  // The character's animation flags for a right drop, a wrong one and the idle nudge.
  std::string_view right_flag = "right";
  std::string_view wrong_flag = "wrong1";
  std::string_view wait_flag = "wait";
  // After the winning drop: praise, then the win panel.
  double praise_after = 0.6;
  double win_panel_after = 1.0;
  // After a wrong drop: encouragement, the freeze and, this much later, the call that frees.
  double encourage_after = 0.6;
  WrongDrop wrong_drop = WrongDrop::WrongDragPair;
  double wrong_free_after = 1.8;
  // After the idle nudge: the no-answer voice.
  double idle_voice_after = 1.5;
  // A debug-log line written when the question is won, and one for a wrong drop's reaction.
  std::string_view win_log = {};
  std::string_view wrong_log = {};
  // For targets that hold one piece of a question that takes several: the value a target takes
  // once it holds its piece. A piece dropped on a target holding this value only goes home.
  std::optional<int> filled = {};
  // "CORRECT" or "WRONG" is the first line a drop writes (puzzle and quiz), or the last.
  bool verdict_first = false;
};

class QuestionController : public Component {
 public:
  // Fields that every activity's controller has under these names.
  ObjRef Win_Panel;
  ObjRef Hint_hand;
  bool Hint_on = false;
  ObjRef Hand_obj;
  float touchtime = 0;
  CompRef<Canvas> MyCanvas;
  ObjRef win_title_text;
  std::array<std::string, 6> win_titlename = kWinTitles;
  int rightDrop = 0;

  // Laying out (the layout sequence runs; pieces already there can be dragged), answering, and
  // won (frozen under the win panel until the next question).
  enum class State { LayingOut, Answering, Won };
  State state() const { return m_state; }

  // --- Operations that mean the same in every activity -----------------------------------------

  // Until the question is won, freezing passes placed pieces by: a target holds them for the rest
  // of the question, and a wrong drop freezes only the free ones. A won question freezes whole.
  // Freezes the question: dragging off on the pieces, and the pictures stop taking taps
  // (stop_tapping()); the winning drop calls it, and a wrong drop under WrongDrop::StopAndRestart.
  void STOP_drag();
  // Dragging off on the pieces, as STOP_drag.
  void Stop_wrong_drag();
  // Dragging on for every free piece, and for the first `pieces` of the row (placed pieces too:
  // with their touch image off they still cannot be picked up). Neither frees a won question,
  // since the locks of a returning piece and of a wrong drop may run out under the win panel.
  void Start_wrong_drag();
  void restart_drag();
  // Draws the touched piece above the others.
  void mcq_orderChange(Object& piece);
  // The skip button: ends the controller's timed sequences (its delayed calls stay), silences
  // the sound channel, schedules the next question at once and clicks.
  void Skip_();
  // Clears the idle nudge's flag on every character.
  void animatiom_off();
  // The activity's instruction clip.
  void playAwakeSound();
  // Starts the win sequence, picks a title and shows the panel.
  void win_panel_open();
  // Loads build index 0 at once, without the fish transition; only a scene button calls it.
  void sceneChange();

  // --- Called by the drop targets -------------------------------------------------------------

  // Judges `piece` dropped on `target`, which accepts `target_size`. Right: the target keeps the
  // piece (and is marked filled, where the rules fill targets) and, at the question's last right
  // drop, praise follows, everything freezes and the win panel opens. Wrong: the piece goes home,
  // and unless the target is filled already the row freezes and encouragement follows.
  void judge(Component& target, int& target_size, AnswerPiece& piece);
  // Clears the right and wrong reactions on every character (the target's "animatiom_off").
  void clear_reactions();

  void on_update(double dt) override;
  const Operations& operations() const override;

 protected:
  using Characters = std::array<ObjRef, 2>;

  virtual const QuestionRules& rules() const = 0;
  // The container of the choice row's pieces.
  virtual Object& row() const = 0;
  // The character or characters that react; an empty reference is skipped.
  virtual Characters characters() const = 0;
  // The win panel's sequence.
  virtual Sequence itom_spawn() = 0;
  virtual Clip instruction() const = 0;
  // What else the win panel hides or shows as it opens.
  virtual void on_win_panel_open() {}
  // The question's pictures that a win leaves untappable; most activities have none.
  virtual void stop_tapping() {}
  // The saved hint key in use now; most activities have one.
  virtual std::string_view hint_key() const { return rules().hint_key; }
  // The idle nudge once 13 s pass untouched, and whether the hint hand may stay on screen.
  virtual void idle_prompt();
  virtual bool hand_wanted() const { return Hint_on; }

  // The first steps of every new question: the previous question's layout, hint and win panel
  // go, and no drop of it counts any more.
  void begin_question();
  // Every piece of the question is in the row.
  void layout_done();
  // The layout goes on to the hint hand while the saved key is 0; where two modes or operations
  // share one layout, while either of their keys is.
  bool hint_due() const { return hint_due(hint_key(), hint_key()); }
  bool hint_due(std::string_view key, std::string_view other) const;
  // The hint hand's cycle from `from` (the right piece's slot) to `to` (its target); it stops
  // without saving the key when `shown_in` is given and hidden, and with `log_saved` writes the
  // saved key to the debug log.
  Sequence hint_cycle(Object& from, Object& to, ObjRef shown_in = {}, bool log_saved = false);
  // Sets a flag on every character.
  void set_flags(std::string_view flag, bool on);

 private:
  void freeze_row();
  // The parent's progress record: the activity's name there, and the answer of a won question.
  std::string_view progress_id() const;
  void record_answer();

  State m_state = State::LayingOut;
  // A wrong drop in this question.
  bool m_missed = false;
};

// Supplies clone() for a concrete controller class.
template <class Derived>
class QuestionControllerOf : public QuestionController {
 public:
  QuestionControllerOf() { m_type_tag = type_tag<Derived>(); }
  std::shared_ptr<Component> clone() const override {
    return std::make_shared<Derived>(static_cast<const Derived&>(*this));
  }
};

// The answer piece of a guided activity, which reaches its controller through the controller's
// static instance: `class Cound_Drag : public ActivityPieceOf<Cound_Drag,
// &CountManager::instance_CountManager>`. The activity states what a touch does.
template <class Derived, auto* Instance>
class ActivityPieceOf : public AnswerPieceOf<Derived> {
 protected:
  Component* controller() const override { return Instance->get(); }
  const Canvas* canvas() const override {
    auto* owner = Instance->get();
    return owner ? owner->MyCanvas.get() : nullptr;
  }
};

// A drop target of a guided activity: its controller judges the piece dropped on it against its
// `size`, and its "animatiom_off" clears the controller's right and wrong reactions.
template <class Derived, auto* Instance>
class ActivityDropOf : public ComponentOf<Derived>, public DropHandler {
 public:
  int size = 0;

  void on_drop(PointerEvent& event) override {
    AnswerPiece* piece = AnswerPiece::dropped(event);
    auto* owner = Instance->get();
    if (piece && owner) owner->judge(*this, size, *piece);
  }
  void animatiom_off() {
    if (auto* owner = Instance->get()) owner->clear_reactions();
  }
  const Operations& operations() const override {
    static const Operations ops =
        Operations::of<ActivityDropOf>({{"animatiom_off", &ActivityDropOf::animatiom_off}});
    return ops;
  }
};

}  // namespace nb::activities
