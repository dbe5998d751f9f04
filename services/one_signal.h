// Push messages: registers with the push client and, when the user opens a message from the
// notification area, keeps its popup text, link and kind for the home screen, which shows the
// popup of the services object (AppServices) the next time it comes up.
#pragma once

#include <string>

#include "platform/runtime.h"

namespace nb::services {

class oneSignal : public ComponentOf<oneSignal> {
 public:
  static CompRef<oneSignal> ons;
  std::string messageTxt;
  std::string urlWeb;
  std::string typePopUP;
  bool consentRequired = false;

  void startNotification();
  void notificationOnClick(const PushNotification& notification, const std::string& result);
  void notificationOnDisplay(const PushNotification& notification);
  void notificationPermissionChanged(bool granted);
  void ProcessData(const std::string& rpl);
  void selPopUPBtn();
  void openBtn();
  void closePopUP();

  void on_create() override;
  void on_start() override;
  void on_remove() override;
  std::string_view type_name() const override { return "oneSignal"; }
};

}  // namespace nb::services
