// The home screen with a remote configuration and picture downloads the test scripts.
#pragma once

#include <map>
#include <string>

#include "services/json_controller.h"
#include "tests/app/game_world.h"

namespace nb::test {

using services::JSon_Controller;

// A remote configuration whose next fetches end as the test says, answered through the mailbox.
class ScriptedConfig : public RemoteConfig {
 public:
  // The mailbox is held by reference and has to outlive this object.
  explicit ScriptedConfig(Mailbox& mailbox) : m_mailbox(mailbox) {}
  struct Outcome {
    TaskState task = TaskState::Completed;
    ConfigInfo info{LastFetchStatus::Success, FetchFailureReason::None, "2026-12-23T10:00:00Z", {}};
    std::map<std::string, std::string, std::less<>> values;
  };
  // Copied at the moment fetch is called, so a later change affects the next fetch and not the one
  // under way.
  Outcome next;
  int fetches = 0;

  // Nothing changes until the mailbox runs the posted task, which uses this object and so must not
  // outlive it. The info is replaced whatever the outcome, but the values only on success, so a
  // failed fetch keeps the earlier ones. done comes last and sees the new state.
  void fetch(double, std::function<void(TaskState)> done) override {
    ++fetches;
    m_mailbox.post([this, done, outcome = next] {
      m_info = outcome.info;
      if (outcome.info.last_fetch_status == LastFetchStatus::Success) m_fetched = outcome.values;
      done(outcome.task);
    });
  }
  // The fetched values become readable at once; just the answer waits for the mailbox. It is true
  // even when nothing was fetched.
  void activate(std::function<void(bool)> done) override {
    m_active = m_fetched;
    m_mailbox.post([done] { done(true); });
  }
  // Reads activated values, so a newly fetched key gives an empty string until activate, the same
  // as an unknown key.
  std::string get_string(std::string_view key) const override {
    auto it = m_active.find(key);
    return it == m_active.end() ? "" : it->second;
  }
  std::vector<std::string> keys() const override {
    std::vector<std::string> out;
    for (auto& [k, v] : m_active) out.push_back(k);
    return out;
  }
  ConfigInfo info() const override { return m_info; }
  double default_cache_expiration() const override { return 43200; }

 private:
  Mailbox& m_mailbox;
  ConfigInfo m_info;
  std::map<std::string, std::string, std::less<>> m_fetched, m_active;
};

// Every icon address but those with "broken" in them gives a picture of the game's own.
class ScriptedImages : public ImageDownloads {
 public:
  explicit ScriptedImages(Mailbox& mailbox) : m_mailbox(mailbox) {}
  // url is captured by value because the caller's string may be gone when the task runs. Of the
  // picture name and the error text, one is empty.
  void download(const std::string& url, Done done) override {
    m_mailbox.post([url, done] {
      if (url.find("broken") != std::string::npos)
        done("", "Icon download failed (" + url + "): the server answered 404");
      else
        done("bell", "");
    });
  }

 private:
  Mailbox& m_mailbox;
};

// The second icon address contains "broken", so ScriptedImages fails that one and delivers the
// other two.
inline const char* kThreeApps =
    R"({"otherapps": [
      {"app_name": "Chimebox", "app_short_url": "https://example.org/chimebox",
       "app_icon_url": "https://example.org/1.png", "extra": 5},
      {"app_name": "Critterhum", "app_short_url": "https://example.org/critterhum",
       "app_icon_url": "https://example.org/broken.png"},
      {"app_name": "Numbloom", "app_short_url": "https://example.org/numbloom",
       "app_icon_url": "https://example.org/3.png"}]})";

class CatalogueWorld {
 public:
  // Values and services are in place before Home loads, so a fetch the scene starts already finds
  // them. With available false the engine is given no remote configuration.
  explicit CatalogueWorld(std::map<std::string, std::string, std::less<>> values,
                          bool available = true)
      : game({.scene = ""}), config(game.engine.mailbox()), images(game.engine.mailbox()) {
    config.next.values = std::move(values);
    if (available) game.engine.local_service_layer().set_remote_config(&config);
    game.engine.local_service_layer().set_image_downloads(&images);
    game.engine.load_scene("Home");
    game.driver.step();
    // The trace rounds times to milliseconds: half a frame back takes in this frame's lines.
    start = game.now() - game.frame() / 2;
  }
  // config and images are destroyed before game, so the engine must drop its pointers to them
  // first.
  ~CatalogueWorld() {
    game.engine.local_service_layer().set_remote_config(nullptr);
    game.engine.local_service_layer().set_image_downloads(nullptr);
  }
  JSon_Controller& json() { return *JSon_Controller::instance_JSon_Controller.get(); }
  // Children marked as removing are still in the list and are not counted.
  std::size_t entries() {
    std::size_t n = 0;
    for (auto& c : json().more_ParentObj->children()) n += !c->removing();
    return n;
  }

  // Must stay declared before config and images, which are built from its mailbox.
  GameWorld game;
  ScriptedConfig config;
  ScriptedImages images;
  double start = 0;
};

inline std::map<std::string, std::string, std::less<>> catalogue(const char* apps,
                                                                 const char* ads) {
  return {{"and_otherapps_1", apps}, {"ourapps_ads_1", ads}};
}

}  // namespace nb::test
