// Device services: what the game asks of the phone or desktop beyond drawing and sound.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace nb {

class Trace;

class DeviceServices {
 public:
  virtual ~DeviceServices() = default;
  // Screen size in pixels.
  virtual Vec2 screen_size() const = 0;
  // Keeps the screen from dimming while the game runs (true) or restores the system's time-out.
  virtual void set_never_sleep(bool never) = 0;
  virtual void vibrate() = 0;
  // Opens an address in the browser or store; returns false when refused.
  virtual bool open_url(std::string_view url) = 0;
  virtual void quit() = 0;
  virtual bool internet_reachable() const = 0;
  // The system's share sheet for plain text.
  virtual void share_text(std::string_view subject, std::string_view text) = 0;
  // Starts another installed app by its package id; false when it is not installed.
  virtual bool launch_app(std::string_view package_id) = 0;
  // The local date and time, for what the game keeps by day: seconds since 1970-01-01 00:00 of
  // the device's own time zone. Game code asks here, never the system clock itself.
  virtual std::int64_t local_seconds() const = 0;
};

// Days since 1970-01-01 of a local_seconds() value, and its date as "YYYY-MM-DD".
std::int64_t local_day(std::int64_t local_seconds);
std::string date_of_day(std::int64_t day);
// The local_seconds() of a "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM[:SS]" text; false if it is none.
bool parse_local_time(std::string_view text, std::int64_t& local_seconds);

// Records every request in the trace ("device open https://..."); answers from its settings.
class HeadlessDevice : public DeviceServices {
 public:
  explicit HeadlessDevice(Trace& trace) : m_trace(trace) {}

  Vec2 screen_size() const override { return m_screen; }
  void set_never_sleep(bool never) override;
  void vibrate() override;
  bool open_url(std::string_view url) override;
  void quit() override;
  bool internet_reachable() const override { return m_online; }
  void share_text(std::string_view subject, std::string_view text) override;
  bool launch_app(std::string_view package_id) override;
  // A virtual clock: the time set, moved on by the engine's virtual time since.
  std::int64_t local_seconds() const override;

  void set_screen_size(Vec2 size) { m_screen = size; }
  // The engine's seconds since start, which move the clock.
  void set_elapsed(std::function<double()> elapsed) { m_elapsed = std::move(elapsed); }
  // The clock reads `local_seconds` now.
  void set_local_time(std::int64_t local_seconds);
  void set_online(bool online) { m_online = online; }
  void set_installed_apps(std::vector<std::string> ids) { m_installed = std::move(ids); }
  bool quit_requested() const { return m_quit; }

 private:
  Trace& m_trace;
  Vec2 m_screen{1920, 1080};
  bool m_online = true;
  bool m_quit = false;
  std::vector<std::string> m_installed;
  std::function<double()> m_elapsed;
  // Monday 2026-01-05 09:00 when the engine starts, unless set.
  std::int64_t m_clock_base = 1767603600;
};

}  // namespace nb
