#include "services/app_services.h"

#include "app/frame/persistent.h"

namespace nb::app {

CompRef<AppServices> AppServices::instance;

void AppServices::on_create() {
  keep_first(*this, instance);
}

Object& add_app_services(Object& parent) {
  Object& object = parent.add_child("AppServices");
  object.add<AppServices>();
  return object;
}

}  // namespace nb::app
