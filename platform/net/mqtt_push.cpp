/*
 * Connects to an MQTT broker and hands on the messages that pass its checks. The constructor
 * validates the options, sets the callbacks and then starts libmosquitto's network thread, on
 * which those callbacks run. An accepted connection leads to a subscription; an arriving message
 * goes through topic, size, signature and freshness checks before it is posted to the mailbox. A
 * null m_client marks a transport that did not start, and the destructor relies on that.
 */
#include "platform/net/mqtt_push.h"

#include "platform/net/push_signature.h"
#include "platform/safe_file.h"

#include <mosquitto.h>

#include <charconv>
#include <mutex>
#include <random>

namespace nb::net {

// Writes out only on success, so a refused address leaves the caller's value as it was.
bool parse_broker_address(std::string_view address, BrokerAddress& out) {
  BrokerAddress a;
  if (address.rfind("mqtts://", 0) == 0) {
    a.tls = true;
    a.port = 8883;
    address.remove_prefix(8);
  } else if (address.rfind("mqtt://", 0) == 0) {
    address.remove_prefix(7);
  } else {
    return false;
  }
  const auto colon = address.rfind(':');
  std::string_view host = address.substr(0, colon);
  if (colon != std::string_view::npos) {
    const std::string_view port = address.substr(colon + 1);
    int p = 0;
    const auto r = std::from_chars(port.data(), port.data() + port.size(), p);
    // The parse must reach the end of the text, or 1883x would pass as 1883. An empty port, as in
    // "host:", yields an error code.
    if (r.ec != std::errc{} || r.ptr != port.data() + port.size() || p <= 0 || p > 65535)
      return false;
    a.port = p;
  }
  if (host.empty() || host.size() > 253 || host.find_first_of("/@ ") != std::string_view::npos)
    return false;
  a.host = std::string(host);
  out = a;
  return true;
}

std::string stable_client_id(const std::string& file,
                             const std::function<void(std::string_view)>& log) {
  if (!file.empty()) {
    const safe_file::ReadResult read = safe_file::read(file, 256);
    std::string id = read.text.substr(0, read.text.find('\n'));
    // The prefix has 9 characters and the random part 15, which makes 24. This test must agree
    // with the generator below, or a stored id would be rejected and replaced at every start.
    if (read.result == safe_file::Read::Read && id.size() == 24 && id.rfind("numbloom-", 0) == 0)
      return id;
    std::string moved;
    if ((read.result == safe_file::Read::NotAFile || read.result == safe_file::Read::TooLarge) &&
        safe_file::move_aside(file, moved) && log)
      log("Push messages: " + file + " is not a small regular file; moved it aside to " + moved);
  }
  std::random_device device;
  static const char* digits = "0123456789abcdef";
  std::string id = "numbloom-";
  for (int i = 0; i < 15; ++i) id += digits[device() % 16];
  std::string error;
  if (!file.empty() && !safe_file::replace(file, id + "\n", 256, error) && log)
    log("Push messages: cannot keep the client id in " + file + ": " + error);
  return id;
}

MqttPush::MqttPush(Mailbox& mailbox, LocalPush& push, Options options, Log log)
    : m_mailbox(mailbox),
      m_push(push),
      m_options(std::move(options)),
      m_log(log ? std::move(log) : [](std::string_view) {}),
      m_fresh(m_options.seen_file, m_options.clock) {
  BrokerAddress broker;
  if (!parse_broker_address(m_options.address, broker) || m_options.topic.empty() ||
      m_options.client_id.empty()) {
    m_log("Push messages off: the broker address \"" + m_options.address +
          "\" is not mqtt:// or mqtts://, or no topic");
    return;
  }
  if (!valid_public_key(m_options.public_key)) {
    m_log("Push messages off: no valid sender key to check messages with");
    return;
  }
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
  // Not a clean session: the broker keeps our subscription and queues QoS 1 messages for us.
  m_client = mosquitto_new(m_options.client_id.c_str(), false, this);
  if (!m_client) {
    m_log("Push messages off: cannot make an MQTT client");
    return;
  }
  mosquitto_connect_callback_set(m_client, on_connect);
  mosquitto_message_callback_set(m_client, on_message);
  mosquitto_subscribe_callback_set(m_client, on_subscribe);
  mosquitto_reconnect_delay_set(m_client, 1, 60, true);
  if (broker.tls) {
    const char* ca = m_options.ca_file.empty() ? nullptr : m_options.ca_file.c_str();
    const int rc =
        mosquitto_tls_set(m_client, ca, ca ? nullptr : "/etc/ssl/certs", nullptr, nullptr, nullptr);
    // The broker's certificate must match its name.
    mosquitto_tls_insecure_set(m_client, false);
    if (rc != MOSQ_ERR_SUCCESS) m_log(std::string("Push messages: TLS: ") + mosquitto_strerror(rc));
  }
  int rc = mosquitto_connect_async(m_client, broker.host.c_str(), broker.port, 60);
  if (rc != MOSQ_ERR_SUCCESS)
    m_log(std::string("Push messages: cannot reach the broker yet (") + mosquitto_strerror(rc) +
          "); retrying");
  rc = mosquitto_loop_start(m_client);
  if (rc != MOSQ_ERR_SUCCESS) {
    m_log(std::string("Push messages off: ") + mosquitto_strerror(rc));
    mosquitto_destroy(m_client);
    m_client = nullptr;
  }
}

// Stopping the loop waits for the network thread to end, so no callback is using this object when
// the client and the members go. Deliveries still waiting in the mailbox then find m_alive expired
// and do nothing.
MqttPush::~MqttPush() {
  if (!m_client) return;
  mosquitto_disconnect(m_client);
  mosquitto_loop_stop(m_client, true);
  mosquitto_destroy(m_client);
}

void MqttPush::on_connect(mosquitto* client, void* self, int rc) {
  auto* push = static_cast<MqttPush*>(self);
  if (rc != 0) {
    push->m_log(std::string("Push messages: the broker refused us (") +
                mosquitto_connack_string(rc) + ")");
    return;
  }
  // Subscribing here, not once in the constructor, repeats the subscription after every accepted
  // reconnection.
  mosquitto_subscribe(client, nullptr, push->m_options.topic.c_str(), 1);
}

void MqttPush::on_subscribe(mosquitto*, void* self, int, int, const int*) {
  static_cast<MqttPush*>(self)->m_subscribed->store(true);
}

void MqttPush::on_message(mosquitto*, void* self, const mosquitto_message* message) {
  auto* push = static_cast<MqttPush*>(self);
  // Only the topic we asked for, and nothing larger than a notification carries.
  bool ours = false;
  mosquitto_topic_matches_sub(push->m_options.topic.c_str(), message->topic, &ours);
  // The limit covers the whole message: a 64-byte signature takes 88 base64 characters plus the
  // line break, which leaves kMaxPushPayload - 89 bytes for the payload.
  if (!ours || message->payloadlen < 0 ||
      static_cast<std::size_t>(message->payloadlen) > kMaxPushPayload) {
    push->m_log("Push message dropped: wrong topic or too large");
    return;
  }
  const std::string_view signed_message(static_cast<const char*>(message->payload),
                                        static_cast<std::size_t>(message->payloadlen));
  std::string payload, error;
  // admit() records the id, so the signature has to be checked first; otherwise an unsigned
  // message could use up the id of a genuine one.
  if (!open_signed_message(signed_message, push->m_options.public_key, payload, error) ||
      !push->m_fresh.admit(payload, error)) {
    push->m_log("Push message dropped: " + error);
    return;
  }
  // The closure runs later on the frame loop, so it captures no pointer to this object, just the
  // weak flag and the LocalPush. The flag works as a guard if the object is destroyed on the
  // thread that drains the mailbox.
  std::weak_ptr<bool> alive = push->m_alive;
  LocalPush* local = &push->m_push;
  push->m_mailbox.post([alive, local, payload = std::move(payload)] {
    if (!alive.expired()) local->arrive(payload);
  });
}

}  // namespace nb::net
