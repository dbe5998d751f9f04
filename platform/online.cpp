/*
 * Passes finished work from other threads to the frame loop, and answers the service layer's
 * requests locally. Posted callbacks gather in one mutex-guarded vector until deliver() takes the
 * whole batch and runs it in order. The dependency check posts its answer to the same mailbox, so
 * it never runs the callback itself.
 */
#include "platform/online.h"

#include <string>

#include "platform/trace.h"

namespace nb {

void Mailbox::post(std::function<void()> delivery) {
  {
    std::lock_guard lock(m_mutex);
    m_posted.push_back(std::move(delivery));
  }
  // Called with the lock released, so a wake function may itself call empty() or deliver() without
  // deadlocking on m_mutex.
  if (m_wake) m_wake();
}

std::size_t Mailbox::deliver() {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(m_mutex);
    due.swap(m_posted);
  }
  // Outside the lock: a delivery may post again (it then runs next frame).
  for (auto& delivery : due) delivery();
  return due.size();
}

bool Mailbox::empty() const {
  std::lock_guard lock(m_mutex);
  return m_posted.empty();
}

std::string_view status_name(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired:
      return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  return "UnavailableOther";
}

void LocalAnalytics::set_collection_enabled(bool enabled) {
  m_enabled = enabled;
  m_trace.emit("analytics", enabled ? "collection on" : "collection off");
}

void LocalAnalytics::log_event(std::string_view name) {
  // Collection starts off, and events logged while it is off are discarded, not queued.
  if (m_enabled) m_trace.log("analytics event " + std::string(name));
}

void LocalServiceLayer::check_dependencies(std::function<void(DependencyStatus)> done) {
  // A set answer wins over the remote configuration test. The choice is fixed here, so a client
  // set before delivery does not change it.
  const DependencyStatus answer = m_answer_set      ? m_answer
                                  : m_remote_config ? DependencyStatus::Available
                                                    : DependencyStatus::UnavailableMissing;
  m_mailbox.post([done = std::move(done), answer] { done(answer); });
}

}  // namespace nb
