/*
 * Turns script commands and finger gestures into input on pointer 0 and steps the engine by frames
 * of one fixed length, so outcomes follow virtual time. run_script splits each line into words;
 * run_line resolves object names, performs the gesture or check and explains a failure in its
 * error string. The pointer methods only queue input, so the gestures step afterwards to have it
 * delivered. The engine must outlive the driver, whose destructor still uses its trace.
 */
#include "platform/headless/driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

#include "platform/ui.h"

namespace nb {

// A rate of zero or less falls back to 60. The frame length is computed from m_fps, so m_fps must
// stay declared before m_frame_ticks.
HeadlessDriver::HeadlessDriver(Engine& engine, int frames_per_second)
    : m_engine(engine),
      m_fps(frames_per_second > 0 ? frames_per_second : 60),
      m_frame_ticks(kTicksPerSecond / m_fps) {
  // Lines logged before the driver came (while the trace still kept them) count too.
  for (const std::string& line : m_engine.trace().log_lines()) m_log.push_back(line);
  m_engine.trace().set_log_watch(this, [this](std::string_view line) {
    // At the limit the oldest line makes room for the new one. The flag stays set from then on, so
    // a failed expect-log can mention the limit.
    if (m_log.size() >= kMaxLogLines) {
      m_log.pop_front();
      m_log_dropped = true;
    }
    m_log.emplace_back(line);
  });
}

HeadlessDriver::~HeadlessDriver() {
  // The watch captured this driver's address; left in place, the next logged line would be written
  // into a destroyed deque.
  m_engine.trace().end_log_watch(this);
}

void HeadlessDriver::step() {
  m_engine.frame(m_frame_ticks);
}

void HeadlessDriver::run_for(double seconds) {
  // At 60 frames a second 0.51 s is 30.6 and runs 31 frames, while 0.005 s is 0.3 and runs none.
  const long frames = std::lround(seconds * m_fps);
  for (long i = 0; i < frames; ++i) step();
}

void HeadlessDriver::pointer_down(Vec2 at) {
  // A finger still down is lifted first, at its last position, so the driver never sends two
  // presses without a release between them.
  if (m_down) pointer_up();
  m_pointer = at;
  m_down = true;
  m_engine.input().pointer_down(0, at);
}

void HeadlessDriver::pointer_move(Vec2 to) {
  m_pointer = to;
  if (m_down) m_engine.input().pointer_move(0, to);
}

void HeadlessDriver::pointer_up() {
  if (!m_down) return;
  m_down = false;
  m_engine.input().pointer_up(0, m_pointer);
}

void HeadlessDriver::back() {
  m_engine.input().back_key_released();
}

Vec2 HeadlessDriver::center_of(const Object& object) const {
  return object.world_position();
}

void HeadlessDriver::tap(Object& object) {
  // The press gets a frame of its own before the release. The object is read only here, ahead of
  // the first step, because handlers run by that frame may get it removed.
  pointer_down(center_of(object));
  step();
  pointer_up();
  step();
}

void HeadlessDriver::drag(Object& from, Vec2 to) {
  const Vec2 start = center_of(from);
  pointer_down(start);
  step();
  constexpr int kSteps = 8;
  // From x 0 to 80 the moves land on 10, 20 and so on. Unlike drag_path, no resting frame comes
  // before the lift.
  for (int i = 1; i <= kSteps; ++i) {
    pointer_move(lerp(start, to, static_cast<float>(i) / kSteps));
    step();
  }
  pointer_up();
  step();
}

void HeadlessDriver::drag_path(Vec2 from, Vec2 to, int steps) {
  pointer_down(from);
  step();
  for (int i = 1; i <= steps; ++i) {
    pointer_move(lerp(from, to, static_cast<float>(i) / steps));
    step();
  }
  // Rest a frame before lifting, as a finger does, so nothing flings on.
  step();
  pointer_up();
  step();
}

void HeadlessDriver::slide(Scrollbar& bar, float value) {
  Object& handle = *bar.handle;
  const Object& track = bar.object();
  // Travel is how far the handle's centre can go while the handle stays inside the track. With a
  // track 200 wide and a handle 40 wide at scale 1 it is 160, so value 0.75 lands at -80 + 120, 40
  // right of the track's centre.
  const float travel = track.size().x - handle.size().x * handle.scale().x;
  const Vec2 local{-travel / 2 + value * travel, handle.local_position().y};
  const Vec2 to = track.world_position() + track.world_scale().times(local);
  drag_path(handle.world_position(), to, 6);
}

void HeadlessDriver::scroll(ScrollView& view, float position) {
  Object* content = view.content.get();
  if (!content) return;
  const float travel =
      std::max(0.f, content->size().x * content->scale().x - view.object().size().x);
  // Content moves against the position: going from 0.2 to 0.7 with 400 of travel at world scale 1
  // drags 200 pixels to the left. Content no wider than the view has no travel, so the finger then
  // stays put.
  const float dx = (view.position() - position) * travel * view.object().world_scale().x;
  const Vec2 from = view.object().world_position();
  drag_path(from, from + Vec2{dx, 0}, 10);
}

void HeadlessDriver::print_tree(std::ostream& out, const Object* root) const {
  auto print = [&](auto&& self, const Object& o, int depth) -> void {
    if (o.removing()) return;
    const Vec2 p = o.world_position();
    char pos[64];
    std::snprintf(pos, sizeof pos, "(%.1f, %.1f)", p.x, p.y);
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << o.name()
        << (o.shown() ? " shown " : " hidden ") << pos;
    if (auto* text = o.get<Text>(); text && !text->text().empty())
      out << " \"" << text->text() << '"';
    out << '\n';
    for (auto& child : o.children()) self(self, *child, depth + 1);
  };
  if (root) {
    print(print, *root, 0);
    return;
  }
  auto& engine = const_cast<Engine&>(m_engine);
  for (auto& child : engine.scene_root().children()) print(print, *child, 0);
  for (auto& child : engine.persistent_root().children()) print(print, *child, 0);
}

std::vector<std::string> split_script_line(const std::string& line, std::string* error) {
  std::vector<std::string> words;
  std::string word;
  // The have flag records that a word has begun even if it holds no characters, so "" yields an
  // empty word. Quotes join what touches them: ab"c d"e is the one word abc de.
  bool quoted = false, have = false;
  for (char c : line) {
    if (quoted) {
      if (c == '"')
        quoted = false;
      else
        word += c;
      continue;
    }
    // Inside quotes # is plain text; outside it ends the line even in mid-word, so a#b gives a.
    if (c == '#') break;
    if (c == '"') {
      quoted = have = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (have) words.push_back(word);
      word.clear();
      have = false;
    } else {
      word += c;
      have = true;
    }
  }
  if (quoted) {
    if (error) *error = "a quote is not closed";
    return {};
  }
  if (have) words.push_back(word);
  return words;
}

Object* HeadlessDriver::resolve(const std::string& name, std::string& error) const {
  Object* o = m_engine.find(name);
  if (!o) error = "no shown object named \"" + name + "\"";
  return o;
}

// An object of that name or path in the live tree, shown or hidden: the first step may stand
// anywhere, the rest follows children.
static bool exists_in(const Object& root, std::string_view path) {
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  const std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (const auto& child : root.children()) {
    if (child->removing()) continue;
    // A match of the first step alone does not end the search: for Menu/Play, a Menu without Play
    // is passed over and a deeper Menu may still match.
    if (child->name() == first && (rest.empty() || child->find_path(rest))) return true;
    if (exists_in(*child, path)) return true;
  }
  return false;
}

static bool parse_number(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // The whole text has to be a finite number: 3s stops strtod early, 1e999 overflows to infinity,
  // and both are refused. The result is written even then.
  return !text.empty() && end && *end == '\0' && std::isfinite(out);
}

// A wait of more than an hour is a slip of the exponent, and would run for hours or for ever.
constexpr double kLongestWaitSeconds = 3600;

static bool parse_duration(const std::string& text, double& out, std::string& error) {
  if (parse_number(text, out) && out >= 0 && out <= kLongestWaitSeconds) return true;
  error = "not a duration from 0 to 3600 seconds: " + text;
  return false;
}

static float canvas_scale_of(const Object& o) {
  const Canvas* canvas = Canvas::of(o);
  return canvas && canvas->scale_factor() > 0 ? canvas->scale_factor() : 1.f;
}

// Needs at least one word, which run_script makes sure of by skipping blank lines. The built-in
// commands return false with the reason in error when they cannot be carried out.
bool HeadlessDriver::run_line(const std::vector<std::string>& w, std::ostream& out,
                              std::string& error) {
  const std::string& cmd = w[0];
  auto need = [&](std::size_t n, const char* usage) {
    if (w.size() == n) return true;
    error = std::string("usage: ") + usage;
    return false;
  };
  double number = 0;
  if (cmd == "wait") {
    if (!need(2, "wait SECONDS") || !parse_duration(w[1], number, error)) return false;
    run_for(number);
    return true;
  }
  if (cmd == "tap" || cmd == "press") {
    if (!need(2, "tap|press OBJ")) return false;
    Object* o = resolve(w[1], error);
    if (!o) return false;
    if (cmd == "tap") {
      tap(*o);
    } else {
      pointer_down(center_of(*o));
      step();
    }
    return true;
  }
  if (cmd == "release") {
    if (!need(1, "release")) return false;
    pointer_up();
    step();
    return true;
  }
  if (cmd == "drag") {
    if (w.size() == 4 && w[2] == "to") {
      Object* from = resolve(w[1], error);
      if (!from) return false;
      Object* to = resolve(w[3], error);
      if (!to) return false;
      drag(*from, center_of(*to));
      return true;
    }
    double dx = 0, dy = 0;
    if (w.size() == 5 && w[2] == "by" && parse_number(w[3], dx) && parse_number(w[4], dy)) {
      Object* from = resolve(w[1], error);
      if (!from) return false;
      const float s = canvas_scale_of(*from);
      // With a canvas scale of 2, a DX of 30 moves the finger 60 screen pixels.
      drag(*from, center_of(*from) + Vec2{static_cast<float>(dx), static_cast<float>(dy)} * s);
      return true;
    }
    error = "usage: drag OBJ to OBJ | drag OBJ by DX DY";
    return false;
  }
  if (cmd == "hold") {
    if (!need(2, "hold SECONDS") || !parse_duration(w[1], number, error)) return false;
    // An empty spot: the first screen corner where nothing receives touches.
    const Vec2 screen = m_engine.screen_size();
    // The corners are tried 2 pixels in from the edges; if all four are taken, the first is used
    // anyway.
    Vec2 spot{2, 2};
    for (Vec2 c : {Vec2{2, 2}, Vec2{screen.x - 2, 2}, Vec2{2, screen.y - 2},
                   Vec2{screen.x - 2, screen.y - 2}})
      if (!m_engine.input().hit(c)) {
        spot = c;
        break;
      }
    pointer_down(spot);
    run_for(number);
    pointer_up();
    step();
    return true;
  }
  if (cmd == "slide") {
    if (!need(3, "slide OBJ VALUE")) return false;
    Object* o = resolve(w[1], error);
    if (!o) return false;
    auto* bar = o->get<Scrollbar>();
    if (!bar || !bar->handle) return error = w[1] + " is not a slider with a handle", false;
    if (!parse_number(w[2], number) || number < 0 || number > 1)
      return error = "not a value from 0 to 1: " + w[2], false;
    slide(*bar, static_cast<float>(number));
    return true;
  }
  if (cmd == "scroll") {
    if (!need(3, "scroll OBJ POSITION")) return false;
    Object* o = resolve(w[1], error);
    if (!o) return false;
    auto* view = o->get<ScrollView>();
    if (!view) return error = w[1] + " is not a scroll view", false;
    if (!parse_number(w[2], number) || number < 0 || number > 1)
      return error = "not a position from 0 to 1: " + w[2], false;
    scroll(*view, static_cast<float>(number));
    return true;
  }
  if (cmd == "back") {
    if (!need(1, "back")) return false;
    this->back();
    step();
    return true;
  }
  if (cmd == "tree") {
    if (w.size() > 2) return error = "usage: tree [OBJ]", false;
    const Object* root = nullptr;
    if (w.size() == 2 && !(root = resolve(w[1], error))) return false;
    print_tree(out, root);
    return true;
  }
  if (cmd == "expect-log") {
    if (!need(2, "expect-log \"TEXT\"")) return false;
    const auto match = std::find(m_log.begin(), m_log.end(), w[1]);
    if (match != m_log.end()) {
      // Lines up to and including the match go, so expectations must follow log order: after A, B,
      // C an expect-log B leaves only C, and a later expect-log A fails.
      m_log.erase(m_log.begin(), match + 1);
      return true;
    }
    error = "expected debug-log line \"" + w[1] + "\" did not appear";
    if (m_log_dropped)
      error += " (only the last " + std::to_string(kMaxLogLines) + " lines are kept)";
    return false;
  }
  if (cmd == "expect-pref") {
    if (!need(3, "expect-pref KEY VALUE")) return false;
    if (!parse_number(w[2], number)) return error = "not a number: " + w[2], false;
    const int value = m_engine.prefs().get_int(w[1]);
    if (value == number) return true;
    error = "preference " + w[1] + " is " + std::to_string(value) + ", not " + w[2];
    return false;
  }
  if (cmd == "expect-text") {
    if (!need(3, "expect-text OBJ \"TEXT\"")) return false;
    Object* o = resolve(w[1], error);
    if (!o) return false;
    const Text* text = o->get<Text>();
    if (!text) return error = w[1] + " has no text", false;
    if (text->text() == w[2]) return true;
    error = w[1] + " shows \"" + text->text() + "\", not \"" + w[2] + "\"";
    return false;
  }
  if (cmd == "expect-shown" || cmd == "expect-hidden") {
    if (!need(2, "expect-shown|expect-hidden OBJ")) return false;
    // A null from find means hidden or unknown, so existence is looked up separately; otherwise a
    // misspelt name would satisfy expect-hidden.
    const bool shown = m_engine.find(w[1]) != nullptr;
    if (!shown && !exists_in(m_engine.scene_root(), w[1]) &&
        !exists_in(m_engine.persistent_root(), w[1]))
      return error = "no object named \"" + w[1] + "\"", false;
    if (shown == (cmd == "expect-shown")) return true;
    error = w[1] + (shown ? " is shown" : " is hidden");
    return false;
  }
  if (cmd == "screenshot") {
    if (!need(2, "screenshot FILE")) return false;
    if (!m_screenshot) return error = "no renderer attached for screenshots", false;
    return m_screenshot(w[1], error);
  }
  // Added commands come after the built-in ones, so one named slide or tap is never reached from a
  // script. The callback gets the command word as element 0.
  if (auto it = m_commands.find(cmd); it != m_commands.end()) return it->second(w, error);
  error = "unknown command \"" + cmd + "\"";
  return false;
}

int HeadlessDriver::run_script(std::istream& script, std::ostream& out, std::ostream& errors) {
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    std::string error;
    const auto words = split_script_line(line, &error);
    // An unclosed quote also yields no words; only the error text tells it from a blank line.
    if (words.empty() && error.empty()) continue;
    if (!error.empty() || !run_line(words, out, error)) {
      errors << "script line " << number << ": " << line << "\n  " << error << '\n';
      return 1;
    }
  }
  // The loop ends the same way at the end of the script and on a read failure; bad() tells a
  // broken stream apart.
  if (script.bad()) {
    errors << "script: cannot read past line " << number << '\n';
    return 1;
  }
  return 0;
}

}  // namespace nb
