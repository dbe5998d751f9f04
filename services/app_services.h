// The services object: connectivity and the online services. For now it only lives for the whole
// process; the connectivity checks come with the online services.
#pragma once

#include "platform/object.h"
#include "platform/ui.h"

namespace nb::app {

class AppServices : public ComponentOf<AppServices> {
 public:
  static CompRef<AppServices> instance;
  // An opened push message waits to be shown on the home screen, in this popup.
  bool notiClick = false;
  ObjRef oneSignal_popup;

  void on_create() override;
  std::string_view type_name() const override { return "AppServices"; }
};

Object& add_app_services(Object& parent);

}  // namespace nb::app
