// The desktop's remote configuration client: one JSON document (an object of string values)
// fetched over HTTPS on a worker thread per fetch, its result delivered to the frame loop through
// the mailbox. It sends the last ETag, honours a 429 or 503 with Retry-After (at most an hour) as
// "throttled until", and keeps the activated values on disk (safe_file.h) for the next run.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/http.h"
#include "platform/online.h"
#include "platform/remote_config.h"

namespace nb::net {

class HttpRemoteConfig : public RemoteConfig {
 public:
  struct Options {
    std::string url{};
    // Where the activated values are kept between runs; empty keeps them in memory only.
    std::string cache_file{};
    double timeout_seconds = 10;
    std::size_t max_bytes = 256 * 1024;
  };
  using Log = std::function<void(std::string_view)>;
  // Seconds since the Unix epoch; injected so tests can move time.
  using Clock = std::function<double()>;

  HttpRemoteConfig(Mailbox& mailbox, Options options, Log log, Clock clock = {});
  // Gives up on fetches still running and waits for their threads (the Workers member).

  void fetch(double cache_expiration_seconds, std::function<void(TaskState)> done) override;
  void activate(std::function<void(bool)> done) override;
  std::string get_string(std::string_view key) const override;
  std::vector<std::string> keys() const override;
  ConfigInfo info() const override { return m_state->info; }
  double default_cache_expiration() const override { return m_state->default_expiration; }

  static constexpr double kDefaultCacheExpiration = 12 * 60 * 60;
  // The copy on disk is read and written within this size (safe_file.h).
  static constexpr std::size_t kMaxCacheBytes = 1 << 20;

 private:
  using Values = std::map<std::string, std::string, std::less<>>;
  // Frame-loop side; deliveries reach it through a weak pointer, so none outlives the client.
  struct State {
    Values fetched, active;
    bool have_fetched = false;
    std::string etag;
    ConfigInfo info;
    double fetched_at = -1;  // Unix seconds
    double throttled_until = -1;
    double default_expiration = kDefaultCacheExpiration;
    bool store = true;  // Cache-Control: no-store keeps the values off the disk
  };
  void load_cache();
  void save_cache() const;
  void apply(const struct FetchResult& result, const std::function<void(TaskState)>& done);

  Mailbox& m_mailbox;
  Options m_options;
  Log m_log;
  Clock m_clock;
  std::shared_ptr<State> m_state;
  // Last: its destructor waits for the threads, which use the members above.
  Workers m_workers;
};

}  // namespace nb::net
