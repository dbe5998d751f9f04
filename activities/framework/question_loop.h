// The building blocks of the question loop: choosing slots and picture kinds, laying out copies of
// templates, freezing and freeing answer pieces, the hint hand, the idle timer, the character's
// flags, the win titles, counting by tapping and the skip button. QuestionController
// (question_controller.h) strings them together once; the practice tests use them too.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "activities/framework/answer_piece.h"
#include "core/audio/audio_controller.h"
#include "platform/runtime.h"

namespace nb::activities {

// --- Choosing -----------------------------------------------------------------------------------

// An index into a list field from the int the Parts count in.
inline std::size_t at(int index) {
  return static_cast<std::size_t>(index);
}

// Every picture kind, 0 to 8: the full pool of the activities that use them all.
inline const std::vector<int> kAllKinds = {0, 1, 2, 3, 4, 5, 6, 7, 8};

// Takes a uniformly chosen entry out of `from`, which must not be empty.
int take_random(Random& random, std::vector<int>& from);

// A number from 1 to 9 other than `old`, which then becomes it: two questions in a row never
// have the same number.
int draw_new_number(Random& random, int& old);

// A random arrangement of the `count` slots of a choice row (pos1, pos2, ...): every order is
// equally likely.
std::vector<int> deal_slots(Random& random, int count = 3);

// The picture-kind pool, a shuffle bag: deals each kind once; when it holds one kind it is refilled
// from `full` before that kind is taken out, so a kind never comes twice in a row.
int deal_kind(Random& random, std::vector<int>& pool, const std::vector<int>& full);

// The six win titles; one is chosen at random for each win panel.
inline const std::array<std::string, 6> kWinTitles = {
    "Congratulations", "Three cheers!", "Kudos!", "Felicitations!", "Keep Going!", "Welldone!"};
const std::string& random_title(Random& random, const std::array<std::string, 6>& titles);

// --- Laying out ---------------------------------------------------------------------------------

// A copy of `tmpl` at the marker's scene position inside `container`.
Object& place(const Object& tmpl, const Object& marker, Object& container);
// The same, with the bubble that every object appearing in a question's layout makes.
Object& place_with_bubble(const Object& tmpl, const Object& marker, Object& container);

// --- Freezing and freeing -----------------------------------------------------------------------

inline constexpr std::size_t kAllChildren = std::numeric_limits<std::size_t>::max();

// Dragging on or off for the answer pieces among the first `count` children of `row`. Children
// already on their way out (a question cleared this frame) are not counted.
void set_dragging(Object& row, bool on, std::size_t count = kAllChildren);
// Dragging on or off for every answer piece of `row` that no target holds: a placed piece is final
// for its question, and freezing or freeing the row passes it by.
struct FreePieces {};
inline constexpr FreePieces kFreePieces;
void set_dragging(Object& row, bool on, FreePieces);
// Tap areas on or off for every object of `container` that has one.
void set_tapping(Object& container, bool on);
// Draw order `rest` for the pictures of the first `count` pieces of `row`, then `top` for `piece`.
void raise_piece(Object& row, Object& piece, std::size_t count, int rest, int top);

// --- The character ------------------------------------------------------------------------------

// Sets or clears one of the character's animation flags; a reaction plays on the rising edge.
void set_flag(const ObjRef& character, const std::string& flag, bool on);

// --- The hint hand ------------------------------------------------------------------------------

inline constexpr double kHandAppears = 0.3;
inline constexpr double kHandGlides = 1.5;
inline constexpr double kHandStays = 1.7;

// A copy of the hand at `at`, made at the top level of the scene so that clearing a question
// never takes it, and drawn at the size its template has under the canvas.
Object& show_hand(const Object& tmpl, const Object& at);
void glide_hand(Object& hand, const Object& to);
// Removes the hand if there is one.
void remove_hand(ObjRef& hand);

// What the hint hand of an activity works with: the controller's own fields, read at every cycle.
struct HintHand {
  const bool& wanted;      // Hint_on: false from the first touch on a piece
  ObjRef& hand;            // Hand_obj: the hand on screen
  ObjRef tmpl;             // Hint_hand
  ObjRef from;             // the slot of the right piece
  ObjRef to;               // the drop target
  std::string_view key;    // the saved hint key
  ObjRef shown_in = {};    // if given: the activity, whose hiding ends the hint without saving
  bool log_saved = false;  // write the saved value to the debug log
};

// The hint hand, run as a timed sequence of the controller: while the hint is wanted, every 2 s a
// hand appears on the right piece's slot, glides to the target and goes. Once it is no longer
// wanted the key is saved, so that the hand never shows again on this device; an activity that
// has been hidden meanwhile (its menu is back) ends the hint without saving anything.
Sequence hint_cycles(Engine& engine, HintHand hint);

// --- Idle prompt --------------------------------------------------------------------------------

inline constexpr float kIdleSeconds = 13.f;

// Advances the idle timer by one frame. It stays at 0 while a finger is on the screen or the win
// panel is shown; true once it passes 13 s, and then it starts again from 0.
bool idle_elapsed(float& touchtime, double dt, Engine& engine, const ObjRef& win_panel);
// The menus' own prompt: the fifth idle line of the boy's or the girl's set, drawn at random
// whatever voice is chosen.
void menu_idle_prompt(Engine& engine);

// --- Counting by tapping ------------------------------------------------------------------------

// A tapped picture counts once: one more in `count`, its own tap area off, the count in the debug
// log. Returns the new count.
int count_tap(Component& picture, int& count);
// A copy of the count badge showing `number`, on `picture` inside `container`.
Object& put_badge(Object& badge, int number, const Object& picture, Object& container);

// --- The win panel's read-out ------------------------------------------------------------------

// A read-out as a list of steps: each acts, then waits its time and, if asked, until the sound
// channel is silent. read_out() runs them in order as one timed sequence of the controller.
struct ReadStep {
  std::function<void()> act = {};
  double wait = 0;
  bool until_silent = false;
};
using ReadOut = std::vector<ReadStep>;
Sequence read_out(ReadOut steps);

using NumberClips = std::vector<Clip> app::Audio_controller::*;

// The win panel counting a group aloud: a copy of `item` appears at each of the first `count`
// markers of `layout` in turn, inside `into`, and 0.15 s later its number from 1 up is said from
// `numbers`; the next picture waits for silence.
void count_aloud(ReadOut& out, const Object& item, const Object& layout, int count, Object& into,
                 NumberClips numbers);
// The same with the container chosen for each picture by its index.
void count_aloud(ReadOut& out, const Object& item, const Object& layout, int count,
                 std::function<Object&(int)> into, NumberClips numbers);

// --- Skip ---------------------------------------------------------------------------------------

// The skip button: ends the controller's timed sequences (its delayed calls stay), silences the
// sound channel, schedules the next-question operations with zero delay in the order given, and
// clicks.
void skip_question(Component& controller, std::initializer_list<std::string_view> next);

}  // namespace nb::activities
