/*
 * Keeps one process-wide AppServices that polls for a connection, turns on analytics collection
 * once the dependency check answers, and holds the parts of the message popup. on_create settles
 * which copy stays, and on_start begins the work for that copy alone. add_app_services builds the
 * object with its oneSignal and Progress components and a hidden popup, whose buttons call
 * oneSignal through its instance.
 */
#include "services/app_services.h"

#include <string>

#include "core/audio/audio_controller.h"
#include "core/frame/persistent.h"
#include "core/frame/scene_parts.h"
#include "platform/engine.h"
#include "services/one_signal.h"
#include "services/progress.h"

namespace nb::app {

CompRef<AppServices> AppServices::instance;

void AppServices::on_create() {
  keep_first(*this, instance);
}

void AppServices::on_start() {
  // A second copy is on its way out (keep the first): it must not start a second check loop.
  if (removed() || instance.get() != this) return;
  instance = this;
  Internet_ckecking();
  // The answer may come after this component is gone, so the callback holds a CompRef and checks
  // it instead of capturing this.
  CompRef<AppServices> self(this);
  engine().service_layer().check_dependencies([self](DependencyStatus status) {
    auto* services = self.get();
    if (!services) return;
    // Whatever the answer: without its dependencies the client simply does nothing.
    services->engine().service_layer().analytics().set_collection_enabled(true);
    services->engine().log(
        "Analytics collection enabled (dependencies: " + std::string(status_name(status)) + ")");
  });
}

void AppServices::on_remove() {
  // A removed second copy must not clear the reference to the one that stays.
  if (instance.get() == this) instance = {};
}

void AppServices::Internet_ckecking() {
  start_sequence(CheckInternetConnection([this](bool reachable) { Internet = reachable; }));
}

Sequence AppServices::CheckInternetConnection(std::function<void(bool)> action) {
  // Each run checks once, waits, then starts its successor, so one call keeps a single chain going
  // and Internet is set before the first wait. Calling Internet_ckecking again from elsewhere
  // would add a second chain beside it.
  action(engine().device().internet_reachable());
  co_await wait(kConnectivityCheckSeconds);
  Internet_ckecking();
}

namespace {

Object& popup_button(Object& parent, std::string name, std::string text, Vec2 at, Color color,
                     void (services::oneSignal::*action)()) {
  Object& b = parent.add_child(std::move(name));
  b.set_local_position(at);
  b.set_size({360, 120});
  b.add<Image>().color = color;
  auto& button = b.add<Button>();
  app::add_title(b, "label", std::move(text), {0, 0}, 54);
  button.add_listener([] { play_sound(&Audio_controller::Button_Clip); });
  button.add_listener([action] {
    // The instance is looked up at each tap, not when the button is built; with none, the tap just
    // plays its sound.
    if (auto* o = services::oneSignal::ons.get()) (o->*action)();
  });
  return b;
}

}  // namespace

Object& add_app_services(Object& parent) {
  Object& object = parent.add_child("AppServices");
  // Its own canvas: the popup waits across scenes for the home screen.
  object.add<Canvas>().sort_order = 95;
  object.add<CanvasScaler>();
  // This local shares its name with the services namespace. Lookup before :: ignores variables, so
  // services::oneSignal below still names the type.
  auto& services = object.add<AppServices>();
  object.add<services::oneSignal>();
  object.add<services::Progress>();

  Object& popup = object.add_child("oneSignal_popup");
  popup.set_stretch(true);
  popup.set_size({0, 0});
  popup.add<Image>().color = {0, 0, 0, 0.45f};
  popup.set_shown(false);
  Object& win = add_picture(popup, "window", "panel", {0, 0}, {1300, 720}, true);
  Object& close = win.add_child("closePopUP");
  close.set_local_position({560, -250});
  close.set_size({110, 110});
  close.add<Image>().sprite = "button_round";
  add_picture(close, "icon", "close", {0, -3}, {70, 70});
  auto& close_button = close.add<Button>();
  close_button.add_listener([] { play_sound(&Audio_controller::Button_Clip); });
  close_button.add_listener([] {
    if (auto* o = services::oneSignal::ons.get()) o->closePopUP();
  });
  Object& message = win.add_child("message");
  message.set_local_position({0, -60});
  message.set_size({1100, 160});
  auto& text = message.add<Text>("");
  text.font_size = 46;
  // Open and OK share one position and both start hidden; whoever shows the popup should show one
  // of them, as two would overlap.
  Object& open = popup_button(win, "oneSignal_open", "Open", {0, 170}, Color::rgb(76, 175, 80),
                              &services::oneSignal::openBtn);
  Object& ok = popup_button(win, "oneSignal_ok", "OK", {0, 170}, Color::rgb(66, 133, 200),
                            &services::oneSignal::closePopUP);
  open.set_shown(false);
  ok.set_shown(false);
  services.message = &text;
  services.oneSignal_popup = &popup;
  services.oneSignal_open = &open;
  services.oneSignal_ok = &ok;
  return object;
}

}  // namespace nb::app
