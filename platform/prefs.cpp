#include "platform/prefs.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace nb {

void PreferenceStore::log(std::string_view text) const {
  if (m_log) m_log(text);
}

void PreferenceStore::open(std::string path) {
  m_path = std::move(path);
  m_values.clear();
  load();
}

void PreferenceStore::load() {
  std::ifstream in(m_path, std::ios::binary);
  if (!in) return;  // absent: a first launch, every key at its default
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  bool ok = parsed.is_object();
  std::map<std::string, int, std::less<>> values;
  if (ok) {
    for (auto& [key, value] : parsed.items()) {
      if (!value.is_number_integer()) {
        ok = false;
        break;
      }
      values[key] = value.get<int>();
    }
  }
  if (!ok) {
    // Keep the damaged file for inspection; the next write replaces the store itself.
    const std::string keep = m_path + ".damaged";
    std::ofstream(keep, std::ios::binary) << text;
    log("Preference file " + m_path + " is damaged; using defaults (kept a copy as " + keep + ")");
    return;
  }
  m_values = std::move(values);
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
  if (m_path.empty()) return;
  if (!save())
    log("Could not save preferences to " + m_path + ": " + std::strerror(errno));
  else if (m_on_saved)
    m_on_saved();
}

static bool write_all(int fd, const char* data, std::size_t size) {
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

bool PreferenceStore::save() {
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [key, value] : m_values) doc[key] = value;
  const std::string text = doc.dump(1) + "\n";
  const std::string temp = m_path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
