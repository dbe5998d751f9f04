// The desktop's network clients against a real HTTP server on the loopback address: the remote
// configuration (values, ETag, throttling, failures, the copy kept on disk) and picture downloads
// (size and pixel limits, redirects, non-pictures).
#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/net/http.h"
#include "platform/net/http_remote_config.h"
#include "platform/sdl/image_fetch.h"
#include "tests/platform/hostile_files.h"

namespace nb::test {
namespace {

using namespace std::chrono_literals;

// Runs the network clients against an HTTP server started inside the test process and checks what
// they report back. LoopbackServer maps paths to canned answers, good and bad, and a test builds
// one first, then a mailbox, then the client that uses both. Results come back through callbacks,
// so fetch_once and download start a request and call pump, which delivers the mailbox until the
// callback has set its flag. Counters on the server let tests see how many requests arrived and
// how many overlapped. The picture tests feed it with png, which makes files whose header and data
// need not agree, and read_file yields an empty string for a file it cannot open.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A PNG whose header claims `width` x `height` grey pixels of `depth` bits, with `rows` rows of
// zeros in its picture data (deflated as they come, so that even a huge picture costs little).
std::string png(std::uint32_t width, std::uint32_t height, int depth, std::uint32_t rows) {
  // Lays out one PNG chunk: a four-byte big-endian length, the type, the data and a CRC. The
  // length counts the data alone, while the CRC covers type and data together, which is why the
  // two are joined in body first.
  const auto chunk = [](std::string type, const std::string& data) {
    std::string out;
    for (int shift : {24, 16, 8, 0}) out += static_cast<char>(data.size() >> shift & 0xff);
    const std::string body = type + data;
    out += body;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
    for (int shift : {24, 16, 8, 0}) out += static_cast<char>(crc >> shift & 0xff);
    return out;
  };
  std::string header;
  for (std::uint32_t v : {width, height})
    for (int shift : {24, 16, 8, 0}) header += static_cast<char>(v >> shift & 0xff);
  // Bit depth, then zeros for colour type (grey), compression, filter and interlace. With the two
  // four-byte sizes this makes the 13 bytes an IHDR must have.
  header += {static_cast<char>(depth), 0, 0, 0, 0};
  z_stream z{};
  deflateInit(&z, 9);
  // A row is one filter byte plus its pixels rounded up to whole bytes: 45000 pixels of 1 bit give
  // 1 + 5625 = 5626. The cast widens the product before it can overflow 32 bits. With no rows the
  // string stays empty, so a header claiming a huge width allocates nothing here.
  const std::string row(rows ? 1 + (static_cast<std::size_t>(width) * depth + 7) / 8 : 0, '\0');
  std::string data;
  char out[1 << 16];
  // Goes round once more than there are rows: the last round has no input and passes Z_FINISH,
  // which makes zlib write out what it still holds and end the stream. With rows = 0 that is the
  // sole round, and the result is a valid empty stream.
  for (std::uint32_t r = 0; r <= rows; ++r) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = r < rows ? static_cast<uInt>(row.size()) : 0;
    const int flush = r < rows ? Z_NO_FLUSH : Z_FINISH;
    // A completely filled output buffer means deflate may have more to give, so it is called again
    // until some room is left over.
    do {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      deflate(&z, flush);
      data.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", data) + chunk("IEND", "");
}

// Handlers run on the server's own threads, so the counters they share with the test are atomic.
// The constructor returns once the server is running, so a test can send requests straight away;
// the destructor stops it and joins the thread.
class LoopbackServer {
 public:
  LoopbackServer() {
    // The handlers that serve the icon capture it by value, because this local is gone by the time
    // a request arrives.
    const std::string icon = read_file(std::string(NUMBLOOM_ASSETS) + "/images/tile_1.png");
    m_server.Get("/config", [this](const httplib::Request& req, httplib::Response& res) {
      // Counts before the ETag is looked at, so a request answered with 304 is included.
      ++config_requests;
      if (req.get_header_value("If-None-Match") == "\"v1\"") {
        res.status = 304;
        return;
      }
      res.set_header("ETag", "\"v1\"");
      // The number in "count" is there to show how a value that is not a string is treated.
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
      // Longer than the 1 second timeout the failure test sets, so the client gives up before the
      // answer comes.
      std::this_thread::sleep_for(2500ms);
      res.set_content("{}", "application/json");
    });
    m_server.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
      // Promises 100 bytes but delivers 9, so the client can tell the body is incomplete by its
      // length as well as by the missing closing brace.
      res.set_content_provider(100, "application/json",
                               [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                 sink.write("{\"a\": \"1\"", 9);
                                 return false;  // the connection drops mid-body
                               });
    });
    m_server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      // Well-formed JSON with a string value, so its size of just over 300 KB is what sets it
      // apart from an acceptable answer.
      res.set_content("{\"a\": \"" + std::string(300 * 1024, 'x') + "\"}", "application/json");
    });
    m_server.Get("/notjson", [](const httplib::Request&, httplib::Response& res) {
      // A successful status with a body that does not parse, so the failure has to come from
      // reading the content.
      res.set_content("hello", "text/plain");
    });
    m_server.Get("/icon.png", [icon](const httplib::Request&, httplib::Response& res) {
      res.set_content(icon, "image/png");
    });
    m_server.Get("/text.png", [](const httplib::Request&, httplib::Response& res) {
      // Labelled image/png although the bytes are text, so a client going by the content type
      // would be misled.
      res.set_content("not a picture at all", "image/png");
    });
    // Pictures whose header claims far more than they carry: 10^12 pixels in 65 bytes, and
    // 45000 x 45000 pixels of one bit, whole, in about 250 KB.
    const std::string header_bomb = png(1'000'000, 1'000'000, 8, 0);
    const std::string bit_bomb = png(45000, 45000, 1, 45000);
    m_server.Get("/header_bomb.png",
                 [header_bomb](const httplib::Request&, httplib::Response& res) {
                   res.set_content(header_bomb, "image/png");
                 });
    m_server.Get("/bit_bomb.png", [bit_bomb](const httplib::Request&, httplib::Response& res) {
      res.set_content(bit_bomb, "image/png");
    });
    m_server.Get("/queued.png", [this, icon](const httplib::Request&, httplib::Response& res) {
      const int now = ++serving;
      int seen = most_served.load();
      // Raises the maximum without a lock. When the exchange fails, seen is reloaded with the
      // current value and the comparison is made again, so a larger maximum set by another thread
      // is never overwritten by a smaller one.
      while (now > seen && !most_served.compare_exchange_weak(seen, now)) {
      }
      // Holds the request open long enough for others to overlap with it; an instant answer could
      // leave the peak at 1 even for a client that runs several at once.
      std::this_thread::sleep_for(150ms);
      --serving;
      res.set_content(icon, "image/png");
    });
    m_server.Get("/far_throttle", [](const httplib::Request&, httplib::Response& res) {
      res.status = 503;
      // A Retry-After in its date form, thousands of years ahead.
      res.set_header("Retry-After", "Fri, 31 Dec 9999 23:59:59 GMT");
    });
    m_server.Get("/long_throttle", [](const httplib::Request&, httplib::Response& res) {
      res.status = 429;
      // About 10^20, more than a 64-bit integer can hold, so converting it must cope with overflow
      // as well as with a long wait.
      res.set_header("Retry-After", "99999999999999999999");
    });
    m_server.Get("/moved", [this](const httplib::Request&, httplib::Response& res) {
      // The address is built when the request arrives, not when the handler is registered, since
      // the port is unknown until the bind below.
      res.set_redirect(url("/icon.png"));
    });
    // The system picks a free port, so test runs side by side do not collide. Listening blocks,
    // hence the separate thread.
    port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~LoopbackServer() {
    // Stopping makes the listening call return; without it the join would wait forever, and
    // destroying a thread that was not joined would end the program.
    m_server.stop();
    m_thread.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

  int port = 0;
  std::atomic<int> config_requests{0};
  std::atomic<int> serving{0}, most_served{0};

 private:
  httplib::Server m_server;
  std::thread m_thread;
};

// Runs the mailbox, as the frame loop does, until `done` holds.
bool pump(Mailbox& mailbox, const std::function<bool()>& done, double seconds = 8) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tested before the deadline, so a result delivered in the last round still
  // counts, and one that already holds returns true without delivering anything. A timeout returns
  // false, leaving the caller to report it.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    mailbox.deliver();
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

struct Fetched {
  bool done = false;
  // Starts as Canceled, which no test here expects, so a fetch that never answered cannot pass for
  // Completed or Faulted.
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
  // Locals are destroyed in reverse order, so the client goes first, then the mailbox and the
  // server it depends on. Keep this order in the other tests too.
  LoopbackServer server;
  Mailbox mailbox;
  const std::string cache = ::testing::TempDir() + "numbloom_remote_config.json";
  // A copy left by an earlier run would supply values and an ETag, and the first fetch would no
  // longer start from nothing.
  std::remove(cache.c_str());
  std::vector<std::string> log;
  {
    net::HttpRemoteConfig config(mailbox, {.url = server.url("/config"), .cache_file = cache},
                                 [&log](std::string_view l) { log.emplace_back(l); });
    EXPECT_EQ(config.info().last_fetch_status, LastFetchStatus::Pending);
    bool in_call = true;
    bool answered_in_call = false;
    // The callback copies in_call, which is true only while fetch is still on the stack. An answer
    // given from inside the call would therefore set answered_in_call, and callers could be
    // re-entered before fetch returned.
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
    // The second fetch also went to the server, rather than being answered from what the client
    // already had.
    EXPECT_EQ(server.config_requests.load(), 2);
  }
  EXPECT_TRUE(log.empty());
  // The next run has the activated values before any fetch, and sends the ETag it had.
  net::HttpRemoteConfig again(mailbox, {.url = server.url("/config"), .cache_file = cache}, {});
  EXPECT_EQ(again.get_string("ourapps_ads_1"), "x");
  fetch_once(mailbox, again);
  // Starts as true, so the check below fails unless the callback really reports that nothing
  // changed.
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
    // Mailbox, log and clock are new for each case, so log lines and throttling from one path
    // cannot affect the next. They are declared before the client because its callbacks refer to
    // them.
    Mailbox mailbox;
    std::vector<std::string> log;
    // The client reads this variable as its clock, so throttling times are exact. 1,000,000
    // seconds after the epoch is 1970-01-12T13:46:40Z, and the 120 seconds asked for by /throttle
    // end at 13:48:40.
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
      // The refused fetch still calls back as Faulted but adds no second log line.
      EXPECT_EQ(log.size(), 1u);
    }
  }
}

