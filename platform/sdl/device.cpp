/*
 * Gives the game its link to the machine: opening links, launching installed programs, buzzing,
 * sharing text, checking for a network and reading local time. Free functions hold the checks on
 * text and paths, and SdlDevice's methods call them before handing anything to the system. Shake,
 * share notice and network check each store a clock reading, where a negative value means it has
 * not happened, and later calls work out their state from the time elapsed. Launched processes are
 * kept in a list and collected by polling, at the next launch or at destruction.
 */
#include "platform/sdl/device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numbers>

#ifdef __EMSCRIPTEN__
#include "platform/sdl/web.h"
#endif

extern char** environ;

namespace nb::sdl {

namespace {

// Only `text` is folded to lower case, so `prefix` must already be lower case.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool is_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

constexpr double kOnlineRecheckSeconds = 5;

}  // namespace

bool url_allowed(std::string_view url) {
  if (url.empty() || url.size() > 2048) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  for (std::string_view scheme : {"http://", "https://"}) {
    // The web needs a host: "http:///etc/passwd" is a file in disguise.
    if (starts_with_nocase(url, scheme))
      return url.size() > scheme.size() && url[scheme.size()] != '/';
  }
  return starts_with_nocase(url, "market://") && url.size() > 9;
}

// The id becomes both a file name and a program argument. With no slash allowed it cannot leave
// the directory searched, and an alphanumeric first character keeps it from reading as an option.
// "a.b-c" passes; "a..b", "-a" and "a." do not.
bool valid_package_id(std::string_view id) {
  if (id.empty() || id.size() > 255 || !is_alnum(id.front()) || id.back() == '.') return false;
  char previous = 0;
  for (char c : id) {
    if (!is_alnum(c) && c != '.' && c != '_' && c != '-') return false;
    if (c == '.' && previous == '.') return false;
    previous = c;
  }
  return true;
}

// The user's own directory comes first, so it wins in find_desktop_entry. Relative entries are
// dropped: with `data_dirs` "/a/::b:/c" the list adds "/a/applications" and "/c/applications".
std::vector<std::string> application_dirs(const char* data_home, const char* data_dirs,
                                          const char* home) {
  std::vector<std::string> dirs;
  if (data_home && data_home[0] == '/')
    dirs.emplace_back(data_home);
  else if (home && home[0] == '/')
    dirs.push_back(std::string(home) + "/.local/share");
  std::string_view list = data_dirs && data_dirs[0] ? data_dirs : "/usr/local/share:/usr/share";
  while (!list.empty()) {
    const auto colon = list.find(':');
    const std::string_view dir = list.substr(0, colon);
    if (!dir.empty() && dir.front() == '/') dirs.emplace_back(dir);
    list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
  }
  for (auto& d : dirs) {
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    d += "/applications";
  }
  return dirs;
}

std::string find_desktop_entry(std::string_view id, const std::vector<std::string>& dirs) {
  if (!valid_package_id(id)) return {};
  for (const std::string& dir : dirs) {
    std::string path = dir + "/" + std::string(id) + ".desktop";
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts, but a directory with that
    // name does not.
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
  }
  return {};
}

// Looks only at addresses and flags and sends nothing, so true means a network is attached, not
// that a server answers.
bool has_usable_interface(const ifaddrs* list) {
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    // An interface may be listed without an address, so the null test must come before the family
    // is read.
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP) ||
        !(i->ifa_flags & IFF_RUNNING))
      continue;
    if (i->ifa_addr->sa_family == AF_INET) {
      const auto* a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
      // In host order the first octet is the top byte, so 169.254 reads as 0xa9fe after a shift by
      // 16.
      const std::uint32_t ip = ntohl(a->sin_addr.s_addr);
      // 169.254/16 is what an interface gives itself when no network answered.
      if (ip != 0 && (ip >> 16) != 0xa9fe && (ip >> 24) != 127) return true;
    } else if (i->ifa_addr->sa_family == AF_INET6) {
      const auto* a = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
      if (!IN6_IS_ADDR_LINKLOCAL(&a->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&a->sin6_addr) &&
          !IN6_IS_ADDR_UNSPECIFIED(&a->sin6_addr))
        return true;
    }
  }
  return false;
}

