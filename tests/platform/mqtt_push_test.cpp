// The push transport against a real MQTT broker (mosquitto) started on a free loopback port:
// messages arrive in the frame loop, a persistent session gets what was published while the game
// was closed, and oversized messages are dropped.
#include <gtest/gtest.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <openssl/evp.h>

#include "platform/net/mqtt_push.h"
#include "platform/net/push_signature.h"
#include "platform/trace.h"
#include "tests/platform/hostile_files.h"

// Handed to posix_spawn so that the broker inherits this process's environment. POSIX leaves it to
// the program to declare this variable.
extern char** environ;

namespace nb::test {
namespace {

using namespace std::chrono_literals;

// Binds to port 0, as the zeroed address leaves it, which makes the kernel choose an unused port.
// The socket is closed again so that the broker can listen there.
int free_port() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  // bind does not write the chosen port back into the address; it has to be asked for. It comes in
  // network byte order, hence the ntohs below.
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// Tells whether anything listens on the port by making a real connection and dropping it at once.
bool port_open(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// A mosquitto broker of the test's own, on the loopback address only.
class Broker {
 public:
  // The port comes first because the configuration file is both named after it and filled with it.
  // The constructor returns once the broker answers or the wait runs out, so a test has to check
  // running() before it uses the broker.
  Broker() : port(free_port()) {
    conf = ::testing::TempDir() + "numbloom_mosquitto_" + std::to_string(port) + ".conf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // broker starts reading it. With persistence off, sessions live only in the broker's memory,
    // which is enough here: the tests restart the client, never the broker.
    std::ofstream(conf) << "listener " << port << " 127.0.0.1\nallow_anonymous true\n"
                        << "persistence false\nlog_dest none\n";
    // Strings of their own because argv takes pointers to writable characters, which literals do
    // not give.
    std::string exe = "/usr/sbin/mosquitto", flag = "-c";
    char* argv[] = {exe.data(), flag.data(), conf.data(), nullptr};
    if (posix_spawn(&m_pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) m_pid = -1;
    // Up to 200 tries 10 ms apart, about two seconds. A failed spawn has left m_pid at -1 and
    // skips the wait.
    for (int i = 0; i < 200 && m_pid > 0 && !port_open(port); ++i)
      std::this_thread::sleep_for(10ms);
  }
  ~Broker() {
    // The check matters beyond tidiness: kill with a pid of -1 would signal every process the user
    // may signal.
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      // Waits until the broker has really ended, which also keeps it from staying behind as a
      // zombie. Only then is its configuration file removed.
      waitpid(m_pid, nullptr, 0);
    }
    std::remove(conf.c_str());
  }
  bool running() const { return m_pid > 0 && port_open(port); }
  std::string address() const { return "mqtt://127.0.0.1:" + std::to_string(port); }

  // Publishes one message with QoS 1 and waits until the broker has it.
  void publish(const std::string& topic, const std::string& payload) {
    // Without an id the library makes one up, which requires a clean session. The publisher
    // therefore leaves no session of its own on the broker.
    mosquitto* m = mosquitto_new(nullptr, true, nullptr);
    ASSERT_EQ(mosquitto_connect(m, "127.0.0.1", port, 10), MOSQ_ERR_SUCCESS);
    int mid = 0;
    // QoS 1 lets the broker queue the message for a persistent session that is offline. It is not
    // retained, so a client that subscribes later without such a session never gets it.
    mosquitto_publish(m, &mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                      false);
    // The library has no thread of its own here, so these calls carry the acknowledgement traffic.
    // Each waits at most 10 ms for something to arrive, about half a second in all.
    for (int i = 0; i < 50; ++i) mosquitto_loop(m, 10, 1);
    mosquitto_disconnect(m);
    mosquitto_destroy(m);
  }

  int port;
  std::string conf;

 private:
  pid_t m_pid = -1;
};

// The maker's signing key, made for the test.
class Signer {
 public:
  // Makes a new Ed25519 key pair each time, so two signers in one test never accept each other's
  // messages.
  Signer() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &m_key);
    EVP_PKEY_CTX_free(ctx);
  }
  ~Signer() { EVP_PKEY_free(m_key); }
  // The form in which the game is given the key: the 32 raw bytes in base64, which makes 44
  // characters.
  std::string public_key() const {
    unsigned char raw[32];
    std::size_t len = sizeof raw;
    EVP_PKEY_get_raw_public_key(m_key, raw, &len);
    return base64(raw, len);
  }
  // Builds a whole message: the signature in base64 (64 bytes, 88 characters), a newline, then the
  // payload. The signature covers the payload's bytes exactly as they are, so a single added space
  // breaks it.
  std::string sign(const std::string& payload) const {
    unsigned char sig[64];
    std::size_t len = sizeof sig;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // No digest is named because Ed25519 does its own hashing; for the same reason the payload is
    // signed in one call and not fed in pieces.
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key);
    EVP_DigestSign(ctx, sig, &len, reinterpret_cast<const unsigned char*>(payload.data()),
                   payload.size());
    EVP_MD_CTX_free(ctx);
    return base64(sig, len) + "\n" + payload;
  }

