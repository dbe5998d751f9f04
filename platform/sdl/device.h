// Device services on the desktop: the window's drawable size, the screen saver, links, the
// clipboard, other installed programs, and visual stand-ins for what a desktop lacks (vibration).
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"

struct ifaddrs;

namespace nb::sdl {

// Links the game may open: the web and the app store, nothing that could start a local program.
bool url_allowed(std::string_view url);

// A package id that is safe as a desktop-entry id and a program argument: reverse-DNS style,
// letters, digits, dots, underscores and hyphens, not starting with a dot or a hyphen.
bool valid_package_id(std::string_view id);

// Where desktop entries live: $XDG_DATA_HOME (or ~/.local/share), then $XDG_DATA_DIRS (or
// /usr/local/share:/usr/share), each with "/applications". Relative entries are ignored.
std::vector<std::string> application_dirs(const char* data_home, const char* data_dirs,
                                          const char* home);

// The path of "<id>.desktop" in the first directory that has it, or empty.
std::string find_desktop_entry(std::string_view id, const std::vector<std::string>& dirs);

// True when some interface other than loopback is up and running with a routable address.
bool has_usable_interface(const ifaddrs* list);

class SdlDevice : public DeviceServices {
 public:
  using Clock = std::function<double()>;  // seconds, monotonic

  SdlDevice(std::function<void(std::string_view)> log, Clock clock);
  ~SdlDevice() override;
  SdlDevice(const SdlDevice&) = delete;
  SdlDevice& operator=(const SdlDevice&) = delete;

  Vec2 screen_size() const override { return m_screen; }
  void set_never_sleep(bool never) override;
  void vibrate() override;
  bool open_url(std::string_view url) override;
  void quit() override { m_quit = true; }
  bool internet_reachable() const override;
  void share_text(std::string_view subject, std::string_view text) override;
  bool launch_app(std::string_view package_id) override;
  std::int64_t local_seconds() const override;

  // --- The front end's side ---
  void set_screen_size(Vec2 size) { m_screen = size; }
  bool quit_requested() const { return m_quit; }
  // Opens the first rumble device, if any (needs SDL's haptic subsystem).
  void open_haptic();
  // How far to shake the picture now, in pixels, for a screen `height` tall; zero when still.
  Vec2 shake_offset(float height) const;
  // The share confirmation's opacity now, 0 when none is showing.
  float share_notice_alpha() const;
  static constexpr const char* kShareNotice = "Copied to the clipboard";
  // Collects programs started by launch_app that have ended.
  void reap_children();
  // How being online is found out (the interfaces, by default); asked at most every few seconds.
  void set_online_probe(std::function<bool()> probe) { m_probe = std::move(probe); }
  // Where desktop entries are looked for; set by tests, else from the environment.
  void set_application_dirs(std::vector<std::string> dirs) {
    m_app_dirs = std::move(dirs);
    m_app_dirs_set = true;
  }

  static constexpr double kShakeSeconds = 0.25;
  static constexpr double kShareSeconds = 2.0;

 private:
  std::function<void(std::string_view)> m_log;
  Clock m_clock;
  Vec2 m_screen{1600, 900};
  bool m_quit = false;
  double m_shake_start = -1;
  double m_share_start = -1;
  SDL_Haptic* m_haptic = nullptr;
  std::function<bool()> m_probe;
  mutable double m_online_checked = -1;
  mutable bool m_online = false;
  struct Child {
    pid_t pid;
    std::string id;
  };
  std::vector<Child> m_children;
  std::vector<std::string> m_app_dirs;
  bool m_app_dirs_set = false;
};

}  // namespace nb::sdl
