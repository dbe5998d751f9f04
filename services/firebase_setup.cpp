/*
 * Carries the remote configuration through a chain of callbacks: the dependency check leads to a
 * delayed fetch, a successful fetch to activation, and activation to DisplayData, which hands two
 * texts to JSon_Controller and starts it. Every callback holds a CompRef and tests it before use,
 * because the answer may come after this component has gone. The configuration pointer is fetched
 * anew and tested in each step rather than kept.
 */
#include "services/firebase_setup.h"

#include <cmath>

#include "services/json_controller.h"

namespace nb::services {

CompRef<FireBaseSetup> FireBaseSetup::instance_FireBaseSetup;

RemoteConfig* FireBaseSetup::config() const {
  return engine().service_layer().remote_config();
}

void FireBaseSetup::on_start() {
  instance_FireBaseSetup = this;
  CompRef<FireBaseSetup> self(this);
  engine().service_layer().check_dependencies([self](DependencyStatus status) {
    auto* setup = self.get();
    if (!setup) return;
    setup->dependencyStatus = status;
    if (status == DependencyStatus::Available) {
      setup->InitializeFirebase();
    } else {
      setup->engine().log("Could not resolve all remote configuration dependencies: " +
                          std::string(status_name(status)));
    }
  });
}

void FireBaseSetup::on_remove() {
  // Clears the shared reference only while it still points here, so a copy that started later and
  // took it over stays registered.
  if (instance_FireBaseSetup.get() == this) instance_FireBaseSetup = {};
}

void FireBaseSetup::InitializeFirebase() {
  engine().log("RemoteConfig configured and ready!");
  if (auto* rc = config())
    engine().log("Default cache expiration: " +
                 std::to_string(std::lround(rc->default_cache_expiration())) + " s");
  // The call goes by name, so the string must match an entry in operations().
  invoke("FetchDataAsync", kFirstFetchDelay);
}

void FireBaseSetup::FetchDataAsync() {
  engine().log("Fetching data...");
  RemoteConfig* rc = config();
  if (!rc) return;
  CompRef<FireBaseSetup> self(this);
  // Zero: every fetch goes to the server, never to a cached copy.
  rc->fetch(0, [self](TaskState task) {
    if (auto* setup = self.get()) setup->FetchComplete(task);
  });
}

void FireBaseSetup::FetchComplete(TaskState task) {
  if (task == TaskState::Canceled) {
    engine().log("Fetch canceled.");
  } else if (task == TaskState::Faulted) {
    engine().log("Fetch encountered an error.");
  } else {
    engine().log("Fetch completed successfully!");
  }
  // The task state above is only logged. What happens next depends on the status the configuration
  // itself reports, even after a canceled or faulted task.
  RemoteConfig* rc = config();
  if (!rc) return;
  const ConfigInfo info = rc->info();
  switch (info.last_fetch_status) {
    case LastFetchStatus::Success: {
      CompRef<FireBaseSetup> self(this);
      // The fetch time is copied into the callback because `info` is gone once this method
      // returns. The flag the callback receives is not used: the data is published either way.
      rc->activate([self, time = info.fetch_time](bool) {
        auto* setup = self.get();
        if (!setup) return;
        setup->engine().log("Remote data loaded and ready (last fetch time " + time + ").");
        setup->DisplayData();
      });
      break;
    }
    case LastFetchStatus::Failure:
      if (info.last_fetch_failure_reason == FetchFailureReason::Throttled) {
        engine().log("Fetch throttled until " + info.throttled_end_time);
      } else {
        engine().log("Fetch failed for unknown reason");
      }
      break;
    case LastFetchStatus::Pending:
      engine().log("Latest Fetch call still pending.");
      break;
  }
}

void FireBaseSetup::DisplayData() {
  RemoteConfig* rc = config();
  const std::string catalogue = rc ? rc->get_string(kCatalogueKey) : std::string();
  engine().log("Current Data:");
  engine().log("and_otherapps_1: " + catalogue);
  auto* json = JSon_Controller::instance_JSon_Controller.get();
  if (!json) return;
  // Both texts must be in place before StartMethod, whose sequences read these fields a frame
  // later. With an empty catalogue text nothing is started, so the lists and the strip stay as
  // they are.
  json->JSON_URL = catalogue;
  json->more_URL = rc ? rc->get_string(kPromotionKey) : std::string();
  if (!json->JSON_URL.empty()) json->StartMethod();
}

void FireBaseSetup::GETDATA() {
  DisplayAllKeys();
  FetchDataAsync();
  // This does not wait for the fetch: it publishes what the configuration holds at this moment,
  // and a successful fetch publishes again through FetchComplete.
  DisplayData();
}

void FireBaseSetup::DisplayAllKeys() {
  RemoteConfig* rc = config();
  engine().log("Current Keys:");
  if (!rc) return;
  const auto keys = rc->keys();
  for (const std::string& key : keys) engine().log("    " + key);
  engine().log("GetKeysByPrefix(\"and_otherapps_1\"):");
  // Searching back from position 0 can match only at the start, which makes this a prefix test:
  // "and_otherapps_12" would be listed too.
  for (const std::string& key : keys)
    if (key.rfind(kCatalogueKey, 0) == 0) engine().log("    " + key);
}

const Operations& FireBaseSetup::operations() const {
  static const Operations ops = Operations::of<FireBaseSetup>({
      {"FetchDataAsync", &FireBaseSetup::FetchDataAsync},
      {"GETDATA", &FireBaseSetup::GETDATA},
      {"FetchFireBase", &FireBaseSetup::FetchFireBase},
      {"DisplayAllKeys", &FireBaseSetup::DisplayAllKeys},
  });
  return ops;
}

}  // namespace nb::services
