// The desktop's notification area (the freedesktop notification service, through libnotify):
// push messages are shown there, and opening one is the push client's "opened" event. Its
// replies arrive on GLib's main context, which pump() runs, once a frame, on the frame loop, while
// a notification it showed is still open.
#pragma once

#include <functional>
#include <string_view>

#include "platform/push.h"

namespace nb::sdl {

class DesktopNotifications {
 public:
  using Log = std::function<void(std::string_view)>;
  DesktopNotifications(LocalPush& push, Log log);
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  void show(const PushNotification& notification);
  void pump();

 private:
  friend struct NotificationEvents;
  LocalPush& m_push;
  Log m_log;
  bool m_ready = false;
  int m_open = 0;  // shown and not closed yet: only they get replies
};

}  // namespace nb::sdl