SdlDevice::SdlDevice(std::function<void(std::string_view)> log, Clock clock)
    : m_log(log ? std::move(log) : [](std::string_view) {}), m_clock(std::move(clock)) {
#ifdef __EMSCRIPTEN__
  m_probe = web::online;
#else
  m_probe = [] {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    const bool online = has_usable_interface(list);
    freeifaddrs(list);
    return online;
  };
#endif
}

SdlDevice::~SdlDevice() {
  if (m_haptic) SDL_HapticClose(m_haptic);
  reap_children();
}

void SdlDevice::set_never_sleep(bool never) {
  if (never)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

// Repeated calls do nothing once a device is open. One that cannot rumble is closed again, so a
// non-null m_haptic is ready to play.
void SdlDevice::open_haptic() {
  if (m_haptic || SDL_NumHaptics() <= 0) return;
  m_haptic = SDL_HapticOpen(0);
  if (m_haptic && SDL_HapticRumbleInit(m_haptic) != 0) {
    SDL_HapticClose(m_haptic);
    m_haptic = nullptr;
  }
}

void SdlDevice::vibrate() {
#ifdef __EMSCRIPTEN__
  // When this returns true the picture does not shake; otherwise the wobble starts, with the
  // rumble if a device is open.
  if (web::vibrate(static_cast<int>(kShakeSeconds * 1000))) return;
#endif
  m_shake_start = m_clock();
  if (m_haptic) SDL_HapticRumblePlay(m_haptic, 0.5f, static_cast<Uint32>(kShakeSeconds * 1000));
}

Vec2 SdlDevice::shake_offset(float height) const {
  if (m_shake_start < 0) return {};
  const double t = m_clock() - m_shake_start;
  if (t < 0 || t >= kShakeSeconds) return {};
  // A quick, decaying wobble: enough to feel like a buzz, too short to disturb a child's aim.
  const double amplitude = height * 0.012 * (1 - t / kShakeSeconds);
  // The factors 18 and 13 are cycles per second; as they differ, the path is not a plain line or
  // ellipse. For a height of 1000 the sideways reach starts at 12 and is 6 halfway through.
  const double w = 2 * std::numbers::pi * t;
  return {static_cast<float>(amplitude * std::sin(w * 18)),
          static_cast<float>(amplitude * 0.5 * std::cos(w * 13))};
}

bool SdlDevice::open_url(std::string_view url) {
  const std::string u(url);
  if (!url_allowed(url)) {
    m_log("Refused to open \"" + u + "\": only http, https and market links are opened");
    return false;
  }
#ifdef __EMSCRIPTEN__
  // A new tab that cannot reach back into the game's page.
  web::open_url(u);
#else
  if (SDL_OpenURL(u.c_str()) != 0) {
    m_log("Could not open " + u + ": " + SDL_GetError());
    return false;
  }
#endif
  m_log("Opened " + u);
  return true;
}

// The probe's answer, good or bad, is kept for kOnlineRecheckSeconds, so frequent callers do not
// list the interfaces each time. A change can therefore go unnoticed for that long.
bool SdlDevice::internet_reachable() const {
  const double now = m_clock();
  if (m_online_checked < 0 || now - m_online_checked >= kOnlineRecheckSeconds) {
    m_online_checked = now;
    m_online = m_probe();
  }
  return m_online;
}

// A desktop has no share sheet; the clipboard is where a parent can paste from. The subject
// only matters to mail-like targets, so it is left out there. A browser may have a share sheet.
void SdlDevice::share_text([[maybe_unused]] std::string_view subject, std::string_view text) {
#ifdef __EMSCRIPTEN__
  // The notice is started only when web::share returns false.
  if (!web::share(std::string(subject), std::string(text))) m_share_start = m_clock();
  return;
#endif
  if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
    m_log(std::string("Could not copy the shared text to the clipboard: ") + SDL_GetError());
    return;
  }
  m_share_start = m_clock();
}

