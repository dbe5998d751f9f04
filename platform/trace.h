// The event trace: one line per observable event, virtual time first ("t=1.300 log CORRECT").
// Tests and the headless runner read it; the debug log is one kind of line in it.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time.h"

namespace nb {

class Trace {
 public:
  // Where finished lines go besides the in-memory record; null for none.
  void set_stream(std::ostream* out) { m_out = out; }
  // Debug-log lines are also echoed here (stderr in the windowed game).
  void set_log_echo(std::function<void(std::string_view)> echo) { m_echo = std::move(echo); }
  // And handed to one watcher (the headless driver's expect-log), until its owner ends it.
  void set_log_watch(const void* owner, std::function<void(std::string_view)> watch) {
    m_watch_owner = owner;
    m_watch = std::move(watch);
  }
  void end_log_watch(const void* owner) {
    if (m_watch_owner == owner) m_watch = {};
  }
  void set_clock(const Tick* now) { m_now = now; }
  // The virtual time of the clock set, in seconds; zero without one.
  double now_seconds() const { return m_now ? seconds_from_ticks(*m_now) : 0.0; }

  // Records "t=<now> <kind> <text>".
  void emit(std::string_view kind, std::string_view text);
  void log(std::string_view text);

  const std::vector<std::string>& lines() const { return m_lines; }
  // Debug-log texts in order of appearance.
  const std::vector<std::string>& log_lines() const { return m_log; }
  // Keeps memory flat in long runs; the stream still gets everything.
  void set_keep_lines(bool keep) { m_keep = keep; }

 private:
  std::ostream* m_out = nullptr;
  std::function<void(std::string_view)> m_echo;
  std::function<void(std::string_view)> m_watch;
  const void* m_watch_owner = nullptr;
  const Tick* m_now = nullptr;
  std::vector<std::string> m_lines;
  std::vector<std::string> m_log;
  bool m_keep = true;
};

}  // namespace nb
