#include "platform/prefs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include <nlohmann/json.hpp>

namespace nb {

void PreferenceStore::log(std::string_view text) const {
  if (m_log) m_log(text);
}

PreferenceStore::~PreferenceStore() {
  unlock();
}

PreferenceStore::PreferenceStore(PreferenceStore&& other) noexcept
    : m_values(std::move(other.m_values)),
      m_path(std::move(other.m_path)),
      m_log(std::move(other.m_log)),
      m_on_write(std::move(other.m_on_write)),
      m_fail_after(other.m_fail_after),
      m_lock_fd(std::exchange(other.m_lock_fd, -1)),
      m_memory_only(other.m_memory_only) {}

PreferenceStore& PreferenceStore::operator=(PreferenceStore&& other) noexcept {
  if (this != &other) {
    unlock();
    m_values = std::move(other.m_values);
    m_path = std::move(other.m_path);
    m_log = std::move(other.m_log);
    m_on_write = std::move(other.m_on_write);
    m_fail_after = other.m_fail_after;
    m_lock_fd = std::exchange(other.m_lock_fd, -1);
    m_memory_only = other.m_memory_only;
  }
  return *this;
}

void PreferenceStore::open(std::string path) {
  unlock();
  m_path = std::move(path);
  m_values.clear();
  m_memory_only = false;
  if (!lock()) {
    m_memory_only = true;
    log("Preference file " + m_path +
        " is in use by another copy of the game; this copy keeps its changes in memory only");
  } else {
    // Left by a save that was cut short; only the holder of the lock may write it.
    ::unlink((m_path + ".tmp").c_str());
  }
  load();
}

bool PreferenceStore::lock() {
  m_lock_fd = ::open((m_path + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  // Without a lock file (a read-only folder, a planted link) the store runs unguarded: the
  // saves will report their own failures.
  if (m_lock_fd < 0) return true;
  if (::flock(m_lock_fd, LOCK_EX | LOCK_NB) == 0) return true;
  const bool held_elsewhere = errno == EWOULDBLOCK;
  unlock();
  return !held_elsewhere;
}

void PreferenceStore::unlock() {
  if (m_lock_fd >= 0) ::close(m_lock_fd);
  m_lock_fd = -1;
}

namespace {

enum class ReadResult { Absent, Read, Unreadable, NotAFile, TooLarge };

ReadResult read_file(const std::string& path, std::string& text, int& error) {
  // Non-blocking, so that a FIFO planted as the file cannot hold the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return error == ENOENT ? ReadResult::Absent : ReadResult::Unreadable;
  }
  struct stat st {};
  ReadResult result = ReadResult::Read;
  if (::fstat(fd, &st) != 0) {
    error = errno;
    result = ReadResult::Unreadable;
  } else if (!S_ISREG(st.st_mode)) {
    result = ReadResult::NotAFile;
  } else if (st.st_size > PreferenceStore::kMaxFileBytes) {
    result = ReadResult::TooLarge;
  }
  char buffer[8192];
  while (result == ReadResult::Read) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      result = ReadResult::Unreadable;
    } else if (n == 0) {
      break;
    } else {
      text.append(buffer, static_cast<std::size_t>(n));
      // The size can lie (a file still growing, a file of the kernel's).
      if (text.size() > static_cast<std::size_t>(PreferenceStore::kMaxFileBytes))
        result = ReadResult::TooLarge;
    }
  }
  ::close(fd);
  return result;
}

// Creates a sibling file for writing. Whatever stands at `path` is unlinked first (a link is
// removed, never followed) and the new file must be created, so nothing outside is written.
int create_fresh(const std::string& path) {
  ::unlink(path.c_str());
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool PreferenceStore::keep_copy(const std::string& text) {
  const int fd = create_fresh(m_path + ".damaged");
  if (fd < 0) return false;
  bool ok = write_all(fd, text.data(), text.size()) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  return ok;
}

void PreferenceStore::load() {
  std::string text;
  int error = 0;
  const ReadResult result = read_file(m_path, text, error);
  const std::string keep = m_path + ".damaged";
  switch (result) {
    case ReadResult::Absent:
      return;  // a first launch, every key at its default
    case ReadResult::Unreadable:
      // Not a first start: the medals may be in there. Touch nothing this run.
      m_memory_only = true;
      log("Cannot read preference file " + m_path + " (" + std::strerror(error) +
          "); keeping this run's changes in memory and leaving the file as it is");
      return;
    case ReadResult::NotAFile:
    case ReadResult::TooLarge: {
      const std::string why =
          result == ReadResult::NotAFile ? "not a regular file" : "larger than 1 MiB";
      if (m_memory_only) {
        log("Preference file " + m_path + " is damaged (" + why + "); using defaults");
      } else if (std::rename(m_path.c_str(), keep.c_str()) == 0) {
        log("Preference file " + m_path + " is damaged (" + why +
            "); using defaults (moved it aside to " + keep + ")");
      } else {
        m_memory_only = true;
        log("Preference file " + m_path + " is damaged (" + why +
            ") and cannot be moved aside; using defaults in memory and leaving it as it is");
      }
      return;
    }
    case ReadResult::Read:
      break;
  }

  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  std::string dropped;
  if (parsed.is_object()) {
    for (const auto& [key, value] : parsed.items()) {
      // Anything but an integer that fits is dropped on its own: its neighbours may be medals.
      const bool fits =
          (value.is_number_unsigned() &&
           value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)) ||
          (value.is_number_integer() && !value.is_number_unsigned() &&
           value.get<std::int64_t>() >= INT_MIN && value.get<std::int64_t>() <= INT_MAX);
      if (fits) {
        m_values[key] = static_cast<int>(value.get<std::int64_t>());
      } else {
        dropped += (dropped.empty() ? "\"" : ", \"") + key + "\"";
      }
    }
    if (dropped.empty()) return;
  }
  const std::string what = parsed.is_object()
                               ? "dropped bad values of " + dropped + " and kept the other keys"
                               : "using defaults";
  if (m_memory_only) {
    log("Preference file " + m_path + " is damaged; " + what);
  } else if (keep_copy(text)) {
    log("Preference file " + m_path + " is damaged; " + what + " (kept a copy as " + keep + ")");
  } else {
    // Without a copy the next write would destroy the original.
    m_memory_only = true;
    log("Preference file " + m_path + " is damaged; " + what + "; cannot keep a copy (" +
        std::strerror(errno) + "), so the file is left as it is and changes stay in memory");
  }
}

int PreferenceStore::get_int(std::string_view key, int fallback) const {
  auto it = m_values.find(key);
  return it == m_values.end() ? fallback : it->second;
}

bool PreferenceStore::has(std::string_view key) const {
  return m_values.find(key) != m_values.end();
}

void PreferenceStore::set_int(std::string_view key, int value) {
  m_values[std::string(key)] = value;
  if (m_on_write) m_on_write(key, value);
  if (m_path.empty() || m_memory_only) return;
  if (!save())
    log("Could not save preferences to " + m_path + ": " + std::strerror(errno));
  else if (m_on_saved)
    m_on_saved();
}

bool PreferenceStore::save() {
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [key, value] : m_values) doc[key] = value;
  const std::string text = doc.dump(1) + "\n";
  const std::string temp = m_path + ".tmp";
  const int fd = create_fresh(temp);
  if (fd < 0) return false;
  std::size_t length = text.size();
  const bool simulate_crash = m_fail_after >= 0;
  if (simulate_crash)
    length = std::min<std::size_t>(length, static_cast<std::size_t>(m_fail_after));
  m_fail_after = -1;
  bool ok = write_all(fd, text.data(), length);
  if (simulate_crash) {
    ::close(fd);
    errno = EIO;
    return false;  // the process "died" here: the temporary file is half written, the store intact
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), m_path.c_str()) != 0) return false;
  // Make the rename itself durable.
  const auto slash = m_path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : m_path.substr(0, slash);
  if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace nb
