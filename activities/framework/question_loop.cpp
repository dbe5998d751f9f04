/*
 * Building blocks that a question controller calls one at a time: random choices, copies of
 * templates placed at markers, switches for dragging and tapping, and timed sequences. The
 * functions keep no state of their own. Pools, the last number, the idle time and the hint's
 * fields belong to the caller and come in by reference. A read-out is built first as a list by
 * count_aloud and acts only when read_out runs it.
 */
#include "activities/framework/question_loop.h"

#include <algorithm>

namespace nb::activities {

int take_random(Random& random, std::vector<int>& from) {
  // The upper bound of range is exclusive, so size() yields the indexes 0 to size() - 1.
  const auto index = static_cast<std::size_t>(random.range(0, static_cast<int>(from.size())));
  const int value = from[index];
  from.erase(from.begin() + static_cast<std::ptrdiff_t>(index));
  return value;
}

// Draws again while the result equals old, so one call may use up several random values. An old of
// 0 lies outside 1 to 9 and lets the first draw through.
int draw_new_number(Random& random, int& old) {
  int number = 0;
  do {
    number = random.range(1, 10);
  } while (number == old);
  old = number;
  return number;
}

// With count 3, drawing index 1 and then index 0 takes slot 1 from {0, 1, 2} and slot 0 from {0,
// 2}; slot 2 is left over, giving {1, 0, 2}.
std::vector<int> deal_slots(Random& random, int count) {
  std::vector<int> free_slots;
  for (int slot = 0; slot < count; ++slot) free_slots.push_back(slot);
  std::vector<int> dealt;
  // The last slot is what is left: no draw, so the random stream is the same for any count.
  while (free_slots.size() > 1) dealt.push_back(take_random(random, free_slots));
  dealt.insert(dealt.end(), free_slots.begin(), free_slots.end());
  return dealt;
}

int deal_kind(Random& random, std::vector<int>& pool, const std::vector<int>& full) {
  if (pool.empty()) pool = full;
  const int kind = pool[static_cast<std::size_t>(random.range(0, static_cast<int>(pool.size())))];
  // Refilling comes after the draw and before the erase. With full {0, 1, 2} and pool {2}, kind 2
  // is dealt, the pool becomes {0, 1, 2} and then {0, 1}, so 2 cannot come next.
  if (pool.size() == 1) pool = full;
  if (auto it = std::find(pool.begin(), pool.end(), kind); it != pool.end()) pool.erase(it);
  return kind;
}

const std::string& random_title(Random& random, const std::array<std::string, 6>& titles) {
  return titles[static_cast<std::size_t>(random.range(0, static_cast<int>(titles.size())))];
}

Object& place(const Object& tmpl, const Object& marker, Object& container) {
  return tmpl.engine().instantiate(tmpl, marker.world_position(), container);
}

Object& place_with_bubble(const Object& tmpl, const Object& marker, Object& container) {
  Object& copy = place(tmpl, marker, container);
  if (auto* audio = app::Audio_controller::instance_audioC.get())
    audio->play(audio->BubbleEffect_Clip);
  return copy;
}

void set_dragging(Object& row, bool on, std::size_t count) {
  std::size_t seen = 0;
  for (const auto& child : row.children()) {
    if (child->removing()) continue;
    // Children being removed were skipped above and use up no place, but a child without an
    // AnswerPiece does. A count of 0 changes nothing.
    if (seen++ >= count) break;
    if (auto* piece = child->get<AnswerPiece>()) piece->set_dragging(on);
  }
}

void set_dragging(Object& row, bool on, FreePieces) {
  for (const auto& child : row.children()) {
    if (child->removing()) continue;
    if (auto* piece = child->get<AnswerPiece>(); piece && !piece->placed()) piece->set_dragging(on);
  }
}

void set_tapping(Object& container, bool on) {
  for (const auto& child : container.children())
    if (auto* tap = child->get<TapArea>()) tap->set_enabled(on);
}

void raise_piece(Object& row, Object& piece, std::size_t count, int rest, int top) {
  std::size_t seen = 0;
  for (const auto& child : row.children()) {
    if (child->removing()) continue;
    if (seen++ >= count) break;
    if (auto* p = child->get<AnswerPiece>()) p->set_sprite_order(rest);
  }
  // Set last because piece is usually one of the row's children and has just been given rest by
  // the loop.
  if (auto* p = piece.get<AnswerPiece>()) p->set_sprite_order(top);
}

void set_flag(const ObjRef& character, const std::string& flag, bool on) {
  if (!character) return;
  if (auto* animator = character->get<Animator>()) animator->set_bool(flag, on);
}

Object& show_hand(const Object& tmpl, const Object& at) {
  Engine& engine = tmpl.engine();
  Object& hand = engine.instantiate(tmpl, at.world_position(), engine.scene_root());
  hand.set_scale(tmpl.world_scale());
  return hand;
}

void glide_hand(Object& hand, const Object& to) {
  // The glide takes 1.5 s and the hand stays 1.7 s, so it rests on the target for about 0.2 s
  // before it is removed.
  hand.engine().tweens().play(hand, {move_to(to.world_position(), kHandGlides, Ease::InOutQuad)});
}

void remove_hand(ObjRef& hand) {
  if (hand) hand->remove();
  hand.reset();
}

// The hint is taken by value and lives in the coroutine, but wanted and hand still refer to the
// controller's fields, which must outlive the sequence. wanted is tested only between cycles, so a
// touch early in a cycle is acted on up to 2 s later.
Sequence hint_cycles(Engine& engine, HintHand hint) {
  auto activity_hidden = [&hint] { return hint.shown_in && !hint.shown_in->shown(); };
  while (hint.wanted && !activity_hidden()) {
    remove_hand(hint.hand);
    hint.hand = &show_hand(*hint.tmpl, *hint.from);
    co_await wait(kHandAppears);
    // The controller can clear its hand field during the wait, so it is tested again.
    if (hint.hand) glide_hand(*hint.hand, *hint.to);
    co_await wait(kHandStays);
    remove_hand(hint.hand);
  }
  if (activity_hidden()) co_return;
  engine.prefs().set_int(hint.key, 1);
  if (hint.log_saved) engine.log(std::string(hint.key) + " " + std::to_string(1));
}

bool idle_elapsed(float& touchtime, double dt, Engine& engine, const ObjRef& win_panel) {
  if (engine.input().touch_count() > 0 || (win_panel && win_panel->shown())) {
    touchtime = 0;
    return false;
  }
  touchtime += static_cast<float>(dt);
  // The comparison is strict: at exactly 13 s the timer has not yet elapsed, which is why the
  // requested frame lies one tick beyond.
  if (touchtime > kIdleSeconds) {
    touchtime = 0;
    return true;
  }
  // Nothing polls a still screen: the frame that finds the time over is asked for, a tick late so
  // that it is over.
  engine.request_frame_at(engine.now() + ticks_from_seconds(kIdleSeconds - touchtime) + 1);
  return false;
}

void menu_idle_prompt(Engine& engine) {
  const bool girl = engine.random().range(0, 2) == 1;
  app::play_sound(girl ? &app::Audio_controller::G_No_ans : &app::Audio_controller::No_ans, 4);
}

int count_tap(Component& picture, int& count) {
  count += 1;
  if (auto* tap = picture.object().get<TapArea>()) tap->set_enabled(false);
  picture.engine().log(std::to_string(count));
  return count;
}

Object& put_badge(Object& badge, int number, const Object& picture, Object& container) {
  // The number is written into the template before copying, so the template keeps the last number
  // shown. The badge must have a Text.
  badge.get<Text>()->set_text(std::to_string(number));
  return badge.engine().instantiate(badge, picture.world_position(), container);
}

// Taking the list by value keeps the steps alive across the waits.
Sequence read_out(ReadOut steps) {
  for (ReadStep& step : steps) {
    if (step.act) step.act();
    if (step.wait > 0) co_await wait(step.wait);
    if (step.until_silent) co_await wait_until(app::sound_silent);
  }
}

void count_aloud(ReadOut& out, const Object& item, const Object& layout, int count, Object& into,
                 NumberClips numbers) {
  count_aloud(
      out, item, layout, count, [&into](int) -> Object& { return into; }, numbers);
}

void count_aloud(ReadOut& out, const Object& item, const Object& layout, int count,
                 std::function<Object&(int)> into, NumberClips numbers) {
  // Queues two steps for each picture, so a count of 3 adds six. The steps hold references to item
  // and layout, which must live until the read-out has run.
  for (int i = 0; i < count; ++i) {
    out.push_back(
        {[&item, &layout, i, into] { place(item, *layout.child(at(i)), into(i)); }, 0.15});
    out.push_back({[numbers, i] { app::play_sound(numbers, i + 1); }, 0, true});
  }
}

void skip_question(Component& controller, std::initializer_list<std::string_view> next) {
  controller.stop_sequences();
  auto* audio = app::Audio_controller::instance_audioC.get();
  if (audio) audio->stop();
  for (std::string_view operation : next) controller.invoke(operation, 0);
  // The click comes after stop(), which would otherwise cut it off.
  if (audio) audio->play(audio->Button_Clip);
}

}  // namespace nb::activities
