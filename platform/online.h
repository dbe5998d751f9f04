// The online side of the platform: the mailbox through which work done off the frame loop hands
// its results back to it, and the service layer (its dependency check and the analytics client).
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/push.h"

namespace nb {

class Trace;
class RemoteConfig;
class ImageDownloads;
class PushClient;

// Work finished on another thread posts its continuation here; the frame loop runs everything
// posted, in order, once per frame (engine.h, step 5). The only thread-safe part of the runtime.
class Mailbox {
 public:
  void post(std::function<void()> delivery);
  // Frame loop: runs what was posted before this call; later posts wait for the next frame.
  // Returns how many ran.
  std::size_t deliver();
  bool empty() const;
  // Called, on the posting thread, after every post: a front end asleep until its next event
  // wakes to deliver it. Set before any other thread posts.
  void set_wake(std::function<void()> wake) { m_wake = std::move(wake); }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::function<void()>> m_posted;
  std::function<void()> m_wake;
};

// The answers of the service layer's dependency check.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};
std::string_view status_name(DependencyStatus status);

// Usage analytics. Switching collection on is all the game asks of it.
class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void set_collection_enabled(bool enabled) = 0;
  virtual bool collection_enabled() const = 0;
  virtual void log_event(std::string_view name) = 0;
};

// Records events in the debug log and sends nothing anywhere.
class LocalAnalytics : public Analytics {
 public:
  explicit LocalAnalytics(Trace& trace) : m_trace(trace) {}
  void set_collection_enabled(bool enabled) override;
  bool collection_enabled() const override { return m_enabled; }
  void log_event(std::string_view name) override;

 private:
  Trace& m_trace;
  bool m_enabled = false;
};

// The platform's service layer.
class ServiceLayer {
 public:
  virtual ~ServiceLayer() = default;
  // Checks (and where it can, fixes) what the online services need. The answer arrives later,
  // in the frame loop, never inside this call.
  virtual void check_dependencies(std::function<void(DependencyStatus)> done) = 0;
  virtual Analytics& analytics() = 0;
  // The remote configuration client; null when this build has none.
  virtual RemoteConfig* remote_config() = 0;
  // Picture downloads; null when this build has none.
  virtual ImageDownloads* image_downloads() = 0;
  virtual PushClient& push() = 0;
};

// The service layer of this build: nothing to install, so the check answers at once (through the
// mailbox): available when a remote configuration client is set, missing otherwise.
class LocalServiceLayer : public ServiceLayer {
 public:
  LocalServiceLayer(Mailbox& mailbox, Trace& trace)
      : m_mailbox(mailbox), m_analytics(trace), m_push(trace) {}
  void check_dependencies(std::function<void(DependencyStatus)> done) override;
  Analytics& analytics() override { return m_analytics; }
  RemoteConfig* remote_config() override { return m_remote_config; }
  ImageDownloads* image_downloads() override { return m_image_downloads; }
  PushClient& push() override { return m_push; }
  LocalPush& local_push() { return m_push; }
  // Not owned; each must outlive the engine's use of it. Null for none.
  void set_remote_config(RemoteConfig* config) { m_remote_config = config; }
  void set_image_downloads(ImageDownloads* downloads) { m_image_downloads = downloads; }
  // Tests: answer the dependency check with this instead.
  void set_answer(DependencyStatus answer) {
    m_answer = answer;
    m_answer_set = true;
  }

 private:
  Mailbox& m_mailbox;
  LocalAnalytics m_analytics;
  RemoteConfig* m_remote_config = nullptr;
  ImageDownloads* m_image_downloads = nullptr;
  LocalPush m_push;
  DependencyStatus m_answer = DependencyStatus::Available;
  bool m_answer_set = false;
};

}  // namespace nb
