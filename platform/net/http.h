// Plain HTTP GETs for the online services, run on the caller's thread (a worker of the platform,
// never the frame loop), with the limits every download gets.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace nb::net {

struct HttpRequest {
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::size_t max_bytes = 1 << 20;
  double timeout_seconds = 10;
  int max_redirects = 0;
  // Set from another thread to give up at once.
  const std::atomic<bool>* cancel = nullptr;
};

struct HttpResponse {
  // Transport-level success (a status line arrived and the whole body was read within limits).
  bool ok = false;
  long status = 0;
  std::string body;
  // Header names in lower case; the last value of a repeated header wins.
  std::map<std::string, std::string> headers;
  // One line for the debug log when !ok.
  std::string error;
};

// https to any host; http only to the loopback address, where the tests' servers listen.
bool address_allowed(std::string_view url);

HttpResponse http_get(const HttpRequest& request);

// Jobs on threads of their own, at most `max_running` at once (0: no limit); the others wait in
// line. Ended threads are collected as new ones start. The destructor raises `cancel` (which
// transfers watch), drops the jobs still waiting and waits for every thread.
class Workers {
 public:
  explicit Workers(std::size_t max_running = 0) : m_max_running(max_running) {}
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers();
  void run(std::function<void()> job);
  const std::atomic<bool>* cancel() const { return &m_cancel; }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void drain();

  const std::size_t m_max_running;
  std::atomic<bool> m_cancel{false};
  std::mutex m_mutex;
  std::deque<std::function<void()>> m_waiting;
  std::size_t m_running = 0;
  std::vector<Worker> m_workers;
};

// Seconds to wait from a Retry-After value (delta seconds or an HTTP date), relative to
// `now_unix`, at most kMaxRetryAfter; negative when it cannot be read.
double retry_after_seconds(std::string_view value, double now_unix);
// A server cannot silence the game for longer than this.
inline constexpr double kMaxRetryAfter = 60 * 60;

// UTC text of a Unix time: "2026-12-23T19:55:00Z".
std::string utc_text(double unix_seconds);

}  // namespace nb::net
