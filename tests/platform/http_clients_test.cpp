// The desktop's network clients against a real HTTP server on the loopback address: the remote
// configuration (values, ETag, throttling, failures, the copy kept on disk) and picture downloads
// (size and pixel limits, redirects, non-pictures).
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/net/http.h"
#include "platform/net/http_remote_config.h"
#include "platform/sdl/image_fetch.h"

namespace nb::test {
namespace {

using namespace std::chrono_literals;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LoopbackServer {
 public:
  LoopbackServer() {
    const std::string icon = read_file(std::string(NUMBLOOM_ASSETS) + "/images/tile_1.png");
    m_server.Get("/config", [this](const httplib::Request& req, httplib::Response& res) {
      ++config_requests;
      if (req.get_header_value("If-None-Match") == "\"v1\"") {
        res.status = 304;
        return;
      }
      res.set_header("ETag", "\"v1\"");
      res.set_content(R"({"and_otherapps_1": "{}", "ourapps_ads_1": "x", "count": 5})",
                      "application/json");
    });
    m_server.Get("/throttle", [](const httplib::Request&, httplib::Response& res) {
      res.status = 429;
      res.set_header("Retry-After", "120");
    });
    m_server.Get("/error",
                 [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    m_server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(2500ms);
      res.set_content("{}", "application/json");
    });
    m_server.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(100, "application/json",
                               [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                 sink.write("{\"a\": \"1\"", 9);
                                 return false;  // the connection drops mid-body
                               });
    });
    m_server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"a\": \"" + std::string(300 * 1024, 'x') + "\"}", "application/json");
    });
    m_server.Get("/notjson", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello", "text/plain");
    });
    m_server.Get("/icon.png", [icon](const httplib::Request&, httplib::Response& res) {
      res.set_content(icon, "image/png");
    });
    m_server.Get("/text.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("not a picture at all", "image/png");
    });
    m_server.Get("/moved", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(url("/icon.png"));
    });
    port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~LoopbackServer() {
    m_server.stop();
    m_thread.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

  int port = 0;
  std::atomic<int> config_requests{0};

 private:
  httplib::Server m_server;
  std::thread m_thread;
};

// Runs the mailbox, as the frame loop does, until `done` holds.
bool pump(Mailbox& mailbox, const std::function<bool()>& done, double seconds = 8) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    mailbox.deliver();
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

struct Fetched {
  bool done = false;
  TaskState task = TaskState::Canceled;
};

Fetched fetch_once(Mailbox& mailbox, RemoteConfig& config) {
  Fetched f;
  config.fetch(0, [&f](TaskState t) {
    f.task = t;
    f.done = true;
  });
  EXPECT_TRUE(pump(mailbox, [&] { return f.done; }));
  return f;
}

TEST(HttpRemoteConfig, FetchesActivatesKeepsTheCopyOnDiskAndAsksWithItsETag) {
  LoopbackServer server;
  Mailbox mailbox;
  const std::string cache = ::testing::TempDir() + "numbloom_remote_config.json";
  std::remove(cache.c_str());
  std::vector<std::string> log;
  {
    net::HttpRemoteConfig config(mailbox, {.url = server.url("/config"), .cache_file = cache},
                                 [&log](std::string_view l) { log.emplace_back(l); });
    EXPECT_EQ(config.info().last_fetch_status, LastFetchStatus::Pending);
    bool in_call = true;
    bool answered_in_call = false;
    config.fetch(0, [&](TaskState) { answered_in_call = in_call; });
    in_call = false;
    EXPECT_TRUE(
        pump(mailbox, [&] { return config.info().last_fetch_status != LastFetchStatus::Pending; }));
    EXPECT_FALSE(answered_in_call);
    EXPECT_EQ(config.info().last_fetch_status, LastFetchStatus::Success);
    // Fetched values wait for activation.
    EXPECT_EQ(config.get_string("ourapps_ads_1"), "");
    bool changed = false, activated = false;
    config.activate([&](bool c) { changed = c, activated = true; });
    pump(mailbox, [&] { return activated; });
    EXPECT_TRUE(changed);
    EXPECT_EQ(config.get_string("ourapps_ads_1"), "x");
    EXPECT_EQ(config.get_string("and_otherapps_1"), "{}");
    EXPECT_EQ(config.get_string("count"), "");  // not a string: left out
    EXPECT_EQ(config.get_string("absent"), "");
    // Unchanged on the server: 304, the values stay.
    EXPECT_EQ(fetch_once(mailbox, config).task, TaskState::Completed);
    EXPECT_EQ(config.info().last_fetch_status, LastFetchStatus::Success);
    EXPECT_EQ(server.config_requests.load(), 2);
  }
  EXPECT_TRUE(log.empty());
  // The next run has the activated values before any fetch, and sends the ETag it had.
  net::HttpRemoteConfig again(mailbox, {.url = server.url("/config"), .cache_file = cache}, {});
  EXPECT_EQ(again.get_string("ourapps_ads_1"), "x");
  fetch_once(mailbox, again);
  bool changed = true, activated = false;
  again.activate([&](bool c) { changed = c, activated = true; });
  pump(mailbox, [&] { return activated; });
  EXPECT_FALSE(changed);
  EXPECT_EQ(again.get_string("ourapps_ads_1"), "x");
  std::remove(cache.c_str());
}

