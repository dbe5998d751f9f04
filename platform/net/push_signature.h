// Push messages carry their sender's Ed25519 signature, so that only the maker's messages reach
// a child's screen whoever else can publish on the broker: a message is the signature in base64,
// a line break, then the payload the signature covers.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace nb::net {

// True, with the payload, when the message is signed by the key (32 raw bytes, base64).
bool open_signed_message(std::string_view message, std::string_view public_key_base64,
                         std::string& payload, std::string& error);

// Whether a base64 text holds an Ed25519 public key.
bool valid_public_key(std::string_view public_key_base64);

// A signed payload also says when it was sent ("sent", Unix seconds) and carries an id of the
// sender's ("id"), so that nobody who has seen a message can show it again: one older than a day,
// from further ahead than a few minutes of clock difference, or already seen is refused. The ids
// seen are kept in a bounded record on disk (safe_file.h), so a restart does not forget them.
class FreshMessages {
 public:
  using Clock = std::function<double()>;  // Unix seconds
  // `record_file` empty keeps the record in memory only.
  explicit FreshMessages(std::string record_file, Clock clock = {},
                         std::size_t record_size = kRecordSize);
  // True when the payload is fresh and new, and is now recorded; otherwise false with why.
  bool admit(std::string_view payload, std::string& why);

  static constexpr double kMaxAge = 24 * 60 * 60;
  static constexpr double kMaxAhead = 5 * 60;
  static constexpr std::size_t kRecordSize = 1000;

 private:
  void load();
  void save();

  std::string m_file;
  Clock m_clock;
  std::size_t m_record_size;
  std::mutex m_mutex;
  std::deque<std::pair<double, std::string>> m_seen;  // sent, id; oldest first
};

}  // namespace nb::net