TEST(HttpRemoteConfig, AServerCannotThrottleForMoreThanAnHour) {
  LoopbackServer server;
  for (const char* path : {"/far_throttle", "/long_throttle"}) {
    Mailbox mailbox;
    double now = 1'000'000;
    net::HttpRemoteConfig config(mailbox, {.url = server.url(path)}, {}, [&now] { return now; });
    EXPECT_EQ(fetch_once(mailbox, config).task, TaskState::Faulted) << path;
    EXPECT_EQ(config.info().last_fetch_failure_reason, FetchFailureReason::Throttled) << path;
    // The clock's 13:46:40 plus the cap of 3600 seconds, whatever the header asked for.
    EXPECT_EQ(config.info().throttled_end_time, "1970-01-12T14:46:40Z") << path;
    now += 3601;  // an hour on, the server is asked again
    const int asked = server.config_requests.load();
    EXPECT_EQ(fetch_once(mailbox, config).task, TaskState::Faulted) << path;
    // An end time that moved shows the server was asked again: the clock now stands at 14:46:41,
    // and a new capped hour ends at 15:46:41. A fetch refused locally would have left the old time
    // in place.
    EXPECT_EQ(config.info().throttled_end_time, "1970-01-12T15:46:41Z") << path;
    EXPECT_EQ(server.config_requests.load(), asked);  // the throttling paths do not count
  }
  // The second argument is the current time, which matters for dates: 00:10:00 is 600 seconds
  // ahead of 0 but already past at 1200, giving 0. Text that is neither a number nor a date gives
  // -1, which keeps it apart from a wait of zero.
  EXPECT_DOUBLE_EQ(net::retry_after_seconds("120", 0), 120);
  EXPECT_DOUBLE_EQ(net::retry_after_seconds("86400", 0), 3600);
  EXPECT_DOUBLE_EQ(net::retry_after_seconds("Thu, 01 Jan 1970 00:10:00 GMT", 0), 600);
  EXPECT_DOUBLE_EQ(net::retry_after_seconds("Thu, 01 Jan 1970 00:10:00 GMT", 1200), 0);
  EXPECT_DOUBLE_EQ(net::retry_after_seconds("soon", 0), -1);
}

