/*
 * Runs a question from its reset to its win and turns each drop into a reaction. begin_question()
 * clears the previous state, layout_done() opens the answering stage, and judge() either keeps the
 * piece and counts towards the win or sends it home and freezes the row for a while. Most
 * follow-ups are delayed calls made by name through operations(), so they can arrive after the
 * question has moved on. m_state guards against this: once it is Won, the calls that free the row
 * do nothing.
 */
#include "activities/framework/question_controller.h"

#include "core/audio/audio_controller.h"
#include "core/frame/scenes.h"
#include "services/progress.h"

namespace nb::activities {

void QuestionController::STOP_drag() {
  stop_tapping();
  freeze_row();
}

void QuestionController::Stop_wrong_drag() {
  freeze_row();
}

// Before a win, kFreePieces limits the freeze to pieces that no target holds. After it the whole
// row locks, so m_state has to be set before this is called.
void QuestionController::freeze_row() {
  if (m_state == State::Won)
    set_dragging(row(), false);
  else
    set_dragging(row(), false, kFreePieces);
}

void QuestionController::Start_wrong_drag() {
  if (m_state != State::Won) set_dragging(row(), true, kFreePieces);
}

void QuestionController::restart_drag() {
  // Works by count, unlike Start_wrong_drag(), so it reaches the first pieces of the row whether
  // placed or not. judge() moves placed pieces to the end, which keeps the free ones within that
  // count.
  if (m_state != State::Won) set_dragging(row(), true, rules().pieces);
}

void QuestionController::mcq_orderChange(Object& piece) {
  raise_piece(row(), piece, rules().pieces, rules().rest_order, rules().top_order);
}

void QuestionController::Skip_() {
  // A hand left on screen would stay there: nothing else removes it while the hint is wanted.
  remove_hand(Hand_obj);
  if (rules().reset_before_next.empty())
    skip_question(*this, {rules().next_question});
  else
    skip_question(*this, {rules().reset_before_next, rules().next_question});
}

void QuestionController::animatiom_off() {
  set_flags(rules().wait_flag, false);
}

void QuestionController::playAwakeSound() {
  app::play_sound(instruction());
}

void QuestionController::win_panel_open() {
  start_sequence(itom_spawn());
  win_title_text->get<Text>()->set_text(random_title(engine().random(), win_titlename));
  on_win_panel_open();
  Win_Panel->set_shown(true);
}

void QuestionController::sceneChange() {
  engine().load_scene(app::scene::Intro);
}

void QuestionController::judge(Component& target, int& target_size, AnswerPiece& piece) {
  const QuestionRules& r = rules();
  auto* audio = app::Audio_controller::instance_audioC.get();
  // Compared before anything changes, because target_size is a reference into the target and may
  // be overwritten below.
  const bool right = target_size == piece.size;
  const char* verdict = right ? "CORRECT" : "WRONG";
  if (r.verdict_first) engine().log(verdict);
  if (right) {
    // Placed pieces gather at the end of the row, so that the first pieces are the free ones.
    piece.place_on(target.object());
    piece.object().move_to_last();
    piece.set_dragging(false);
    ++rightDrop;
    if (audio) audio->play(audio->Drop_clip);
    // Marks the target as taken. If it accepted 5 and the filled value is -1, a second 5 no longer
    // matches, takes the wrong branch and merely goes home.
    if (r.filled) target_size = *r.filled;
    if (rightDrop >= r.drops_to_win) {
      // Set before STOP_drag(), so that the freeze covers placed pieces too and a delayed
      // restart_drag cannot undo it.
      m_state = State::Won;
      record_answer();
      if (!r.win_log.empty()) engine().log(r.win_log);
      app::audio_later("RightAns_audioPlay", r.praise_after);
      STOP_drag();
      invoke("win_panel_open", r.win_panel_after);
      set_flags(r.right_flag, true);
      target.invoke("animatiom_off", 0.1);
    }
  } else {
    // Runs while the piece is still being dragged, which is what makes ResetPos() shake it.
    piece.ResetPos();
    // A target that holds its piece already is no question asked: the piece only goes home.
    if (!(r.filled && target_size == *r.filled)) {
      // One counted miss is enough to make record_answer() report the question as not right at the
      // first try, even if it is won later.
      m_missed = true;
      if (auto* progress = services::Progress::instance.get()) progress->moment(progress_id());
      if (!r.wrong_log.empty()) engine().log(r.wrong_log);
      const bool pair = r.wrong_drop == WrongDrop::WrongDragPair;
      if (pair)
        Stop_wrong_drag();
      else
        STOP_drag();
      set_flags(r.wrong_flag, true);
      app::audio_later("WrongAns_audioPlay", r.encourage_after);
      target.invoke("animatiom_off", 0.1);
      // The freeing call has to match the freeze chosen above. With the default rules the row is
      // freed 1.8 s after the wrong drop.
      invoke(pair ? "Start_wrong_drag" : "restart_drag", r.wrong_free_after);
    }
  }
  if (!r.verdict_first) engine().log(verdict);
}

void QuestionController::clear_reactions() {
  set_flags(rules().right_flag, false);
  set_flags(rules().wrong_flag, false);
}

void QuestionController::on_update(double dt) {
  if (idle_elapsed(touchtime, dt, engine(), Win_Panel)) idle_prompt();
  // Checked on each update, so clearing Hint_on is enough to take the hand off the screen.
  if (!hand_wanted()) remove_hand(Hand_obj);
}

void QuestionController::idle_prompt() {
  set_flags(rules().wait_flag, true);
  // Switches the flag off again after 0.2 s, so the nudge is a short pulse.
  invoke("animatiom_off", 0.2);
  app::audio_later("NoAns_audioPlay", rules().idle_voice_after);
}

void QuestionController::begin_question() {
  // A layout or hint still running belongs to the question being replaced (the win sequence's own
  // next question after a skip); left running, it would lay its pictures into this one.
  stop_sequences();
  remove_hand(Hand_obj);
  Win_Panel->set_shown(false);
  rightDrop = 0;
  // Leaving Won lets the freeing calls work again. An activity calls begin_question() before
  // starting its own layout, since stop_sequences() would end that as well.
  m_state = State::LayingOut;
  m_missed = false;
  if (auto* progress = services::Progress::instance.get()) progress->question_begins();
}

std::string_view QuestionController::progress_id() const {
  const services::Subject* subject = services::activity_by_hint(hint_key());
  // An unknown hint key gives an empty id, not an error.
  return subject ? subject->id : std::string_view{};
}

// Right at the first try: won with no wrong drop on the way, however many drops it takes.
void QuestionController::record_answer() {
  if (auto* progress = services::Progress::instance.get())
    progress->answered(progress_id(), !m_missed);
}

void QuestionController::layout_done() {
  // Pieces can be dragged during the layout, so the question may already be won here; the check
  // keeps that win from being turned back into Answering.
  if (m_state == State::LayingOut) m_state = State::Answering;
}

bool QuestionController::hint_due(std::string_view key, std::string_view other) const {
  const PreferenceStore& prefs = engine().prefs();
  // Either key at 0 is enough. The overload without arguments passes the same key twice, which
  // reduces this to a single test.
  return prefs.get_int(key) == 0 || prefs.get_int(other) == 0;
}

Sequence QuestionController::hint_cycle(Object& from, Object& to, ObjRef shown_in, bool log_saved) {
  return hint_cycles(engine(),
                     {Hint_on, Hand_obj, Hint_hand, &from, &to, hint_key(), shown_in, log_saved});
}

void QuestionController::set_flags(std::string_view flag, bool on) {
  for (const ObjRef& character : characters()) set_flag(character, std::string(flag), on);
}

const Operations& QuestionController::operations() const {
  // Built once, on the first call, and shared by all instances. The names must stay equal to the
  // strings given to invoke() here and in the pieces, such as "restart_drag".
  static const Operations ops = Operations::of<QuestionController>({
      {"win_panel_open", &QuestionController::win_panel_open},
      {"STOP_drag", &QuestionController::STOP_drag},
      {"Stop_wrong_drag", &QuestionController::Stop_wrong_drag},
      {"Start_wrong_drag", &QuestionController::Start_wrong_drag},
      {"restart_drag", &QuestionController::restart_drag},
      {"animatiom_off", &QuestionController::animatiom_off},
      {"playAwakeSound", &QuestionController::playAwakeSound},
      {"sceneChange", &QuestionController::sceneChange},
  });
  return ops;
}

}  // namespace nb::activities
