/*
 * Turns raw push payloads into notifications and passes them to the handlers given to subscribe().
 * An arriving message goes to the foreground handler, or straight to display() when there is none;
 * an opened one goes only to the opened handler. Both paths check the size before parsing, and
 * display() limits how often the show hook runs.
 */
#include "platform/push.h"

#include <nlohmann/json.hpp>

#include "platform/outside_text.h"
#include "platform/trace.h"

namespace nb {

PushNotification notification_from_payload(const std::string& raw_payload) {
  PushNotification n;
  n.raw_payload = raw_payload;
  // With exceptions turned off, bad JSON comes back as a discarded value, so the caller still gets
  // a notification holding just the raw payload.
  const auto doc = nlohmann::json::parse(raw_payload, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return n;
  // Shown in the notification area: cleaned as it enters.
  if (auto it = doc.find("title"); it != doc.end() && it->is_string())
    n.title = clean_text(it->get_ref<const std::string&>());
  if (auto it = doc.find("alert"); it != doc.end() && it->is_string())
    n.body = clean_text(it->get_ref<const std::string&>());
  if (auto it = doc.find("custom"); it != doc.end() && it->is_string()) {
    // The member is a string that itself holds JSON, hence the second parse: {"a":{"x":1}} inside
    // it gives {"x":1} as additional data.
    const auto custom = nlohmann::json::parse(it->get<std::string>(), nullptr, false);
    if (!custom.is_discarded() && custom.is_object() && custom.contains("a"))
      n.additional_data = custom["a"].dump();
  }
  return n;
}

void LocalPush::set_log_level(LogLevel log, LogLevel alert) {
  m_trace.emit("push", "log level " + std::to_string(static_cast<int>(log)) + " alert level " +
                           std::to_string(static_cast<int>(alert)));
}

void LocalPush::initialize(std::string_view app_id, bool consent_required) {
  m_initialized = true;
  m_trace.emit("push", "initialize " +
                           std::string(app_id.size() == 36 ? "app id set" : "no app id") +
                           (consent_required ? ", consent required" : ""));
}

void LocalPush::subscribe(Handlers handlers) {
  m_handlers = std::move(handlers);
  // A desktop asks nobody: notifications are allowed from the start.
  if (m_handlers.permission) m_handlers.permission(true);
}

void LocalPush::display(const PushNotification& notification) {
  const double now = m_trace.now_seconds();
  // A negative time means nothing was shown yet. After one at 10 s, a message at 14 s is dropped,
  // not queued, and one at 15 s is shown. Dropped messages leave the time alone, so a steady
  // stream still gets through once per gap.
  if (m_last_shown >= 0 && now - m_last_shown < kNotificationGap) {
    if (m_held_back++ == 0)
      m_trace.log("Push notifications held back: another was shown less than " +
                  std::to_string(static_cast<int>(kNotificationGap)) + " s ago");
    return;
  }
  m_last_shown = now;
  m_held_back = 0;
  m_trace.emit("push", "display " + notification.title);
  if (m_show) m_show(notification);
}

void LocalPush::arrive(const std::string& raw_payload) {
  if (raw_payload.size() > kMaxPushPayload) {
    m_trace.log("Push message of " + std::to_string(raw_payload.size()) + " bytes dropped");
    return;
  }
  const PushNotification n = notification_from_payload(raw_payload);
  if (m_handlers.foreground) {
    m_handlers.foreground(n);
  } else {
    display(n);
  }
}

void LocalPush::open(const std::string& raw_payload) {
  if (raw_payload.size() > kMaxPushPayload) {
    m_trace.log("Push message of " + std::to_string(raw_payload.size()) + " bytes dropped");
    return;
  }
  if (m_handlers.opened)
    m_handlers.opened(notification_from_payload(raw_payload), R"({"action":{"type":"Opened"}})");
}

}  // namespace nb
