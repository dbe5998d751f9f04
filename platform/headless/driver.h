// The headless driver: steps the frame loop on a fixed virtual clock as fast as the machine allows,
// injects touches and the back key, and runs scripts of the headless runner.
//
// Script, one command a line, '#' starts a comment:
//   wait S                 advance virtual time by S seconds (at most an hour)
//   tap OBJ                pointer down and up on the object's centre
//   press OBJ / release    pointer down on the object's centre / up where it is
//   drag OBJ to OBJ        down on the first, move in steps, release over the second
//   drag OBJ by DX DY      the same by a distance in canvas units
//   hold S                 a finger rests on an empty spot for S seconds
//   back                   the back key is released
//   tree [OBJ]             print the live object tree (or a subtree)
//   expect-log "TEXT"      fail unless that debug-log line appeared since the last expect-log
//   expect-pref KEY V      fail unless the preference KEY holds V now
//   expect-text OBJ "TEXT" fail unless the object's label shows TEXT now
//   expect-shown OBJ       fail unless the object is on screen: it and every parent shown
//   expect-hidden OBJ      fail unless the object exists but it or a parent is hidden
//   screenshot FILE        save the current frame as a PNG (when a renderer is attached)
//   slide OBJ V            press a slider's handle, move it to value V in steps, lift
//   scroll OBJ P           drag a scroll view until it stands at position P
// Front-end or game code can add commands (add_command), e.g. "slide OBJ V".
#pragma once

#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace nb {

class HeadlessDriver {
 public:
  explicit HeadlessDriver(Engine& engine, int frames_per_second = 60);
  ~HeadlessDriver();
  HeadlessDriver(const HeadlessDriver&) = delete;
  HeadlessDriver& operator=(const HeadlessDriver&) = delete;

  Engine& engine() { return m_engine; }
  // One frame of virtual time.
  void step();
  // Frames covering `seconds` (rounded to whole frames).
  void run_for(double seconds);
  int frames_per_second() const { return m_fps; }

  // Input in screen pixels on pointer 0.
  void pointer_down(Vec2 at);
  void pointer_move(Vec2 to);
  void pointer_up();
  bool pointer_is_down() const { return m_down; }
  Vec2 pointer_position() const { return m_pointer; }
  void back();

  // Finger gestures on objects; each runs the frames it takes.
  void tap(Object& object);
  void drag(Object& from, Vec2 to_screen);
  // Down at `from`, `steps` moves to `to`, a resting frame, up.
  void drag_path(Vec2 from, Vec2 to, int steps);
  // Presses a slider's handle, moves it to `value` and lifts.
  void slide(Scrollbar& bar, float value);
  // Drags a scroll view's content until the view stands at `position`.
  void scroll(ScrollView& view, float position);
  // Screen position of an object's centre.
  Vec2 center_of(const Object& object) const;

  // Prints the live tree (or a subtree): name, shown state, position, text.
  void print_tree(std::ostream& out, const Object* root = nullptr) const;

  using Command = std::function<bool(const std::vector<std::string>& args, std::string& error)>;
  // Adds a script command; it returns false with a message to fail the script.
  void add_command(std::string name, Command command) {
    m_commands[std::move(name)] = std::move(command);
  }
  using Screenshot = std::function<bool(const std::string& path, std::string& error)>;
  void set_screenshot(Screenshot screenshot) { m_screenshot = std::move(screenshot); }

  // Runs a script. Returns 0 when it ran to its end; 1 after writing the failing line to `errors`.
  int run_script(std::istream& script, std::ostream& out, std::ostream& errors);
  // Finds OBJ as scripts name it; fills `error` when it is unknown.
  Object* resolve(const std::string& name, std::string& error) const;

  // Debug-log lines kept for expect-log: those since its last match, at most this many (the
  // oldest go first), so that a long run without expect-log keeps its memory flat.
  static constexpr std::size_t kMaxLogLines = 100'000;
  std::size_t log_lines_kept() const { return m_log.size(); }

 private:
  bool run_line(const std::vector<std::string>& words, std::ostream& out, std::string& error);

  Engine& m_engine;
  int m_fps;
  Tick m_frame_ticks;
  Vec2 m_pointer;
  bool m_down = false;
  std::deque<std::string> m_log;  // debug-log lines since the last expect-log match
  bool m_log_dropped = false;
  std::map<std::string, Command> m_commands;
  Screenshot m_screenshot;
};

// Splits a script line into words; "double quotes" keep spaces together. A quote left open gives
// no words and a message in `error`.
std::vector<std::string> split_script_line(const std::string& line, std::string* error = nullptr);

}  // namespace nb