// The copy on disk meets what the store meets: something that is not a regular file at its name
// is moved out of the way (never read, never waited on), and a link planted at its temporary name
// is never followed. Each case runs in a child that an alarm ends: a FIFO used to hang the start.
TEST(HttpRemoteConfig, TheCopyOnDiskSurvivesAFifoADeviceAFolderAndPlantedLinks) {
  // The child starts afresh rather than forking beside the server's threads, which can leave a
  // sanitizer's allocator locked in the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With the threadsafe style the child runs this test again from its start, so it has a server of
  // its own on a port of its own.
  LoopbackServer server;
  const std::string dir = ::testing::TempDir() + "numbloom_cache_" + std::to_string(::getpid());
  const std::string cache = dir + "/remote_config.json", victim = dir + "/victim";
  for (const auto& c : hostile_files()) {
    // Each case starts from an empty directory, so what the previous one planted or saved cannot
    // decide the result.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(victim) << "precious";
    c.make(cache, victim);
    // The child exits with 0 only if the name ends up as a regular file, not a link, and a second
    // client reads the value from it without fetching. A hang is ended by the alarm's signal,
    // which is not an exit with code 0 and so fails the case.
    EXPECT_EXIT(
        {
          ::alarm(20);
          Mailbox mailbox;
          net::HttpRemoteConfig config(mailbox, {.url = server.url("/config"), .cache_file = cache},
                                       {});
          fetch_once(mailbox, config);
          bool activated = false;
          config.activate([&](bool) { activated = true; });
          pump(mailbox, [&] { return activated; });
          Mailbox again_mailbox;
          net::HttpRemoteConfig again(again_mailbox,
                                      {.url = server.url("/config"), .cache_file = cache}, {});
          std::exit(std::filesystem::is_regular_file(cache) &&
                            !std::filesystem::is_symlink(cache) &&
                            again.get_string("ourapps_ads_1") == "x"
                        ? 0
                        : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.what;
    EXPECT_EQ(read_file(victim), "precious") << c.what;
  }
  std::filesystem::remove_all(dir);
}

TEST(HttpRemoteConfig, SeveralFetchesInFlightEachComplete) {
  LoopbackServer server;
  Mailbox mailbox;
  net::HttpRemoteConfig config(mailbox, {.url = server.url("/config")}, {});
  int done = 0;
  // The fetches are started back to back with no delivery between them, so a client that kept just
  // the latest callback would never bring the count to 3.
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
  // A timeout is recorded as a failure but does not stop the test, and the caller then gets a
  // result with both strings empty.
  EXPECT_TRUE(pump(mailbox, [&] { return d.done; }));
  return d;
}

TEST(ImageDownloads, APictureBecomesASpriteAndEverythingElseAOneLineError) {
  LoopbackServer server;
  Mailbox mailbox;
  ImageStore store;
  sdl::SdlImageDownloads images(mailbox, {}, store);
  const Download ok = download(mailbox, images, server.url("/icon.png"));
  // Asserts rather than expects, because the lines below look the sprite up and dereference the
  // picture.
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
  // The same 200x200 icon is refused under two tightened limits, by bytes and by pixels: 40000
  // pixels against 10000. The missing path has no handler, so the server itself answers 404.
  for (const Case& c : {
           Case{server.url("/text.png"), {}, "not a picture"},
           Case{server.url("/icon.png"), {.max_bytes = 1000}, "larger than 1000 bytes"},
           Case{server.url("/icon.png"), {.max_pixels = 100 * 100}, "larger than 10000 pixels"},
           Case{server.url("/moved"), {}, "http"},  // a redirect back to plain http
           Case{server.url("/missing.png"), {}, "404"},
           Case{"http://example.org/icon.png", {}, "not allowed"},
       }) {
    // Options are given at construction, so each case needs its own downloader; the store is
    // shared.
    sdl::SdlImageDownloads limited(mailbox, c.options, store);
    const Download d = download(mailbox, limited, c.url);
    EXPECT_TRUE(d.sprite.empty()) << c.url;
    EXPECT_NE(d.error.find(c.reason), std::string::npos) << c.url << ": " << d.error;
    EXPECT_EQ(d.error.find('\n'), std::string::npos);
  }
}

TEST(ImageDownloads, PicturesAreMeasuredByTheirHeaderBeforeAnyPixelExists) {
  LoopbackServer server;
  Mailbox mailbox;
  ImageStore store;
  sdl::SdlImageDownloads images(mailbox, {}, store);
  const struct {
    const char* path;
    const char* reason;
  } cases[] = {
      // Decoding either would ask for terabytes or gigabytes before the old size check.
      {"/header_bomb.png", "picture of 1000000x1000000 is larger than 1048576 pixels"},
      {"/bit_bomb.png", "picture of 45000x45000 is larger than 1048576 pixels"},
  };
  for (const auto& c : cases) {
    const Download d = download(mailbox, images, server.url(c.path));
    EXPECT_TRUE(d.sprite.empty()) << c.path;
    EXPECT_NE(d.error.find(c.reason), std::string::npos) << c.path << ": " << d.error;
  }
  // 8 bytes of signature, 25 of IHDR, 20 of IDAT (12 of framing around an 8-byte empty stream) and
  // 12 of IEND. It confirms that the picture claiming 10^12 pixels carries no rows.
  EXPECT_EQ(png(1'000'000, 1'000'000, 8, 0).size(), 65u);

  // Straight from memory too, and at the edges of the header.
  const struct {
    // The inputs sit at the edges. A zero side has no pixels, so a maximum alone would accept it.
    // 1025x1024 is one column over the limit. Two sides of 2^32 - 1 multiply to 1 in 32-bit
    // arithmetic, which would look tiny. Cutting at 32 bytes loses the last CRC byte of the IHDR
    // chunk, which ends at 33.
    std::string bytes;
    const char* reason;
  } direct[] = {
      {png(0, 5, 8, 0), "picture of 0x5 is larger than"},
      {png(1025, 1024, 8, 0), "picture of 1025x1024 is larger than 1048576 pixels"},
      {png(0xffffffffu, 0xffffffffu, 8, 0), "picture of 4294967295x4294967295"},
      {png(4, 4, 8, 4).substr(0, 32), "not a picture"},
      {"GIF89a" + std::string(40, '\0'), "not a picture"},
  };
  for (const auto& c : direct) {
    ImageStore::Picture picture;
    std::string error;
    EXPECT_FALSE(sdl::decode_picture(c.bytes, 1024 * 1024, picture, error)) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A refused picture leaves no pixels behind in the output argument.
    EXPECT_TRUE(picture.argb.empty());
  }
  ImageStore::Picture picture;
  std::string error;
  // Exactly 1024 x 1024 = 1048576 pixels, so the limit itself is still accepted. This one has all
  // its rows and can be decoded in full.
  EXPECT_TRUE(sdl::decode_picture(png(1024, 1024, 8, 1024), 1024 * 1024, picture, error)) << error;
  EXPECT_EQ(picture.width, 1024);
}

TEST(ImageDownloads, OnlyAFewRunAtOnceAndEveryOneCompletes) {
  LoopbackServer server;
  Mailbox mailbox;
  ImageStore store;
  sdl::SdlImageDownloads images(mailbox, {}, store);
  int done = 0, pictures = 0;
  for (int i = 0; i < 20; ++i)
    images.download(server.url("/queued.png"), [&](const std::string& sprite, const std::string&) {
      ++done;
      pictures += sprite.empty() ? 0 : 1;
    });
  // At four at a time, 20 requests of 150 ms take five rounds, about 0.75 seconds; the 30 seconds
  // leave room for slow machines.
  EXPECT_TRUE(pump(
      mailbox, [&] { return done == 20; }, 30));
  EXPECT_EQ(pictures, 20);
  // The server's peak shows both sides: at least two requests overlapped, so downloads are not run
  // one by one, and no more than four were ever open together.
  EXPECT_GE(server.most_served.load(), 2);
  EXPECT_LE(server.most_served.load(), 4);
}

}  // namespace
}  // namespace nb::test
