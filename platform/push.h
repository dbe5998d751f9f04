// The push-message client the game is written against: notifications opened from the system's
// notification area, notifications arriving while the game is in front, and the permission.
// Every event arrives in the frame loop.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace nb {

class Trace;

struct PushNotification {
  std::string title;
  std::string body;
  // The message as it was sent: a JSON object whose "custom" member carries the sender's data.
  std::string raw_payload;
  // The sender's additional data as JSON text; empty when there is none.
  std::string additional_data;
};

class PushClient {
 public:
  virtual ~PushClient() = default;
  enum class LogLevel { None, Fatal, Error, Warn, Info, Debug, Verbose };
  virtual void set_log_level(LogLevel log, LogLevel alert) = 0;
  virtual void initialize(std::string_view app_id, bool consent_required) = 0;

  struct Handlers {
    // The user opened a notification; `result` describes the click as JSON.
    std::function<void(const PushNotification&, const std::string& result)> opened;
    // A notification is about to be shown while the game is in front; the handler calls
    // display() to have it shown in the notification area anyway.
    std::function<void(const PushNotification&)> foreground;
    std::function<void(bool granted)> permission;
  };
  virtual void subscribe(Handlers handlers) = 0;
  // Shows a notification in the system's notification area.
  virtual void display(const PushNotification& notification) = 0;
};

// Turns a raw payload ({"title": ..., "alert": ..., "custom": "..."}) into a notification: its
// title and body, and the "a" object of "custom" as the additional data.
PushNotification notification_from_payload(const std::string& raw_payload);

// The push client of this build. Messages reach it from outside (the desktop's broker connection,
// a test, a script) through arrive() and open(); it hands them to the game's handlers and shows
// notifications through the `show` hook (the desktop's notification service; a trace line
// headless), no more often than kNotificationGap. The permission is reported as granted once,
// after subscribing.
class LocalPush : public PushClient {
 public:
  using Show = std::function<void(const PushNotification&)>;
  explicit LocalPush(Trace& trace) : m_trace(trace) {}

  void set_log_level(LogLevel log, LogLevel alert) override;
  void initialize(std::string_view app_id, bool consent_required) override;
  void subscribe(Handlers handlers) override;
  void display(const PushNotification& notification) override;

  // A message arrived while the game runs: the foreground handler decides whether it is shown.
  void arrive(const std::string& raw_payload);
  // The user opened a notification carrying this payload.
  void open(const std::string& raw_payload);
  void set_show(Show show) { m_show = std::move(show); }
  bool initialized() const { return m_initialized; }

  // At most one notification in this many seconds: a burst becomes its first message, and the
  // rest of it is one log line.
  static constexpr double kNotificationGap = 5;

 private:
  Trace& m_trace;
  Handlers m_handlers;
  Show m_show;
  bool m_initialized = false;
  double m_last_shown = -1;
  int m_held_back = 0;
};

// Raw payloads larger than this are dropped with a log line.
inline constexpr std::size_t kMaxPushPayload = 16 * 1024;

}  // namespace nb
