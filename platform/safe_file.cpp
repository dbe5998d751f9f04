#include "platform/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace nb::safe_file {

namespace {

std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

void sync_folder(const std::string& path) {
  if (const int fd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The copies of damaged files beside `path`, oldest first: the time stamps sort as text, and the
// plain name of older versions sorts first.
std::vector<std::string> damaged_copies(const std::string& path) {
  const std::string base = name_of(path) + ".damaged";
  std::vector<std::string> copies;
  DIR* dir = ::opendir(folder_of(path).c_str());
  if (!dir) return copies;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == base || name.rfind(base + "-", 0) == 0) copies.push_back(name);
  }
  ::closedir(dir);
  std::sort(copies.begin(), copies.end());
  return copies;
}

// "prefs.json.damaged-20261226T014500Z"; a second copy of the same second gets "-02" after it.
std::string fresh_damaged_name(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  return name_of(path) + ".damaged-" + stamp;
}

// Tries names for a new copy, each sorting after every copy there is, so that the oldest is the
// one pruned.
template <typename Try>
bool with_fresh_name(const std::string& path, Try attempt) {
  const std::vector<std::string> copies = damaged_copies(path);
  const std::string folder = path.find('/') == std::string::npos ? "" : folder_of(path) + "/";
  std::string base = fresh_damaged_name(path);
  // A clock set back, or names planted ahead: carry on after the newest.
  if (!copies.empty() && base <= copies.back()) base = copies.back();
  for (int n = 1; n < 100; ++n) {
    std::string name = base;
    if (n > 1) {
      char counter[8];
      std::snprintf(counter, sizeof counter, "-%02d", n);
      name += counter;
    }
    const int result = attempt(folder + name);  // 1 done, 0 taken, -1 failed
    if (result != 0) return result > 0;
  }
  errno = EEXIST;
  return false;
}

// Removes the oldest damaged copies of `path` beyond the newest few. Only files and links are
// removed; a folder moved aside is left for its owner to look at.
void prune_copies(const std::string& path) {
  const std::vector<std::string> copies = damaged_copies(path);
  for (std::size_t i = 0; i + kKeptCopies < copies.size(); ++i) {
    const std::string victim = folder_of(path) + "/" + copies[i];
    struct stat st {};
    if (::lstat(victim.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(victim.c_str());
  }
}

}  // namespace

Kind kind_of(const std::string& path, int* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? Kind::Regular : Kind::NotAFile;
  if (error) *error = errno;
  // A link to nothing is as good as nothing: a write replaces the link, never its target.
  return errno == ENOENT ? Kind::Absent : Kind::Unreadable;
}

ReadResult read(const std::string& path, std::size_t max_bytes) {
  ReadResult out;
  // Looked at before opening: opening a device can do things of its own.
  switch (kind_of(path, &out.error)) {
    case Kind::Absent:
      return out;
    case Kind::NotAFile:
      out.result = Read::NotAFile;
      return out;
    case Kind::Unreadable:
      out.result = Read::Unreadable;
      return out;
    case Kind::Regular:
      break;
  }
  // Non-blocking, so that a FIFO swapped in since cannot hold the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    out.error = errno;
    out.result = out.error == ENOENT ? Read::Absent : Read::Unreadable;
    return out;
  }
  struct stat st {};
  out.result = Read::Read;
  if (::fstat(fd, &st) != 0) {
    out.error = errno;
    out.result = Read::Unreadable;
  } else if (!S_ISREG(st.st_mode)) {
    out.result = Read::NotAFile;
  } else if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
    out.result = Read::TooLarge;
  }
  char buffer[8192];
  while (out.result == Read::Read) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.error = errno;
      out.result = Read::Unreadable;
    } else if (n == 0) {
      break;
    } else {
      out.text.append(buffer, static_cast<std::size_t>(n));
      // The size can lie (a file still growing, a file of the kernel's).
      if (out.text.size() > max_bytes) out.result = Read::TooLarge;
    }
  }
  ::close(fd);
  if (out.result != Read::Read) out.text.clear();
  return out;
}

