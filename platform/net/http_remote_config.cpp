/*
 * Keeps string settings that a server delivers as a JSON object, with a copy on disk for the next
 * start. A fetch runs on a worker thread and its result returns through the mailbox to apply,
 * which puts new values in State::fetched. Readers see only State::active, so fetched values stay
 * unseen until activate copies them over and, if the server permits storing, saves them. The etag
 * travels with the values, letting the server answer that nothing changed.
 */
#include "platform/net/http_remote_config.h"

#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/net/http.h"
#include "platform/safe_file.h"

namespace nb::net {

// All that a worker thread learns, handed over in one piece so that the thread need not touch
// State. It starts as Failed, so an early return only has to set `error`; -1 marks a time the
// server did not give.
struct FetchResult {
  enum class Kind { Values, NotModified, Throttled, Failed } kind = Kind::Failed;
  std::map<std::string, std::string, std::less<>> values;
  std::string etag;
  double retry_after = -1;
  double max_age = -1;
  bool no_store = false;
  std::string error;
};

namespace {

double wall_clock() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void read_cache_control(const std::string& value, FetchResult& result) {
  std::stringstream in(value);
  std::string part;
  while (std::getline(in, part, ',')) {
    while (!part.empty() && part.front() == ' ') part.erase(0, 1);
    if (part == "no-store") result.no_store = true;
    if (part.rfind("max-age=", 0) == 0) {
      const std::string n = part.substr(8);
      // At most nine digits, so std::stod cannot throw; anything else leaves max_age as it was.
      if (!n.empty() && n.size() < 10 && n.find_first_not_of("0123456789") == std::string::npos)
        result.max_age = std::stod(n);
    }
  }
}

FetchResult run_fetch(const HttpRemoteConfig::Options& options, const std::string& etag,
                      const std::atomic<bool>* cancel, double now) {
  HttpRequest request;
  request.url = options.url;
  request.max_bytes = options.max_bytes;
  request.timeout_seconds = options.timeout_seconds;
  request.cancel = cancel;
  request.headers.push_back("Accept: application/json");
  if (!etag.empty()) request.headers.push_back("If-None-Match: " + etag);
  const HttpResponse response = http_get(request);
  FetchResult result;
  if (!response.ok) {
    result.error = response.error;
    return result;
  }
  // Read before the status is looked at, because a 304 may also bring new caching rules.
  if (auto it = response.headers.find("cache-control"); it != response.headers.end())
    read_cache_control(it->second, result);
  if (response.status == 304) {
    result.kind = FetchResult::Kind::NotModified;
    return result;
  }
  // Without a readable Retry-After there is no time to wait for, and the answer falls through to
  // the plain failure below.
  if (response.status == 429 || response.status == 503) {
    if (auto it = response.headers.find("retry-after"); it != response.headers.end())
      result.retry_after = retry_after_seconds(it->second, now);
    if (result.retry_after >= 0) {
      result.kind = FetchResult::Kind::Throttled;
      return result;
    }
  }
  if (response.status != 200) {
    result.error = "the server answered " + std::to_string(response.status);
    return result;
  }
  if (!parse_config_document(response.body, result.values)) {
    result.error = "the configuration is not a JSON object";
    return result;
  }
  // An overlong etag is dropped, not cut: a shortened one would not match, while an empty one just
  // makes the next request unconditional.
  if (auto it = response.headers.find("etag"); it != response.headers.end())
    result.etag = it->second.size() <= 256 ? it->second : "";
  result.kind = FetchResult::Kind::Values;
  return result;
}

}  // namespace

HttpRemoteConfig::HttpRemoteConfig(Mailbox& mailbox, Options options, Log log, Clock clock)
    : m_mailbox(mailbox),
      m_options(std::move(options)),
      m_log(log ? std::move(log) : [](std::string_view) {}),
      m_clock(clock ? std::move(clock) : wall_clock),
      m_state(std::make_shared<State>()) {
  // Fills the active values but leaves have_fetched unset, so the first fetch asks the server
  // whatever expiration it is given.
  load_cache();
}

void HttpRemoteConfig::fetch(double cache_expiration_seconds, std::function<void(TaskState)> done) {
  State& s = *m_state;
  const double now = m_clock();
  // Expires with m_state, so an answer delivered after this object is gone is dropped, and `done`
  // is then not called.
  std::weak_ptr<State> weak = m_state;
  // With an expiration of 3600 and values fetched at 1000, a call at 2000 completes without a
  // request and one at 4600 asks again. Zero or less skips this shortcut, but not the throttling
  // below.
  if (cache_expiration_seconds > 0 && s.have_fetched &&
      now - s.fetched_at < cache_expiration_seconds) {
    m_mailbox.post([done = std::move(done)] { done(TaskState::Completed); });
    return;
  }
  if (now < s.throttled_until) {
    s.info.last_fetch_status = LastFetchStatus::Failure;
    s.info.last_fetch_failure_reason = FetchFailureReason::Throttled;
    m_mailbox.post([done = std::move(done)] { done(TaskState::Faulted); });
    return;
  }
  s.info.last_fetch_status = LastFetchStatus::Pending;
  // Options and etag are copied into the job, since the thread must not read State while apply may
  // be changing it.
  m_workers.run(
      [this, weak, done = std::move(done), options = m_options, etag = s.etag, now]() mutable {
        FetchResult result = run_fetch(options, etag, m_workers.cancel(), now);
        m_mailbox.post([this, weak, done = std::move(done), result = std::move(result)] {
          if (weak.expired()) return;
          apply(result, done);
        });
      });
}

void HttpRemoteConfig::apply(const FetchResult& result,
                             const std::function<void(TaskState)>& done) {
  State& s = *m_state;
  const double now = m_clock();
  switch (result.kind) {
    case FetchResult::Kind::Values:
      // Replaces the whole set, so a key the server no longer sends disappears at the next
      // activate.
      s.fetched = result.values;
      s.etag = result.etag;
      [[fallthrough]];
    case FetchResult::Kind::NotModified:
      // A 304 to the first fetch confirms the values loaded from disk, which are in `active`.
      // Without this copy `fetched` would be empty, and activate would take that for a change and
      // wipe them.
      if (result.kind == FetchResult::Kind::NotModified && !s.have_fetched) s.fetched = s.active;
      s.have_fetched = true;
      s.fetched_at = now;
      s.store = !result.no_store;
      if (result.max_age >= 0) s.default_expiration = result.max_age;
      s.info = {LastFetchStatus::Success, FetchFailureReason::None, utc_text(now), {}};
      done(TaskState::Completed);
      return;
    case FetchResult::Kind::Throttled:
      // A wait of 120 received at 1000 makes fetch refuse requests until 1120. The values already
      // held stay in use.
      s.throttled_until = now + result.retry_after;
      s.info.last_fetch_status = LastFetchStatus::Failure;
      s.info.last_fetch_failure_reason = FetchFailureReason::Throttled;
      s.info.throttled_end_time = utc_text(s.throttled_until);
      m_log("Remote configuration: throttled by the server until " + s.info.throttled_end_time);
      done(TaskState::Faulted);
      return;
    case FetchResult::Kind::Failed:
      s.info.last_fetch_status = LastFetchStatus::Failure;
      s.info.last_fetch_failure_reason = FetchFailureReason::Error;
      m_log("Remote configuration: fetch failed: " + result.error);
      done(TaskState::Faulted);
      return;
  }
}

void HttpRemoteConfig::activate(std::function<void(bool)> done) {
  State& s = *m_state;
  const bool changed = s.have_fetched && s.fetched != s.active;
  if (changed) {
    // Must come before saving: the file pairs `active` with the etag, which belongs to `fetched`.
    s.active = s.fetched;
    if (s.store) save_cache();
  }
  m_mailbox.post([done = std::move(done), changed] { done(changed); });
}

// An unknown key gives an empty string, the same as a key whose value is empty.
std::string HttpRemoteConfig::get_string(std::string_view key) const {
  const auto it = m_state->active.find(key);
  return it == m_state->active.end() ? std::string() : it->second;
}

std::vector<std::string> HttpRemoteConfig::keys() const {
  std::vector<std::string> out;
  for (const auto& [key, value] : m_state->active) out.push_back(key);
  return out;
}

void HttpRemoteConfig::load_cache() {
  const std::string& file = m_options.cache_file;
  if (file.empty()) return;
  safe_file::ReadResult read = safe_file::read(file, kMaxCacheBytes);
  std::string moved;
  switch (read.result) {
    case safe_file::Read::Absent:
      return;
    case safe_file::Read::Unreadable:
      m_log("Remote configuration: cannot read the saved values in " + file + " (" +
            std::strerror(read.error) + "); starting without them");
      return;
    case safe_file::Read::NotAFile:
    case safe_file::Read::TooLarge:
      // Only a copy of what the server sends: ours to move out of the way.
      if (safe_file::move_aside(file, moved)) {
        m_log("Remote configuration: " + file +
              " is not a small regular file; starting without the saved values (moved it aside "
              "to " +
              moved + ")");
      } else {
        m_log("Remote configuration: " + file +
              " is not a small regular file and cannot be moved aside; the values are kept in "
              "memory only");
        // With no path, save_cache returns at once and leaves alone whatever stands there.
        m_options.cache_file.clear();
      }
      return;
    case safe_file::Read::Read:
      break;
  }
  // Told not to throw, the parser returns a discarded value for broken text.
  const auto doc = nlohmann::json::parse(read.text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("values") ||
      !doc["values"].is_object()) {
    m_log("Remote configuration: the saved values in " + file +
          " are damaged; starting without them");
    return;
  }
  for (const auto& [key, value] : doc["values"].items())
    if (value.is_string()) m_state->active[key] = value.get<std::string>();
  // Reached only once the values are accepted; an etag without them could bring a 304 for values
  // not held.
  if (doc.contains("etag") && doc["etag"].is_string())
    m_state->etag = doc["etag"].get<std::string>();
}

void HttpRemoteConfig::save_cache() const {
  if (m_options.cache_file.empty()) return;
  nlohmann::json doc;
  doc["etag"] = m_state->etag;
  doc["values"] = m_state->active;
  std::string error;
  // Text that is not valid UTF-8 gets replacement characters; by default dump would throw.
  const std::string text = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // The size limit is the one load_cache reads with, so a saved file is not refused as too large
  // at the next start.
  if (!safe_file::replace(m_options.cache_file, text, kMaxCacheBytes, error))
    m_log("Remote configuration: cannot save the values to " + m_options.cache_file + ": " + error);
}

}  // namespace nb::net
