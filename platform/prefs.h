// The preference store: integer values by case-sensitive key, kept across runs.
//
// Every write replaces the whole file atomically (safe_file.h), so a crash or power cut mid-write
// leaves either the old or the new store, never a mix. A change is saved at once; the changes of
// one frame are saved together when the frame ends (the engine holds the saves meanwhile), and a
// value set to what it already holds writes nothing. Only a missing file means a first start.
// Whatever else goes wrong gives one debug-log line and never costs a saved value:
//   - a file that cannot be read (permissions, I/O error), or something that is not a regular
//     file (a folder, FIFO, device), is left exactly as it is, and the run keeps its changes in
//     memory;
//   - a value that is not a 32-bit integer, of any kind, drops only its own key; every
//     well-formed "key": integer pair is kept, and the original is copied beside the store as
//     "<file>.damaged-<UTC time>";
//   - a regular file larger than 1 MiB is moved aside to such a name and the run starts from
//     defaults.
// The store holds an advisory lock ("<file>.lock") for its lifetime: a second copy of the game on
// the same file reads it but keeps its own changes in memory, so it never undoes the first's; a
// lock that cannot be taken at all makes the run memory-only too, and says so.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/safe_file.h"

namespace nb {

// What a preference file's text holds: the pairs that are an integer of 32 bits under a key that
// is valid text, and what was left out.
struct PreferenceText {
  std::map<std::string, int, std::less<>> values;
  std::vector<std::string> dropped;  // the keys of the values left out, printable
  bool object = false;               // the text is (the start of) a JSON object
  bool damaged = false;              // something was left out, or the text is cut short
};
PreferenceText read_preference_text(std::string_view text);

class PreferenceStore {
 public:
  // A store kept in memory only.
  PreferenceStore();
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
  // While held, changes wait for flush() (the engine holds them for a frame).
  void hold_saves() { ++m_hold; }
  void release_saves() {
    if (m_hold > 0 && --m_hold == 0) flush();
  }
  // Saves what changed since the last save.
  void flush();
  // From now on a save hands the store's text to a thread of its own, which writes it as a save
  // on the caller's thread would (the window's frame loop never waits for the disk); the newest
  // text waiting replaces an older one. A failed write is logged, and tried again, at the next
  // flush. Closing the store, or opening another file, waits for the last write.
  void write_in_background();

  // Largest preference file read; anything larger is treated as damaged.
  static constexpr long kMaxFileBytes = 1 << 20;

  // Test hook: the next save stops after writing this many bytes of the temporary file and
  // reports failure, as if the process died there.
  void fail_next_save_after(long bytes) { m_fail_after = bytes; }

 private:
  void load();
  void log(std::string_view text) const;

  std::map<std::string, int, std::less<>> m_values;
  std::string m_path;
  std::function<void(std::string_view)> m_log;
  std::function<void(std::string_view, int)> m_on_write;
  std::function<void()> m_on_saved;
  long m_fail_after = -1;
  safe_file::Lock m_lock;
  int m_hold = 0;
  bool m_dirty = false;   // changes not yet tried
  bool m_behind = false;  // the last save failed
  bool m_memory_only = false;
  class Writer;
  std::unique_ptr<Writer> m_writer;
  // Whatever the writer reported since: logged here, on the caller's thread.
  void collect_writes();
};

}  // namespace nb
