#include "platform/prefs.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/outside_text.h"

namespace nb {

namespace {

// Reads a preference file pair by pair, so that one value the JSON grammar or the store refuses
// (1E400, a lone surrogate, a byte that is not UTF-8, a string) costs only its own key. Values of
// any shape are stepped over without being read; no recursion, so no depth can hurt.
class PreferenceScanner {
 public:
  explicit PreferenceScanner(std::string_view text) : s(text) {}

  PreferenceText run() {
    PreferenceText out;
    space();
    if (s.substr(i, 3) == "\xEF\xBB\xBF") i += 3;  // a byte-order mark some editors add
    space();
    if (i >= s.size() || s[i] != '{') {
      out.damaged = true;
      return out;
    }
    ++i;
    out.object = true;
    while (true) {
      space();
      if (i >= s.size()) {
        out.damaged = true;  // cut short
        return out;
      }
      if (s[i] == '}') {
        ++i;
        space();
        if (i < s.size()) out.damaged = true;
        return out;
      }
      if (s[i] != '"') {
        out.damaged = true;
        if (!resync()) return out;
        continue;
      }
      const std::size_t key_start = i + 1;
      if (!skip_string()) {
        out.damaged = true;
        return out;
      }
      const std::string_view raw_key = s.substr(key_start, i - 1 - key_start);
      space();
      bool well_formed = i < s.size() && s[i] == ':';
      std::string_view value;
      if (well_formed) {
        ++i;
        space();
        const std::size_t value_start = i;
        well_formed = skip_value();
        value = s.substr(value_start, i - value_start);
        space();
        // A pair counts only once it is closed: a cut-short "12" may have been "123".
        well_formed = well_formed && i < s.size() && (s[i] == ',' || s[i] == '}');
      }
      std::string key;
      int number = 0;
      const bool key_ok = decode_key(raw_key, key);
      if (well_formed && key_ok && integer(value, number)) {
        out.values[key] = number;
      } else {
        out.damaged = true;
        out.dropped.push_back(printable(raw_key));
        if (key_ok) out.values.erase(key);  // a later bad value of a key overrides an earlier one
      }
      if (well_formed) {
        if (s[i] == ',') ++i;
      } else if (!resync()) {
        return out;
      }
    }
  }

 private:
  void space() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  }

  // From the opening quote to past the closing one; false when the text ends first.
  bool skip_string() {
    ++i;
    while (i < s.size()) {
      const char c = s[i++];
      if (c == '\\') {
        if (i < s.size()) ++i;
      } else if (c == '"') {
        return true;
      }
    }
    return false;
  }

  static bool ends_token(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == '}' || c == ']' ||
           c == ':' || c == '{' || c == '[' || c == '"';
  }

  // Past one value of any shape; false when the text ends inside it.
  bool skip_value() {
    if (i >= s.size()) return false;
    if (s[i] == '"') return skip_string();
    if (s[i] == '{' || s[i] == '[') {
      std::size_t depth = 0;
      while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
          if (!skip_string()) return false;
          continue;
        }
        ++i;
        if (c == '{' || c == '[') {
          ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
          return true;
        }
      }
      return false;
    }
    while (i < s.size() && !ends_token(s[i])) ++i;
    return true;
  }

  // To the next member of the object after something out of place; false at the end.
  bool resync() {
    while (i < s.size()) {
      const char c = s[i];
      if (c == ',') {
        ++i;
        return true;
      }
      if (c == '}') return true;
      if (c == '"' || c == '{' || c == '[') {
        if (!skip_value()) return false;
      } else {
        ++i;
      }
    }
    return false;
  }

  static bool integer(std::string_view text, int& out) {
    // JSON's integers only: no "+", no leading zero, no fraction or exponent.
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == '0'))
      return false;
    for (char c : digits)
      if (c < '0' || c > '9') return false;
    long long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
  }

  static int hex4(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) return -1;
    int value = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
      const char c = text[k];
      const int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      if (d < 0) return -1;
      value = value * 16 + d;
    }
    return value;
  }

  static void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // The key as text the store can write again; false for bad escapes, lone surrogates, control
  // characters and bytes that are not UTF-8.
  static bool decode_key(std::string_view raw, std::string& out) {
    out.clear();
    for (std::size_t k = 0; k < raw.size();) {
      const auto c = static_cast<unsigned char>(raw[k]);
      if (c < 0x20) return false;
      if (c >= 0x80) {
        std::uint32_t cp = 0;
        const std::size_t n = utf8_sequence(raw, k, cp);
        if (n == 0) return false;
        out.append(raw.substr(k, n));
        k += n;
        continue;
      }
      if (c != '\\') {
        out += static_cast<char>(c);
        ++k;
        continue;
      }
      if (k + 1 >= raw.size()) return false;
      const char e = raw[k + 1];
      k += 2;
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          const int high = hex4(raw, k);
          if (high < 0) return false;
          k += 4;
          std::uint32_t cp = static_cast<std::uint32_t>(high);
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            const int low = raw.substr(k, 2) == "\\u" ? hex4(raw, k + 2) : -1;
            if (low < 0xDC00 || low > 0xDFFF) return false;
            k += 6;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
          }
          append_utf8(out, cp);
          break;
        }
        default:
          return false;
      }
    }
    return true;
  }

  // A key for the log line: short, and nothing a terminal would act on.
  static std::string printable(std::string_view raw) {
    std::string out = "\"";
    for (char c : raw.substr(0, 40))
      out +=
          (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) ? '?' : c;
    if (raw.size() > 40) out += "...";
    return out + "\"";
  }

  std::string_view s;
  std::size_t i = 0;
};

}  // namespace

