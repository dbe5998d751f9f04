/*
 * Fetches a URL with libcurl under size, time and redirect limits, runs queued jobs on threads,
 * and converts times. http_get blocks its caller while libcurl calls on_header, on_body and
 * on_progress, which share one Transfer on its stack. Workers guards its queue and running count
 * with m_mutex, but the thread list is used without the lock, so run and the destructor belong to
 * one thread.
 */
#include "platform/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <mutex>

namespace nb::net {

namespace {

// Lowers only `text`, so `prefix` must already be in lower case.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

struct Transfer {
  const HttpRequest* request;
  HttpResponse* response;
  bool too_big = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Tested before appending, so the body holds at most max_bytes; exactly that size still passes.
  if (t->response->body.size() + n > t->request->max_bytes) {
    t->too_big = true;
    return 0;  // aborts the transfer
  }
  t->response->body.append(data, n);
  return n;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  std::string_view line(data, n);
  // A redirect's headers are replaced by the next response's.
  if (line.rfind("HTTP/", 0) == 0) t->response->headers.clear();
  const auto colon = line.find(':');
  // Lines without a name still return n, since any other count makes libcurl fail the transfer.
  if (colon == std::string_view::npos) return n;
  std::string name(line.substr(0, colon));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
    value.remove_suffix(1);
  t->response->headers[name] = std::string(value);
  return n;
}

// A non-zero return makes libcurl abort, so a cancel raised on another thread ends a running
// transfer. Called only because http_get sets CURLOPT_NOPROGRESS to 0.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->request->cancel && t->request->cancel->load() ? 1 : 0;
}

}  // namespace

bool address_allowed(std::string_view url) {
  if (url.size() > 2048) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  if (starts_with_nocase(url, "https://")) return url.size() > 8 && url[8] != '/';
  if (!starts_with_nocase(url, "http://")) return false;
  std::string_view rest = url.substr(7);
  const auto end = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, end);
  // Without this, "localhost:80@other" would pass the test below although its host is "other".
  if (authority.find('@') != std::string_view::npos) return false;
  for (std::string_view host : {"127.0.0.1", "localhost", "[::1]"})
    if (authority == host || (authority.size() > host.size() && authority.rfind(host, 0) == 0 &&
                              authority[host.size()] == ':'))
      return true;
  return false;
}

HttpResponse http_get(const HttpRequest& request) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  HttpResponse response;
  if (!address_allowed(request.url)) {
    response.error = "address not allowed (https only, or http to the loopback address)";
    return response;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    response.error = "could not start a transfer";
    return response;
  }
  Transfer transfer{&request, &response};
  curl_slist* headers = nullptr;
  for (const std::string& h : request.headers) headers = curl_slist_append(headers, h.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects stay on https, whatever the first address was.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.max_redirects > 0 ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(request.max_redirects));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout_seconds * 1000));
  // Connecting gets at most 5 s of the whole time: a timeout of 10 gives 5000 ms here, a timeout
  // of 3 gives 3000.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::min(request.timeout_seconds, 5.0) * 1000));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  // An abort by on_body reaches rc as a mere write error, so the size case is tested first.
  if (transfer.too_big || rc == CURLE_FILESIZE_EXCEEDED) {
    response.error = "larger than " + std::to_string(request.max_bytes) + " bytes";
  } else if (rc != CURLE_OK) {
    response.error = curl_easy_strerror(rc);
  } else {
    // Says nothing of the status: a 404 read to its end is ok too, and callers must check
    // `status`.
    response.ok = true;
  }
  if (!response.ok) response.body.clear();
  return response;
}

// The flag goes up first, so that running transfers give up and drain takes no further job.
// Joining happens outside the lock, because each thread needs it once more to leave drain.
Workers::~Workers() {
  m_cancel.store(true);
  {
    std::lock_guard lock(m_mutex);
    m_waiting.clear();
  }
  for (auto& worker : m_workers)
    if (worker.thread.joinable()) worker.thread.join();
}

void Workers::run(std::function<void()> job) {
  // Joins only threads whose flag is up; they have left drain, so the join hardly waits.
  std::erase_if(m_workers, [](Worker& w) {
    if (!w.finished->load()) return false;
    w.thread.join();
    return true;
  });
  {
    std::lock_guard lock(m_mutex);
    m_waiting.push_back(std::move(job));
    // With a limit of 2 and two threads running, a third job stays in line. The count rises under
    // this lock, before the thread exists, so the limit holds.
    if (m_max_running > 0 && m_running >= m_max_running) return;  // a running thread takes it
    ++m_running;
  }
  // Shared, because the Worker holding it may move as the vector grows while the thread still has
  // to set it.
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, finished] {
    drain();
    finished->store(true);
  });
  m_workers.push_back({std::move(thread), std::move(finished)});
}

// Runs waiting jobs until none is left; the count of running threads drops under the same lock
// that finds the line empty, so that no job is left behind without a thread.
void Workers::drain() {
  while (true) {
    std::function<void()> job;
    {
      std::lock_guard lock(m_mutex);
      if (m_waiting.empty() || m_cancel.load()) {
        --m_running;
        return;
      }
      job = std::move(m_waiting.front());
      m_waiting.pop_front();
    }
    // Runs without the lock, so other threads can take jobs and run can queue more. An exception
    // leaving a job would end the process.
    job();
  }
}

// With the cap of 3600, "120" gives 120 and "7200" gives 3600. A date 90 s after `now_unix` gives
// 90, and one already past gives 0.
double retry_after_seconds(std::string_view value, double now_unix) {
  if (value.empty()) return -1;
  bool digits = true;
  for (char c : value) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  // Any number of digits is a valid delay; past the cap they all mean the cap.
  if (digits)
    return value.size() > 9 ? kMaxRetryAfter
                            : std::min(kMaxRetryAfter, std::stod(std::string(value)));
  const time_t at = curl_getdate(std::string(value).c_str(), nullptr);
  if (at < 0) return -1;
  return std::clamp(static_cast<double>(at) - now_unix, 0.0, kMaxRetryAfter);
}

std::string utc_text(double unix_seconds) {
  // Rounds down before 1970 as well: -0.5 becomes -1, one second before midnight, where a plain
  // cast would give 0.
  const auto t = static_cast<time_t>(std::floor(unix_seconds));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

}  // namespace nb::net