// Rises over the first 0.15 s, holds at 1, then falls over the last 0.4 s: 0.075 s in gives 0.5,
// and 0.1 s before the end gives 0.25.
float SdlDevice::share_notice_alpha() const {
  if (m_share_start < 0) return 0;
  const double t = m_clock() - m_share_start;
  if (t < 0 || t >= kShareSeconds) return 0;
  constexpr double kFadeIn = 0.15, kFadeOut = 0.4;
  if (t < kFadeIn) return static_cast<float>(t / kFadeIn);
  if (t > kShareSeconds - kFadeOut) return static_cast<float>((kShareSeconds - t) / kFadeOut);
  return 1;
}

bool SdlDevice::launch_app(std::string_view package_id) {
  const std::string id(package_id);
  if (!valid_package_id(id)) {
    m_log("Refused to launch \"" + id + "\": not a valid application id");
    return false;
  }
#ifdef __EMSCRIPTEN__
  m_log("Cannot launch " + id + ": a web page starts no programs");
  return false;
#endif
  const auto dirs = m_app_dirs_set
                        ? m_app_dirs
                        : application_dirs(std::getenv("XDG_DATA_HOME"),
                                           std::getenv("XDG_DATA_DIRS"), std::getenv("HOME"));
  // The path serves only to prove the entry exists and to name it in the log; gtk-launch is given
  // the id and does its own lookup.
  const std::string entry = find_desktop_entry(id, dirs);
  if (entry.empty()) {
    m_log("Cannot launch " + id + ": not installed (no " + id + ".desktop)");
    return false;
  }
  reap_children();
  // An argument vector, never a shell: the id reaches gtk-launch as one word whatever it holds.
  std::string program = "gtk-launch";
  // These pointers borrow from `program` and `id`, which must stay alive and unchanged through the
  // spawn. The closing null ends the list.
  char* argv[] = {program.data(), const_cast<char*>(id.c_str()), nullptr};
  pid_t pid = 0;
  // The error comes back as the return value, so the message uses `rc`, not errno. Zero means only
  // that the process started; a later failure is logged by reap_children.
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    m_log("Cannot launch " + id + ": gtk-launch did not start (" + std::strerror(rc) + ")");
    return false;
  }
  m_children.push_back({pid, id});
  m_log("Launched " + id + " (" + entry + ")");
  return true;
}

// WNOHANG keeps this from blocking a frame: a child still running returns 0 and stays listed for
// the next call.
void SdlDevice::reap_children() {
  for (auto it = m_children.begin(); it != m_children.end();) {
    int status = 0;
    const pid_t r = waitpid(it->pid, &status, WNOHANG);
    if (r == 0) {
      ++it;
      continue;
    }
    // A child ended by a signal has no exit code and is logged as -1. If waitpid itself fails, the
    // entry is dropped without a message.
    if (r == it->pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      m_log("Launching " + it->id + " failed: gtk-launch ended with status " +
            std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    it = m_children.erase(it);
  }
}

}  // namespace nb::sdl

namespace nb::sdl {

// The system's clock in its own time zone: the one place the game's date comes from the wall.
std::int64_t SdlDevice::local_seconds() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return static_cast<std::int64_t>(now);
  // Adding the zone's offset makes plain division give local days and hours: at two hours east of
  // UTC, 7200 is added. If the conversion fails, the result above is UTC.
  return static_cast<std::int64_t>(now) + local.tm_gmtoff;
}

}  // namespace nb::sdl