PreferenceText read_preference_text(std::string_view text) {
  return PreferenceScanner(text).run();
}

void PreferenceStore::log(std::string_view text) const {
  if (m_log) m_log(text);
}

class PreferenceStore::Writer {
 public:
  Writer() : m_thread([this] { run(); }) {}
  // Writes what is waiting first.
  ~Writer() {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
  }

  void post(std::string path, std::string text) {
    {
      std::lock_guard lock(m_mutex);
      m_path = std::move(path);
      m_text = std::move(text);
      m_pending = true;
    }
    m_wake.notify_one();
  }
  void wait() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return !m_pending && !m_writing; });
  }
  std::vector<std::string> take_errors() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_errors, {});
  }

 private:
  void run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [&] { return m_pending || m_stop; });
      if (!m_pending) return;
      const std::string path = m_path, text = std::exchange(m_text, {});
      m_pending = false;
      m_writing = true;
      lock.unlock();
      std::string error;
      const bool ok =
          safe_file::replace(path, text, static_cast<std::size_t>(kMaxFileBytes), error, -1);
      lock.lock();
      m_writing = false;
      if (!ok) m_errors.push_back("Could not save preferences to " + path + ": " + error);
      m_idle.notify_all();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake, m_idle;
  std::string m_path, m_text;
  bool m_pending = false, m_writing = false, m_stop = false;
  std::vector<std::string> m_errors;
  std::thread m_thread;
};

PreferenceStore::PreferenceStore() = default;

PreferenceStore::~PreferenceStore() {
  m_hold = 0;
  flush();
  m_writer.reset();
  // Nothing to log to a store going away: a last failure is lost with it, as on a crash.
}

void PreferenceStore::write_in_background() {
  if (!m_writer) m_writer = std::make_unique<Writer>();
}

void PreferenceStore::collect_writes() {
  if (!m_writer) return;
  for (const std::string& error : m_writer->take_errors()) {
    m_behind = true;  // the next change, even to the value it holds, tries again
    log(error);
  }
}

PreferenceStore::PreferenceStore(PreferenceStore&& other) noexcept
    : m_values(std::move(other.m_values)),
      m_path(std::move(other.m_path)),
      m_log(std::move(other.m_log)),
      m_on_write(std::move(other.m_on_write)),
      m_on_saved(std::move(other.m_on_saved)),
      m_fail_after(other.m_fail_after),
      m_lock(std::move(other.m_lock)),
      m_hold(other.m_hold),
      m_dirty(std::exchange(other.m_dirty, false)),
      m_behind(other.m_behind),
      m_memory_only(other.m_memory_only),
      m_writer(std::move(other.m_writer)) {}

PreferenceStore& PreferenceStore::operator=(PreferenceStore&& other) noexcept {
  if (this != &other) {
    m_hold = 0;
    flush();
    m_values = std::move(other.m_values);
    m_path = std::move(other.m_path);
    m_log = std::move(other.m_log);
    m_on_write = std::move(other.m_on_write);
    m_on_saved = std::move(other.m_on_saved);
    m_fail_after = other.m_fail_after;
    m_lock = std::move(other.m_lock);
    m_hold = other.m_hold;
    m_dirty = std::exchange(other.m_dirty, false);
    m_behind = other.m_behind;
    m_memory_only = other.m_memory_only;
    m_writer = std::move(other.m_writer);
  }
  return *this;
}