void clear_temporary(const std::string& path) {
  const std::string temp = path + ".tmp";
  struct stat st {};
  if (::lstat(temp.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlink(temp.c_str());
  } else if (::rmdir(temp.c_str()) != 0) {
    std::string moved;
    move_aside(temp, moved);
  }
}

bool replace(const std::string& path, std::string_view text, std::size_t max_bytes,
             std::string& error, long fail_after) {
  if (text.size() > max_bytes) {
    error = "the file would be larger than " + std::to_string(max_bytes) +
            " bytes, more than the next start reads";
    return false;
  }
  int why = 0;
  const Kind kind = kind_of(path, &why);
  if (kind == Kind::NotAFile) {
    error = "it is not a regular file, and is left as it is";
    return false;
  }
  if (kind == Kind::Unreadable) {
    error = std::strerror(why);
    return false;
  }
  clear_temporary(path);
  const std::string temp = path + ".tmp";
  // Must be created here: whatever stood at the name was removed, so nothing outside is written.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = std::string("cannot create ") + temp + ": " + std::strerror(errno);
    return false;
  }
  std::size_t length = text.size();
  if (fail_after >= 0) {
    length = std::min(length, static_cast<std::size_t>(fail_after));
    write_all(fd, text.data(), length);
    ::close(fd);
    error = std::strerror(EIO);
    return false;  // the process "died" here: the temporary file is half written, the file intact
  }
  bool ok = write_all(fd, text.data(), length) && ::fsync(fd) == 0;
  int failure = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    error = std::strerror(failure);
    ::unlink(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  sync_folder(path);
  return true;
}

bool keep_copy(const std::string& path, std::string_view text, std::string& kept_as) {
  const bool kept = with_fresh_name(path, [&](const std::string& name) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? 0 : -1;
    bool ok = write_all(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
      ::unlink(name.c_str());
      return -1;
    }
    kept_as = name;
    return 1;
  });
  if (kept) prune_copies(path);
  return kept;
}

bool move_aside(const std::string& path, std::string& moved_to) {
  const bool moved = with_fresh_name(path, [&](const std::string& name) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0) return 0;
    if (std::rename(path.c_str(), name.c_str()) != 0) return -1;
    moved_to = name;
    return 1;
  });
  if (moved) prune_copies(path);
  return moved;
}

Lock::Lock(Lock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_error(other.m_error) {}

Lock& Lock::operator=(Lock&& other) noexcept {
  if (this != &other) {
    release();
    m_fd = std::exchange(other.m_fd, -1);
    m_error = other.m_error;
  }
  return *this;
}

Lock::State Lock::acquire(const std::string& path) {
  release();
  const std::string name = path + ".lock";
  for (int attempt = 0; attempt < 2 && m_fd < 0; ++attempt) {
    const int fd =
        ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    m_error = errno;
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      m_fd = fd;
      break;
    }
    if (fd >= 0) {
      ::close(fd);
      m_error = EINVAL;
    } else if (m_error != ELOOP && m_error != EISDIR && m_error != ENXIO && m_error != EINVAL &&
               m_error != EOPNOTSUPP) {
      return State::Failed;  // a read-only folder, no permission: nothing we may clear
    }
    // Not a lock file of ours: a link, a FIFO, a folder. Cleared, never followed.
    if (::lstat(name.c_str(), &st) != 0) continue;
    if (!S_ISDIR(st.st_mode)) {
      ::unlink(name.c_str());
    } else if (::rmdir(name.c_str()) != 0) {
      std::string moved;
      move_aside(name, moved);
    }
  }
  if (m_fd < 0) return State::Failed;
  if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return State::Held;
  m_error = errno;
  release();
  return m_error == EWOULDBLOCK ? State::InUse : State::Failed;
}

void Lock::release() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

}  // namespace nb::safe_file
