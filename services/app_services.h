// The services object: lives for the whole process, watches whether the internet is reachable
// (the connectivity flag `Internet`), switches analytics on once the service layer is ready, and
// holds the push-message popup that the home screen shows.
#pragma once

#include <functional>

#include "platform/object.h"
#include "platform/sequence.h"
#include "platform/ui.h"

namespace nb::app {

class AppServices : public ComponentOf<AppServices> {
 public:
  static CompRef<AppServices> instance;
  // The device reports some internet reachability; false until the first check has run.
  bool Internet = false;
  // The push-message popup: its text, the panel and its two buttons.
  CompRef<Text> message;
  ObjRef oneSignal_popup;
  ObjRef oneSignal_open;
  ObjRef oneSignal_ok;
  // An opened push message waits to be shown on the home screen.
  bool notiClick = false;

  // Starts one connectivity check; each check starts the next 5 s later.
  void Internet_ckecking();
  Sequence CheckInternetConnection(std::function<void(bool)> action);

  void on_create() override;
  void on_start() override;
  void on_remove() override;
  std::string_view type_name() const override { return "AppServices"; }
};

inline constexpr double kConnectivityCheckSeconds = 5;

Object& add_app_services(Object& parent);

}  // namespace nb::app