void PreferenceStore::open(std::string path) {
  flush();
  if (m_writer) m_writer->wait();
  collect_writes();
  m_lock.release();
  m_path = std::move(path);
  m_values.clear();
  m_dirty = false;
  m_behind = false;
  m_memory_only = false;
  switch (m_lock.acquire(m_path)) {
    case safe_file::Lock::State::InUse:
      m_memory_only = true;
      log("Preference file " + m_path +
          " is in use by another copy of the game; this copy keeps its changes in memory only");
      break;
    case safe_file::Lock::State::Failed:
      // Unguarded, this copy could undo another's saves without either knowing.
      m_memory_only = true;
      log("Cannot lock preference file " + m_path + " (" + m_path + ".lock: " +
          std::strerror(m_lock.error()) + "); this copy keeps its changes in memory only");
      break;
    case safe_file::Lock::State::Held:
    case safe_file::Lock::State::Unlocked:
      // Left by a save that was cut short; only the holder of the lock may clear it.
      safe_file::clear_temporary(m_path);
      break;
  }
  load();
}

void PreferenceStore::load() {
  safe_file::ReadResult read = safe_file::read(m_path, static_cast<std::size_t>(kMaxFileBytes));
  const std::string& text = read.text;
  switch (read.result) {
    case safe_file::Read::Absent:
      return;  // a first launch, every key at its default
    case safe_file::Read::Unreadable:
      // Not a first start: the medals may be in there. Touch nothing this run.
      m_memory_only = true;
      log("Cannot read preference file " + m_path + " (" + std::strerror(read.error) +
          "); keeping this run's changes in memory and leaving the file as it is");
      return;
    case safe_file::Read::NotAFile:
      // Perhaps a device or someone's folder: never ours to move or replace.
      m_memory_only = true;
      log("Preference file " + m_path +
          " is not a regular file (a folder, FIFO or device); using defaults, keeping this run's "
          "changes in memory and leaving it as it is");
      return;
    case safe_file::Read::TooLarge: {
      std::string moved;
      if (m_memory_only) {
        log("Preference file " + m_path + " is damaged (larger than 1 MiB); using defaults");
      } else if (safe_file::move_aside(m_path, moved)) {
        log("Preference file " + m_path +
            " is damaged (larger than 1 MiB); using defaults (moved it aside to " + moved + ")");
      } else {
        m_memory_only = true;
        log("Preference file " + m_path +
            " is damaged (larger than 1 MiB) and cannot be moved aside; using defaults in memory "
            "and leaving it as it is");
      }
      return;
    }
    case safe_file::Read::Read:
      break;
  }

  PreferenceText parsed = read_preference_text(text);
  m_values = std::move(parsed.values);
  if (!parsed.damaged) return;
  std::string what;
  if (!parsed.object) {
    what = "not a JSON object; using defaults";
  } else if (parsed.dropped.empty()) {
    what = "cut short or out of place; kept every well-formed key";
  } else {
    std::string names;
    for (std::size_t k = 0; k < parsed.dropped.size() && k < 10; ++k)
      names += (k ? ", " : "") + parsed.dropped[k];
    if (parsed.dropped.size() > 10)
      names += " and " + std::to_string(parsed.dropped.size() - 10) + " more";
    what = "dropped bad values of " + names + " and kept the other keys";
  }
  std::string kept_as;
  if (m_memory_only) {
    log("Preference file " + m_path + " is damaged; " + what);
  } else if (safe_file::keep_copy(m_path, text, kept_as)) {
    log("Preference file " + m_path + " is damaged; " + what + " (kept a copy as " + kept_as + ")");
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
  const auto it = m_values.find(key);
  const bool changed = it == m_values.end() || it->second != value;
  if (changed) m_values[std::string(key)] = value;
  if (m_on_write) m_on_write(key, value);
  if (!changed && !m_behind) return;  // the file already says so
  m_dirty = true;
  if (m_hold == 0) flush();
}

void PreferenceStore::flush() {
  collect_writes();
  if (!m_dirty) return;
  m_dirty = false;
  m_behind = false;
  if (m_path.empty() || m_memory_only) return;
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [key, value] : m_values) doc[key] = value;
  std::string text = doc.dump(1) + "\n";
  // One key a line reads best; a store that big is written without the indent.
  if (text.size() > static_cast<std::size_t>(kMaxFileBytes)) text = doc.dump() + "\n";
  if (m_writer && m_fail_after < 0 && !m_on_saved) {
    m_writer->post(m_path, std::move(text));
    return;
  }
  std::string error;
  const long fail_after = std::exchange(m_fail_after, -1);
  if (!safe_file::replace(m_path, text, static_cast<std::size_t>(kMaxFileBytes), error,
                          fail_after)) {
    m_behind = true;  // the next change, even to the value it holds, tries again
    log("Could not save preferences to " + m_path + ": " + error);
  } else if (m_on_saved) {
    m_on_saved();
  }
}

}  // namespace nb