 private:
  static std::string base64(const unsigned char* data, std::size_t len) {
    // Four characters for every three bytes begun, plus one for the terminating zero that
    // EVP_EncodeBlock writes. For 32 bytes that is 45, and the resize below cuts it to the 44
    // returned.
    std::string out(4 * ((len + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(len));
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  // Has to start as null: EVP_PKEY_keygen then allocates the key, and the destructor frees it.
  EVP_PKEY* m_key = nullptr;
};

// A payload as the maker sends it: with its send time and an id of its own.
std::string fresh(const std::string& title, double sent, const std::string& id) {
  char stamp[32];
  // Whole seconds without an exponent, such as 1800000000. The title and id go into the JSON
  // unescaped, so callers must not pass quotes or backslashes.
  std::snprintf(stamp, sizeof stamp, "%.0f", sent);
  return "{\"title\": \"" + title + "\", \"sent\": " + stamp + ", \"id\": \"" + id + "\"}";
}

double now_unix() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The game's side of the push path, without a game. A client is given the mailbox and the push
// object, and wait_for plays the frame loop by delivering the mailbox on the test's own thread,
// which brings accepted payloads to the handler and into the list.
struct Received {
  Trace trace;
  Mailbox mailbox;
  // Built from trace, so trace must stay declared above it.
  LocalPush push{trace};
  std::vector<std::string> payloads;
  Received() {
    PushClient::Handlers handlers;
    // The handler keeps a pointer to this object, so a Received must stay where it was made.
    handlers.foreground = [this](const PushNotification& n) { payloads.push_back(n.raw_payload); };
    push.subscribe(std::move(handlers));
  }
  // Delivers until the list holds count payloads in total, not count new ones, or until the time
  // is up. Expecting false therefore costs the full time, which is why those calls pass only 0.5
  // s.
  bool wait_for(std::size_t count, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (payloads.size() < count && std::chrono::steady_clock::now() < end) {
      mailbox.deliver();
      std::this_thread::sleep_for(5ms);
    }
    return payloads.size() >= count;
  }
};

// Waits up to five seconds. Without it a message could reach the broker before the first
// subscription exists, and the broker would have nobody to keep it for.
bool wait_subscribed(const net::MqttPush& client) {
  for (int i = 0; i < 500 && !client.subscribed(); ++i) std::this_thread::sleep_for(10ms);
  return client.subscribed();
}

TEST(MqttPush, SignedMessagesArriveInTheFrameLoopAndAPersistentSessionKeepsWhatCameMeanwhile) {
  Broker broker;
  ASSERT_TRUE(broker.running());
  Signer maker, stranger;
  Received received;
  std::vector<std::string> log;
  // Both clients below use these options. The broker finds a session again by its client id, so a
  // different id for the second one would lose the queued message.
  const net::MqttPush::Options options{broker.address(), "numbloom/news", "numbloom-test-1", "",
                                       maker.public_key()};
  {
    // Lives in a block of its own, so its destructor has ended the connection before the last
    // message is published.
    net::MqttPush client(received.mailbox, received.push, options,
                         [&log](std::string_view l) { log.emplace_back(l); });
    ASSERT_TRUE(wait_subscribed(client));
    const std::string one = fresh("one", now_unix(), "m1");
    broker.publish("numbloom/news", maker.sign(one));
    ASSERT_TRUE(received.wait_for(1));
    EXPECT_EQ(received.payloads[0], one);
    // Unsigned, signed by someone else, altered on the way, or too large: dropped, one line each.
    const std::string altered = maker.sign(fresh("two", now_unix(), "m2"));
    // The altered message has its last three characters, 2"}, replaced by xx}. Its length and
    // signature line stay the same, and only the signed bytes differ.
    for (const std::string& bad :
         {fresh("x", now_unix(), "m3"), stranger.sign(fresh("x", now_unix(), "m4")),
          altered.substr(0, altered.size() - 3) + "xx}", std::string(kMaxPushPayload + 200, 'x')})
      broker.publish("numbloom/news", bad);
    EXPECT_FALSE(received.wait_for(2, 0.5));
    EXPECT_EQ(log.size(), 4u);
  }
  // Published while the game is closed...
  const std::string two = fresh("two", now_unix(), "m5");
  broker.publish("numbloom/news", maker.sign(two));
  // ...and delivered at the next start, to the same client id.
  net::MqttPush again(received.mailbox, received.push, options, {});
  // The first payload is still in the list, so the second entry is the one the broker kept.
  ASSERT_TRUE(received.wait_for(2));
  EXPECT_EQ(received.payloads[1], two);
}

TEST(MqttPush, AMessageIsShownOnceAndOnlyWithinADayOfBeingSent) {
  Broker broker;
  ASSERT_TRUE(broker.running());
  Signer maker;
  const std::string record =
      ::testing::TempDir() + "numbloom_push_seen_" + std::to_string(broker.port);
  // A record left by an earlier run could already hold n1, and then even the first copy would be
  // dropped.
  std::remove(record.c_str());
  const double now = 1'800'000'000;
  net::MqttPush::Options options{broker.address(), "numbloom/news", "numbloom-test-2", "",
                                 maker.public_key()};
  options.seen_file = record;
  // A fixed clock makes the limits exact to the second, however long the broker takes.
  options.clock = [now] { return now; };
  Received received;
  std::vector<std::string> log;
  const std::string news = maker.sign(fresh("news", now - 60, "n1"));
  {
    net::MqttPush client(received.mailbox, received.push, options,
                         [&log](std::string_view l) { log.emplace_back(l); });
    ASSERT_TRUE(wait_subscribed(client));
    // The same message three times, then copies of it by the thousand.
    for (int i = 0; i < 3; ++i) broker.publish("numbloom/news", news);
    ASSERT_TRUE(received.wait_for(1));
    // The first is 86401 s old, one second over a day, and the next is 301 s ahead. The last three
    // lack a usable time or id: none at all, an id with a space in it, and a time given as text.
    // They share one log line.
    for (const std::string& late : {
             maker.sign(fresh("old", now - 24 * 3600 - 1, "n2")),
             maker.sign(fresh("ahead", now + 301, "n3")),
             maker.sign(R"({"title": "bare"})"),
             maker.sign(R"({"title": "odd id", "sent": 1800000000, "id": "a b"})"),
             maker.sign(R"({"title": "text time", "sent": "1800000000", "id": "n4"})"),
         })
      broker.publish("numbloom/news", late);
    EXPECT_FALSE(received.wait_for(2, 0.5));
    // Compared as a whole and in publishing order. Two lines for n1 out of three copies also show
    // that the first one was accepted without a word.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "Push message dropped: already shown (id n1)",
                       "Push message dropped: already shown (id n1)",
                       "Push message dropped: sent more than a day ago (id n2)",
                       "Push message dropped: sent from the future (id n3)",
                       "Push message dropped: it carries no send time and id",
                       "Push message dropped: it carries no send time and id",
                       "Push message dropped: it carries no send time and id",
                   }));
  }
  // The record outlives the run: a replay after a restart is dropped too.
  log.clear();
  // The broker knows no session for this id, so only the record on disk can tell that n1 has been
  // shown before.
  options.client_id = "numbloom-test-3";
  net::MqttPush again(received.mailbox, received.push, options,
                      [&log](std::string_view l) { log.emplace_back(l); });
  ASSERT_TRUE(wait_subscribed(again));
  broker.publish("numbloom/news", news);
  // Comes after the replay on the same topic, so once it has arrived the replay has been dealt
  // with and the log can be checked without a further wait.
  broker.publish("numbloom/news", maker.sign(fresh("later", now, "n5")));
  ASSERT_TRUE(received.wait_for(2));
  EXPECT_NE(received.payloads[1].find("later"), std::string::npos);
  EXPECT_EQ(log, std::vector<std::string>{"Push message dropped: already shown (id n1)"});
  std::remove(record.c_str());
}

