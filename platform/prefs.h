// The preference store: integer values by case-sensitive key, written at once and kept across runs.
//
// Every write replaces the whole file atomically (a temporary file is written, flushed and renamed
// over the old one), so a crash or power cut mid-write leaves either the old or the new store,
// never a mix. A damaged or unreadable file gives defaults and one debug-log line; the damaged file
// is kept beside the store as "<file>.damaged" so nothing is lost.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace nb {

class PreferenceStore {
 public:
  // A store kept in memory only.
  PreferenceStore() = default;

  // Backs the store by `path` (created on the first write if absent) and reads it.
  void open(std::string path);
  // Debug-log and trace sinks (the engine wires them).
  void set_log(std::function<void(std::string_view)> log) { m_log = std::move(log); }
  void set_on_write(std::function<void(std::string_view, int)> on_write) {
    m_on_write = std::move(on_write);
  }
  // Called after each write has reached the file (a front end whose files live in memory copies
  // them out to lasting storage then).
  void set_on_saved(std::function<void()> on_saved) { m_on_saved = std::move(on_saved); }

  int get_int(std::string_view key, int fallback = 0) const;
  bool has(std::string_view key) const;
  void set_int(std::string_view key, int value);
  const std::map<std::string, int, std::less<>>& values() const { return m_values; }
  const std::string& path() const { return m_path; }

  // Test hook: the next save stops after writing this many bytes of the temporary file and
  // reports failure, as if the process died there.
  void fail_next_save_after(long bytes) { m_fail_after = bytes; }

 private:
  void load();
  bool save();
  void log(std::string_view text) const;

  std::map<std::string, int, std::less<>> m_values;
  std::string m_path;
  std::function<void(std::string_view)> m_log;
  std::function<void(std::string_view, int)> m_on_write;
  std::function<void()> m_on_saved;
  long m_fail_after = -1;
};

}  // namespace nb
