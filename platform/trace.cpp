/*
 * Formats each event into one stamped line for the stream and the in-memory record; log texts
 * reach the echo and the watcher before that.
 */
#include "platform/trace.h"

#include <cstdio>

namespace nb {

void Trace::emit(std::string_view kind, std::string_view text) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "t=%.3f ", now_seconds());
  std::string line = stamp;
  line += kind;
  if (!text.empty()) {
    line += ' ';
    line += text;
  }
  if (m_out) *m_out << line << '\n';
  // Last, because the line is moved away here.
  if (m_keep) m_lines.push_back(std::move(line));
}

void Trace::log(std::string_view text) {
  if (m_keep) m_log.emplace_back(text);
  if (m_echo) m_echo(text);
  if (m_watch) m_watch(text);
  emit("log", text);
}

}  // namespace nb