TEST(PushFreshness, TheRecordIsBoundedAndKeepsTheNewest) {
  const std::string record = ::testing::TempDir() + "numbloom_push_record_bound";
  std::remove(record.c_str());
  double now = 1'800'000'000;
  std::string why;
  {
    // Closed before the record is opened again, so the second object knows only what the file
    // tells it.
    net::FreshMessages fresh_messages(
        record, [&now] { return now; }, 100);
    // Send times rise with the number, from now - 150 to now - 1. With room for 100, id0 to id49
    // have to go and id50 to id149 stay.
    for (int i = 0; i < 150; ++i) {
      const std::string payload = fresh("x", now - 150 + i, "id" + std::to_string(i));
      ASSERT_TRUE(fresh_messages.admit(payload, why)) << why;
    }
  }
  net::FreshMessages reopened(
      record, [&now] { return now; }, 100);
  EXPECT_FALSE(reopened.admit(fresh("x", now - 1, "id149"), why));
  EXPECT_EQ(why, "already shown (id id149)");
  // The oldest id that still fits; together with id0 below it pins both sides of the limit.
  EXPECT_FALSE(reopened.admit(fresh("x", now - 1, "id50"), why));
  // The oldest fell out of the full record.
  EXPECT_TRUE(reopened.admit(fresh("x", now - 1, "id0"), why)) << why;
  std::ifstream in(record);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  // Admitting id0 again did not let the file grow past its bound.
  EXPECT_EQ(lines, 100u);
  // A record damaged into something else is moved out of the way, never read.
  std::remove(record.c_str());
  // Opening a FIFO for reading blocks until someone opens it for writing, so a record that was
  // simply read would hang here.
  ASSERT_EQ(::mkfifo(record.c_str(), 0644), 0);
  net::FreshMessages beside_a_fifo(record, [&now] { return now; });
  EXPECT_TRUE(beside_a_fifo.admit(fresh("x", now, "f1"), why)) << why;
  std::remove(record.c_str());
}

