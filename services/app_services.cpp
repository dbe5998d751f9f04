#include "services/app_services.h"

#include <string>

#include "app/frame/persistent.h"
#include "platform/engine.h"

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
  if (instance.get() == this) instance = {};
}

void AppServices::Internet_ckecking() {
  start_sequence(CheckInternetConnection([this](bool reachable) { Internet = reachable; }));
}

Sequence AppServices::CheckInternetConnection(std::function<void(bool)> action) {
  action(engine().device().internet_reachable());
  co_await wait(kConnectivityCheckSeconds);
  Internet_ckecking();
}

Object& add_app_services(Object& parent) {
  Object& object = parent.add_child("AppServices");
  object.add<AppServices>();
  return object;
}

}  // namespace nb::app
