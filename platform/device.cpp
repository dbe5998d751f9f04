#include "platform/device.h"

#include <algorithm>

#include "platform/trace.h"

namespace nb {

void HeadlessDevice::set_never_sleep(bool never) {
  m_trace.emit("device", never ? "sleep never" : "sleep system");
}

void HeadlessDevice::vibrate() {
  m_trace.emit("device", "vibrate");
}

bool HeadlessDevice::open_url(std::string_view url) {
  m_trace.emit("device", "open " + std::string(url));
  return true;
}

void HeadlessDevice::quit() {
  m_quit = true;
  m_trace.emit("device", "quit");
}

void HeadlessDevice::share_text(std::string_view subject, std::string_view text) {
  m_trace.emit("device", "share " + std::string(subject) + " | " + std::string(text));
}

bool HeadlessDevice::launch_app(std::string_view package_id) {
  const bool installed =
      std::find(m_installed.begin(), m_installed.end(), package_id) != m_installed.end();
  m_trace.emit("device", "launch " + std::string(package_id) + (installed ? "" : " not-installed"));
  return installed;
}

}  // namespace nb