TEST(PushSignature, OnlyTheKeysOwnSignatureOverTheWholePayloadOpensAMessage) {
  Signer maker, stranger;
  std::string payload, error;
  ASSERT_TRUE(
      net::open_signed_message(maker.sign("{\"a\": 1}"), maker.public_key(), payload, error));
  EXPECT_EQ(payload, "{\"a\": 1}");
  EXPECT_FALSE(net::open_signed_message(maker.sign("{}"), stranger.public_key(), payload, error));
  EXPECT_FALSE(net::open_signed_message("{}", maker.public_key(), payload, error));
  // The signature is genuine, but one space follows the signed text.
  EXPECT_FALSE(
      net::open_signed_message(maker.sign("{}") + " ", maker.public_key(), payload, error));
  EXPECT_FALSE(net::valid_public_key(""));
  EXPECT_FALSE(net::valid_public_key("not base64!"));
  EXPECT_TRUE(net::valid_public_key(maker.public_key()));
}

TEST(MqttPush, TheClientIdSurvivesAFifoADeviceAFolderAndPlantedLinks) {
  const std::string dir = ::testing::TempDir() + "numbloom_client_id_" + std::to_string(::getpid());
  const std::string file = dir + "/push_client_id", victim = dir + "/victim";
  // Each round starts from an empty folder and puts another kind of obstacle at the id's path. The
  // child exits with 0 only if the id has 24 characters and a second call returns the same one; if
  // the alarm ends it, it dies by a signal and the check fails.
  for (const auto& c : hostile_files()) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(victim) << "precious";
    c.make(file, victim);
    // In a child that an alarm ends: a FIFO used to hang the start for ever.
    EXPECT_EXIT(
        {
          ::alarm(10);
          const std::string first = net::stable_client_id(file);
          const std::string second = net::stable_client_id(file);
          std::exit(first.size() == 24 && first == second ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.what;
    // Some obstacles may lead to this file, and writing the id through them would have changed its
    // text.
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious") << c.what;
  }
  std::filesystem::remove_all(dir);
}

TEST(MqttPush, BrokerAddressesAreMqttOrMqttsWithAHostAndAPort) {
  net::BrokerAddress a;
  ASSERT_TRUE(net::parse_broker_address("mqtts://push.example.org", a));
  EXPECT_EQ(a.host, "push.example.org");
  EXPECT_EQ(a.port, 8883);
  EXPECT_TRUE(a.tls);
  // Parsed into the same object as before, so the tls flag left over from mqtts has to be cleared,
  // not just left alone.
  ASSERT_TRUE(net::parse_broker_address("mqtt://127.0.0.1:1999", a));
  EXPECT_EQ(a.port, 1999);
  EXPECT_FALSE(a.tls);
  // Refused are another scheme, a missing host, ports outside 1 to 65535, a user name and a path.
  for (const char* bad : {"", "tcp://x:1", "mqtt://", "mqtt://x:0", "mqtt://x:99999",
                          "mqtt://user@x:1", "mqtt://x:1/path"})
    EXPECT_FALSE(net::parse_broker_address(bad, a)) << bad;
}

TEST(MqttPush, NoBrokerAddressMeansNoClientAndOneLine) {
  Received received;
  std::vector<std::string> log;
  // A bad address does not throw: the object exists but never starts, and says so once.
  net::MqttPush client(received.mailbox, received.push, {"http://x", "t", "id", "", ""},
                       [&log](std::string_view l) { log.emplace_back(l); });
  EXPECT_FALSE(client.started());
  EXPECT_EQ(log.size(), 1u);
}

// The maker's tool, run as the maker runs it: what it signs, the game takes once.
TEST(PushMessageTool, SignsASendTimeAndAnIdThatTheGameTakesOnce) {
  const std::string dir = ::testing::TempDir() + "numbloom_push_tool_" + std::to_string(::getpid());
  const std::string tool = std::string(NUMBLOOM_TEST_DATA) + "/../../tools/push_message.sh";
  std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str());
  // Returns the tool's exit code, or -1 if the shell did not exit normally. Output goes to the
  // named file, errors to errors.txt, which each run overwrites, so reading it tells about the
  // latest run only.
  const auto run = [&dir](const std::string& args, const std::string& out) {
    const int raw = std::system(
        ("bash " + args + " > " + dir + "/" + out + " 2> " + dir + "/errors.txt").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  const auto read = [&dir](const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // A missing argument gets the usage, not a shell's complaint.
  EXPECT_EQ(run(tool + " publish " + dir + "/key.pem", "out.txt"), 2);
  EXPECT_NE(read("errors.txt").find("push_message.sh publish KEY.pem PAYLOAD.json"),
            std::string::npos)
      << read("errors.txt");
  EXPECT_EQ(read("errors.txt").find("unbound variable"), std::string::npos);

  ASSERT_EQ(run(tool + " keygen " + dir + "/key.pem", "public.txt"), 0) << read("errors.txt");
  std::string public_key = read("public.txt");
  // Drops the newline that ends the printed key, since the key is compared as bare base64.
  public_key.erase(public_key.find_last_not_of("\n") + 1);
  std::ofstream(dir + "/news.json") << R"({"title": "News", "alert": "New puzzles"})";
  ASSERT_EQ(run(tool + " sign " + dir + "/key.pem " + dir + "/news.json", "message.txt"), 0)
      << read("errors.txt");
  std::string payload, error;
  ASSERT_TRUE(net::open_signed_message(read("message.txt"), public_key, payload, error)) << error;
  // The text looked for starts after the opening brace and runs to the closing one, so the tool
  // may add its fields only in front of the maker's own, which must stay as written.
  EXPECT_NE(payload.find(R"("title": "News", "alert": "New puzzles"})"), std::string::npos)
      << payload;
  net::FreshMessages fresh_messages("");
  // The payload file has neither a time nor an id, and messages without them are refused, so
  // passing here shows that the tool added both.
  EXPECT_TRUE(fresh_messages.admit(payload, error)) << error << ": " << payload;
  EXPECT_FALSE(fresh_messages.admit(payload, error));
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace
}  // namespace nb::test
