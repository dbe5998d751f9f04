/*
 * Connects the push client to the popup held by AppServices. An opened message goes through
 * notificationOnClick to ProcessData, which stores its text, link and kind here and raises
 * notiClick; selPopUPBtn later fills the popup from those fields, and openBtn or closePopUP ends
 * it. Messages that arrive in the foreground are only logged and displayed, and leave the stored
 * fields alone.
 */
#include "services/one_signal.h"

#include "services/app_services.h"
#include "services/build_settings.h"
#include "services/link_gate.h"
#include "services/push_payload.h"

namespace nb::services {

CompRef<oneSignal> oneSignal::ons;

namespace {

// What the popup shows: plain text, one line, and no longer than a popup holds.
std::string popup_text(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  constexpr std::size_t kMax = 160;
  if (text.size() > kMax) {
    // The limit counts bytes, not characters. If a three-byte character fills bytes 159 to 161,
    // byte 160 is a continuation byte, so the cut moves back to 159 and the whole character is
    // dropped.
    std::size_t cut = kMax;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut) + "...";
  }
  return text;
}

}  // namespace

void oneSignal::on_create() {
  // The first copy keeps the reference; on_start relies on this to let only that copy set up the
  // client.
  if (!ons) ons = this;
}

void oneSignal::on_remove() {
  if (ons.get() == this) ons = {};
}

void oneSignal::on_start() {
  // A second copy (the first scene loaded again) leaves the client to the first.
  if (ons.get() != this || removed()) return;
  PushClient& client = engine().service_layer().push();
  client.set_log_level(PushClient::LogLevel::Info, PushClient::LogLevel::Fatal);
  client.initialize(settings::kPushAppId, consentRequired);
  startNotification();
}

void oneSignal::startNotification() {
  // The client keeps these handlers and may call them after this component has gone, so each one
  // tests the reference first.
  CompRef<oneSignal> self(this);
  PushClient::Handlers handlers;
  handlers.opened = [self](const PushNotification& n, const std::string& result) {
    if (auto* o = self.get()) o->notificationOnClick(n, result);
  };
  handlers.foreground = [self](const PushNotification& n) {
    if (auto* o = self.get()) o->notificationOnDisplay(n);
  };
  handlers.permission = [self](bool granted) {
    if (auto* o = self.get()) o->notificationPermissionChanged(granted);
  };
  engine().service_layer().push().subscribe(std::move(handlers));
}

void oneSignal::notificationOnClick(const PushNotification& notification,
                                    const std::string& result) {
  engine().log("Notification was clicked with Notification: " + notification.raw_payload);
  engine().log("Notification was clicked with Result: " + result);
  if (notification.raw_payload.empty()) {
    engine().log("");
    return;
  }
  ProcessData(notification.raw_payload);
}

void oneSignal::ProcessData(const std::string& rpl) {
  if (auto* services = app::AppServices::instance.get()) services->notiClick = true;
  engine().log(rpl);
  // The payload is read in two steps: `custom` is a JSON text of its own inside the outer one.
  const auto raw = parse_rpl(rpl);
  if (!raw) return;
  engine().log(raw->custom);
  const auto data = parse_custom(raw->custom);
  if (!data) return;
  const A& a = data->a;
  engine().log(a.message);
  engine().log(a.title);
  engine().log(a.type);
  engine().log(a.url);
  // The three fields change together, and only after both steps succeeded, so text, link and kind
  // always come from the same message.
  messageTxt = a.message;
  urlWeb = a.url;
  typePopUP = a.type;
}

void oneSignal::notificationOnDisplay(const PushNotification& notification) {
  engine().log("Notification was received in foreground: " + notification.raw_payload);
  if (!notification.additional_data.empty()) engine().log(notification.additional_data);
  // Shown in the notification area even while the game is in front.
  engine().service_layer().push().display(notification);
}

void oneSignal::notificationPermissionChanged(bool granted) {
  engine().log(std::string("Notification Permission changed to: ") + (granted ? "true" : "false"));
}

void oneSignal::selPopUPBtn() {
  auto* services = app::AppServices::instance.get();
  if (!services) return;
  if (auto* label = services->message.get()) label->set_text(popup_text(messageTxt));
  // The kind picks the button: "link" shows the open button, "message" the OK button, and any
  // other kind neither. The panel itself is not shown here.
  if (typePopUP == "link") {
    if (services->oneSignal_open) services->oneSignal_open->set_shown(true);
  } else if (typePopUP == "message") {
    if (services->oneSignal_ok) services->oneSignal_ok->set_shown(true);
  }
}

void oneSignal::openBtn() {
  // Closing comes first, so the popup goes away even if there is no link or the gate is not
  // passed. It leaves urlWeb untouched for the lines below.
  closePopUP();
  if (urlWeb.empty()) return;
  // Behind the parent gate; an empty link is one that was refused as the message was read.
  Engine* e = &engine();
  // The link is copied because the gate may run this later, when another message could have
  // replaced urlWeb.
  leave_game(*e, [e, url = urlWeb] { e->device().open_url(url); });
}

void oneSignal::closePopUP() {
  auto* services = app::AppServices::instance.get();
  if (!services) return;
  // Both buttons are hidden along with the panel, because selPopUPBtn only ever shows one and
  // would otherwise leave the previous message's button beside it.
  for (ObjRef* o : {&services->oneSignal_open, &services->oneSignal_ok, &services->oneSignal_popup})
    if (*o) (*o)->set_shown(false);
  services->notiClick = false;
}

}  // namespace nb::services
