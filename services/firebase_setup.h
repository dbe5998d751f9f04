// The remote configuration on the home screen: after the service layer's dependency check it
// fetches the configuration (3 s after the scene starts, and whenever asked again) and publishes
// the catalogue's two JSON texts to the more-apps catalogue.
#pragma once

#include "platform/runtime.h"

namespace nb::services {

class FireBaseSetup : public ComponentOf<FireBaseSetup> {
 public:
  static CompRef<FireBaseSetup> instance_FireBaseSetup;
  // Unavailable for another reason until the check answers.
  DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;

  void InitializeFirebase();
  void FetchDataAsync();
  void FetchComplete(TaskState task);
  void DisplayData();
  void GETDATA();
  void FetchFireBase() { FetchDataAsync(); }
  void DisplayAllKeys();

  void on_start() override;
  void on_remove() override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "FireBaseSetup"; }

 private:
  RemoteConfig* config() const;
};

// The remote configuration keys that the catalogue reads.
inline constexpr const char* kCatalogueKey = "and_otherapps_1";
inline constexpr const char* kPromotionKey = "ourapps_ads_1";
inline constexpr double kFirstFetchDelay = 3;

}  // namespace nb::services
