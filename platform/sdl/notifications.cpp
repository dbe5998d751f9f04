/*
 * Turns push messages into desktop notifications and hands the payload of an opened one back to
 * LocalPush. show() attaches both callbacks and raises m_open; pump() dispatches the GLib events
 * that run them, and closed() lowers the count again.
 */
#include "platform/sdl/notifications.h"

#include <libnotify/notify.h>

#include <string>

namespace nb::sdl {

namespace {

struct Opened {
  LocalPush* push;
  std::string payload;
};

void on_open(NotifyNotification*, char*, gpointer data) {
  auto* opened = static_cast<Opened*>(data);
  opened->push->open(opened->payload);
}

void free_opened(gpointer data) {
  delete static_cast<Opened*>(data);
}

}  // namespace

// Outside the unnamed namespace because the header befriends it by this name, which gives closed()
// access to m_open.
struct NotificationEvents {
  static void closed(NotifyNotification* notification, gpointer data) {
    --static_cast<DesktopNotifications*>(data)->m_open;
    g_object_unref(notification);
  }
};

// An empty log becomes a function that does nothing, since calling an empty std::function throws.
DesktopNotifications::DesktopNotifications(LocalPush& push, Log log)
    : m_push(push), m_log(log ? std::move(log) : [](std::string_view) {}) {
  m_ready = notify_init("Numbloom");
  if (!m_ready) m_log("No notification service: push messages are not shown on the desktop");
}

DesktopNotifications::~DesktopNotifications() {
  if (m_ready) notify_uninit();
}

void DesktopNotifications::show(const PushNotification& notification) {
  if (!m_ready) return;
  // Plain text: the service would read markup in the body.
  gchar* body = g_markup_escape_text(notification.body.c_str(), -1);
  NotifyNotification* n = notify_notification_new(
      notification.title.empty() ? "Numbloom" : notification.title.c_str(), body, nullptr);
  g_free(body);
  // The payload is copied to the heap because the action can fire long after show() returns;
  // free_opened deletes it.
  notify_notification_add_action(n, "default", "Open", on_open,
                                 new Opened{&m_push, notification.raw_payload}, free_opened);
  g_signal_connect(n, "closed", G_CALLBACK(NotificationEvents::closed), this);
  GError* error = nullptr;
  if (!notify_notification_show(n, &error)) {
    m_log(std::string("Cannot show a notification: ") + (error ? error->message : "unknown"));
    if (error) g_error_free(error);
    g_object_unref(n);
    return;
  }
  // Counted only once shown: after two shows and one close it is 1, so pump() keeps listening.
  ++m_open;
}

void DesktopNotifications::pump() {
  // Nothing open, nothing to hear: a still screen's frames make no call to the main context.
  if (!m_ready || m_open <= 0) return;
  // FALSE keeps this from blocking the frame: it runs what is ready, then stops.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace nb::sdl
