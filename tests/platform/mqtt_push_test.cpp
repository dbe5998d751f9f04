// The push transport against a real MQTT broker (mosquitto) started on a free loopback port:
// messages arrive in the frame loop, a persistent session gets what was published while the game
// was closed, and oversized messages are dropped.
#include <gtest/gtest.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/net/mqtt_push.h"
#include "platform/trace.h"

extern char** environ;

namespace nb::test {
namespace {

using namespace std::chrono_literals;

int free_port() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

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
  Broker() : port(free_port()) {
    conf = ::testing::TempDir() + "numbloom_mosquitto_" + std::to_string(port) + ".conf";
    std::ofstream(conf) << "listener " << port << " 127.0.0.1\nallow_anonymous true\n"
                        << "persistence false\nlog_dest none\n";
    std::string exe = "/usr/sbin/mosquitto", flag = "-c";
    char* argv[] = {exe.data(), flag.data(), conf.data(), nullptr};
    if (posix_spawn(&m_pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) m_pid = -1;
    for (int i = 0; i < 200 && m_pid > 0 && !port_open(port); ++i)
      std::this_thread::sleep_for(10ms);
  }
  ~Broker() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
    std::remove(conf.c_str());
  }
  bool running() const { return m_pid > 0 && port_open(port); }
  std::string address() const { return "mqtt://127.0.0.1:" + std::to_string(port); }

  // Publishes one message with QoS 1 and waits until the broker has it.
  void publish(const std::string& topic, const std::string& payload) {
    mosquitto* m = mosquitto_new(nullptr, true, nullptr);
    ASSERT_EQ(mosquitto_connect(m, "127.0.0.1", port, 10), MOSQ_ERR_SUCCESS);
    int mid = 0;
    mosquitto_publish(m, &mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                      false);
    for (int i = 0; i < 50; ++i) mosquitto_loop(m, 10, 1);
    mosquitto_disconnect(m);
    mosquitto_destroy(m);
  }

  int port;
  std::string conf;

 private:
  pid_t m_pid = -1;
};

struct Received {
  Trace trace;
  Mailbox mailbox;
  LocalPush push{trace};
  std::vector<std::string> payloads;
  Received() {
    PushClient::Handlers handlers;
    handlers.foreground = [this](const PushNotification& n) { payloads.push_back(n.raw_payload); };
    push.subscribe(std::move(handlers));
  }
  bool wait_for(std::size_t count, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (payloads.size() < count && std::chrono::steady_clock::now() < end) {
      mailbox.deliver();
      std::this_thread::sleep_for(5ms);
    }
    return payloads.size() >= count;
  }
};

bool wait_subscribed(const net::MqttPush& client) {
  for (int i = 0; i < 500 && !client.subscribed(); ++i) std::this_thread::sleep_for(10ms);
  return client.subscribed();
}

TEST(MqttPush, MessagesArriveInTheFrameLoopAndAPersistentSessionKeepsWhatCameMeanwhile) {
  Broker broker;
  ASSERT_TRUE(broker.running());
  Received received;
  std::vector<std::string> log;
  const net::MqttPush::Options options{broker.address(), "numbloom/news", "numbloom-test-1", ""};
  {
    net::MqttPush client(received.mailbox, received.push, options,
                         [&log](std::string_view l) { log.emplace_back(l); });
    ASSERT_TRUE(wait_subscribed(client));
    broker.publish("numbloom/news", R"({"title": "one"})");
    ASSERT_TRUE(received.wait_for(1));
    EXPECT_EQ(received.payloads[0], R"({"title": "one"})");
    // Too large for a notification: dropped with one line.
    broker.publish("numbloom/news", std::string(kMaxPushPayload + 1, 'x'));
    EXPECT_FALSE(received.wait_for(2, 0.5));
    EXPECT_EQ(log.size(), 1u);
  }
  // Published while the game is closed...
  broker.publish("numbloom/news", R"({"title": "two"})");
  // ...and delivered at the next start, to the same client id.
  net::MqttPush again(received.mailbox, received.push, options, {});
  ASSERT_TRUE(received.wait_for(2));
  EXPECT_EQ(received.payloads[1], R"({"title": "two"})");
}

TEST(MqttPush, BrokerAddressesAreMqttOrMqttsWithAHostAndAPort) {
  net::BrokerAddress a;
  ASSERT_TRUE(net::parse_broker_address("mqtts://push.example.org", a));
  EXPECT_EQ(a.host, "push.example.org");
  EXPECT_EQ(a.port, 8883);
  EXPECT_TRUE(a.tls);
  ASSERT_TRUE(net::parse_broker_address("mqtt://127.0.0.1:1999", a));
  EXPECT_EQ(a.port, 1999);
  EXPECT_FALSE(a.tls);
  for (const char* bad : {"", "tcp://x:1", "mqtt://", "mqtt://x:0", "mqtt://x:99999",
                          "mqtt://user@x:1", "mqtt://x:1/path"})
    EXPECT_FALSE(net::parse_broker_address(bad, a)) << bad;
}

TEST(MqttPush, NoBrokerAddressMeansNoClientAndOneLine) {
  Received received;
  std::vector<std::string> log;
  net::MqttPush client(received.mailbox, received.push, {"http://x", "t", "id", ""},
                       [&log](std::string_view l) { log.emplace_back(l); });
  EXPECT_FALSE(client.started());
  EXPECT_EQ(log.size(), 1u);
}

}  // namespace
}  // namespace nb::test
