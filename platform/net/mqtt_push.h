// The desktop's push transport: a persistent MQTT session (stable client id, QoS 1, so that a
// message published while the game was closed arrives at its next start) on a broker that the
// build names, with TLS for "mqtts://" addresses and reconnection with back-off. Messages are
// handed to the frame loop through the mailbox, as arrivals of the local push client, once their
// sender's signature has been checked and they are known to be fresh and new (push_signature.h).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/push_signature.h"
#include "platform/online.h"
#include "platform/push.h"

struct mosquitto;
struct mosquitto_message;

namespace nb::net {

struct BrokerAddress {
  std::string host;
  int port = 1883;
  bool tls = false;
};
// "mqtt://host[:port]" or "mqtts://host[:port]"; nothing for anything else.
bool parse_broker_address(std::string_view address, BrokerAddress& out);

class MqttPush {
 public:
  struct Options {
    std::string address{};
    std::string topic{};
    std::string client_id{};
    // Certificates to trust for TLS; the system's store when empty.
    std::string ca_file{};
    // The sender's Ed25519 public key (base64): messages not signed with it are dropped.
    std::string public_key{};
    // The record of messages seen (push_signature.h); empty keeps it in memory only.
    std::string seen_file{};
    // Unix seconds; the system's clock when empty.
    std::function<double()> clock{};
  };
  using Log = std::function<void(std::string_view)>;
  // Starts connecting at once (on libmosquitto's own thread); failures are logged, never thrown.
  MqttPush(Mailbox& mailbox, LocalPush& push, Options options, Log log);
  ~MqttPush();
  MqttPush(const MqttPush&) = delete;
  MqttPush& operator=(const MqttPush&) = delete;

  bool started() const { return m_client != nullptr; }
  // The broker has confirmed our subscription (for tests and diagnostics).
  bool subscribed() const { return m_subscribed->load(); }

 private:
  static void on_connect(mosquitto*, void* self, int rc);
  static void on_message(mosquitto*, void* self, const mosquitto_message* message);
  static void on_subscribe(mosquitto*, void* self, int, int, const int*);

  Mailbox& m_mailbox;
  LocalPush& m_push;
  Options m_options;
  Log m_log;
  FreshMessages m_fresh;
  mosquitto* m_client = nullptr;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  std::shared_ptr<std::atomic<bool>> m_subscribed = std::make_shared<std::atomic<bool>>(false);
};

// A client id that stays the same across runs, kept in `file` (made on first use, through
// safe_file.h); a new one each run when `file` is empty.
std::string stable_client_id(const std::string& file,
                             const std::function<void(std::string_view)>& log = {});

}  // namespace nb::net
