// The preference store: integer values by case-sensitive key, written at once and kept across runs.
//
// Every write replaces the whole file atomically (a temporary file is written, flushed and renamed
// over the old one), so a crash or power cut mid-write leaves either the old or the new store,
// never a mix. Only a missing file means a first start. Whatever else goes wrong gives one
// debug-log line and never costs a saved value:
//   - a file that cannot be read (permissions, I/O error) is left alone for the whole run, and the
//     run keeps its changes in memory;
//   - values that are not 32-bit integers are dropped one by one, the other keys are kept, and the
//     original is copied beside the store as "<file>.damaged";
//   - something that is not a regular file, or is larger than 1 MiB, is moved aside to
//     "<file>.damaged" and the run starts from defaults.
// The store holds an advisory lock ("<file>.lock") for its lifetime: a second copy of the game on
// the same file reads it but keeps its own changes in memory, so it never undoes the first's.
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
  ~PreferenceStore();
  PreferenceStore(PreferenceStore&& other) noexcept;
  PreferenceStore& operator=(PreferenceStore&& other) noexcept;
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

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
  // Backed by a file but not writing it this run (another copy holds it, or it could not be read).
  bool memory_only() const { return m_memory_only; }

  // Largest preference file read; anything larger is treated as damaged.
  static constexpr long kMaxFileBytes = 1 << 20;

  // Test hook: the next save stops after writing this many bytes of the temporary file and
  // reports failure, as if the process died there.
  void fail_next_save_after(long bytes) { m_fail_after = bytes; }

 private:
  void load();
  bool save();
  void log(std::string_view text) const;
  bool lock();
  void unlock();
  bool keep_copy(const std::string& text);

  std::map<std::string, int, std::less<>> m_values;
  std::string m_path;
  std::function<void(std::string_view)> m_log;
  std::function<void(std::string_view, int)> m_on_write;
  std::function<void()> m_on_saved;
  long m_fail_after = -1;
  int m_lock_fd = -1;
  bool m_memory_only = false;
};

}  // namespace nb
