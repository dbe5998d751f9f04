// The files the game keeps beside its preferences (the store, the configuration cache, the push
// client id, the record of push messages seen) are read and written only through here, so that
// each gets the same defences against what a damaged disk or another user may leave at its name:
//   - reads never block (a FIFO), never follow into something that is not a regular file (a
//     device, /dev/zero) and never read past a size limit;
//   - writes go to "<file>.tmp", created afresh (a link planted there is removed, never followed),
//     flushed and renamed over the file, and are refused when larger than the reader's limit, so
//     that the next start can always read what was saved;
//   - what is not a regular file is never replaced or renamed by a write;
//   - copies of damaged files get names of their own ("<file>.damaged-<UTC time>"): a later copy
//     never overwrites an earlier one, and only the newest few are kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nb::safe_file {

enum class Kind {
  Absent,
  Regular,     // a regular file, or a link to one
  NotAFile,    // a folder, FIFO, device, socket, or a link to one of them
  Unreadable,  // cannot be looked at (permissions, I/O error, a link loop)
};
// What stands at `path`, following links. `error` gets errno for Unreadable.
Kind kind_of(const std::string& path, int* error = nullptr);

enum class Read { Absent, Read, Unreadable, NotAFile, TooLarge };
struct ReadResult {
  Read result = Read::Absent;
  std::string text;
  int error = 0;  // errno for Unreadable
};
// The whole file when it is a regular file of at most `max_bytes`.
ReadResult read(const std::string& path, std::size_t max_bytes);

// Replaces `path` with `text` atomically through "<path>.tmp". Refuses (false, `error` set) a
// text larger than `max_bytes` and a `path` that is not a regular file or a link to one.
// `fail_after` >= 0 stops after that many bytes of the temporary file, as if the process died.
bool replace(const std::string& path, std::string_view text, std::size_t max_bytes,
             std::string& error, long fail_after = -1);

// Clears whatever a cut-short write left at "<path>.tmp": a file, a link, a FIFO, an empty
// folder are removed; a folder with something in it is renamed aside.
void clear_temporary(const std::string& path);

// Writes `text` to a new "<path>.damaged-<UTC time>" (never over an existing file) and keeps the
// newest kKeptCopies of them. False when no copy could be made.
bool keep_copy(const std::string& path, std::string_view text, std::string& kept_as);
// Renames what stands at `path` to a new damaged name, for a file the game can do without (a
// cache) when something that is not a regular file blocks it.
bool move_aside(const std::string& path, std::string& moved_to);
inline constexpr int kKeptCopies = 5;

// An advisory single-writer lock on "<path>.lock", held until destroyed. Something other than a
// regular file at that name (a planted link, a FIFO, a folder) is cleared first, so the lock can
// never be quietly lost.
class Lock {
 public:
  enum class State { Unlocked, Held, InUse, Failed };
  Lock() = default;
  ~Lock() { release(); }
  Lock(Lock&& other) noexcept;
  Lock& operator=(Lock&& other) noexcept;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  State acquire(const std::string& path);
  void release();
  // errno of a Failed acquire.
  int error() const { return m_error; }

 private:
  int m_fd = -1;
  int m_error = 0;
};

}  // namespace nb::safe_file