TEST(HttpRemoteConfig, FailuresAndThrottlingLeaveTheActiveValuesWithOneLogLine) {
  LoopbackServer server;
  struct Case {
    const char* path;
    FetchFailureReason reason;
  };
  for (Case c :
       {Case{"/throttle", FetchFailureReason::Throttled}, Case{"/error", FetchFailureReason::Error},
        Case{"/slow", FetchFailureReason::Error}, Case{"/truncated", FetchFailureReason::Error},
        Case{"/big", FetchFailureReason::Error}, Case{"/notjson", FetchFailureReason::Error}}) {
    Mailbox mailbox;
    std::vector<std::string> log;
    double now = 1'000'000;
    net::HttpRemoteConfig config(
        mailbox, {.url = server.url(c.path), .timeout_seconds = 1},
        [&log](std::string_view l) { log.emplace_back(l); }, [&now] { return now; });
    EXPECT_EQ(fetch_once(mailbox, config).task, TaskState::Faulted) << c.path;
    const ConfigInfo info = config.info();
    EXPECT_EQ(info.last_fetch_status, LastFetchStatus::Failure) << c.path;
    EXPECT_EQ(info.last_fetch_failure_reason, c.reason) << c.path;
    EXPECT_EQ(log.size(), 1u) << c.path;
    EXPECT_TRUE(config.keys().empty()) << c.path;
    if (c.reason == FetchFailureReason::Throttled) {
      EXPECT_EQ(info.throttled_end_time, "1970-01-12T13:48:40Z");
      // While throttled, a fetch does not reach the server.
      EXPECT_EQ(fetch_once(mailbox, config).task, TaskState::Faulted);
      EXPECT_EQ(log.size(), 1u);
    }
  }
}

TEST(HttpRemoteConfig, SeveralFetchesInFlightEachComplete) {
  LoopbackServer server;
  Mailbox mailbox;
  net::HttpRemoteConfig config(mailbox, {.url = server.url("/config")}, {});
  int done = 0;
  for (int i = 0; i < 3; ++i) config.fetch(0, [&done](TaskState) { ++done; });
  EXPECT_TRUE(pump(mailbox, [&] { return done == 3; }));
}

TEST(HttpAddresses, HttpsAnywhereHttpOnlyOnLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  };
  for (Case c : {Case{"https://example.org/a.png", true}, Case{"http://127.0.0.1:80/x", true},
                 Case{"http://localhost/x", true}, Case{"http://[::1]:9/x", true},
                 Case{"http://example.org/x", false}, Case{"http://127.0.0.1.evil.org/x", false},
                 Case{"http://127.0.0.1@evil.org/x", false}, Case{"file:///etc/passwd", false},
                 Case{"https:///x", false}, Case{"ftp://127.0.0.1/x", false},
                 Case{"https://a.org/x y", false}})
    EXPECT_EQ(net::address_allowed(c.url), c.allowed) << c.url;
}

struct Download {
  bool done = false;
  std::string sprite, error;
};

Download download(Mailbox& mailbox, sdl::SdlImageDownloads& images, const std::string& url) {
  Download d;
  images.download(url, [&d](const std::string& s, const std::string& e) {
    d.sprite = s, d.error = e, d.done = true;
  });
  EXPECT_TRUE(pump(mailbox, [&] { return d.done; }));
  return d;
}

TEST(ImageDownloads, APictureBecomesASpriteAndEverythingElseAOneLineError) {
  LoopbackServer server;
  Mailbox mailbox;
  ImageStore store;
  sdl::SdlImageDownloads images(mailbox, {}, store);
  const Download ok = download(mailbox, images, server.url("/icon.png"));
  ASSERT_FALSE(ok.sprite.empty()) << ok.error;
  const auto picture = store.find(ok.sprite);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 200);
  EXPECT_EQ(picture->height, 200);
  // The same picture again (every visit of the home screen downloads its icons) keeps its name.
  EXPECT_EQ(download(mailbox, images, server.url("/icon.png")).sprite, ok.sprite);

  struct Case {
    std::string url;
    sdl::SdlImageDownloads::Options options;
    const char* reason;
  };
  for (const Case& c : {
           Case{server.url("/text.png"), {}, "not a picture"},
           Case{server.url("/icon.png"), {.max_bytes = 1000}, "larger than 1000 bytes"},
           Case{server.url("/icon.png"), {.max_pixels = 100 * 100}, "larger than 10000 pixels"},
           Case{server.url("/moved"), {}, "http"},  // a redirect back to plain http
           Case{server.url("/missing.png"), {}, "404"},
           Case{"http://example.org/icon.png", {}, "not allowed"},
       }) {
    sdl::SdlImageDownloads limited(mailbox, c.options, store);
    const Download d = download(mailbox, limited, c.url);
    EXPECT_TRUE(d.sprite.empty()) << c.url;
    EXPECT_NE(d.error.find(c.reason), std::string::npos) << c.url << ": " << d.error;
    EXPECT_EQ(d.error.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace nb::test
