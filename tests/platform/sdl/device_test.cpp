#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/device.h"

namespace nb::sdl {
namespace {

namespace fs = std::filesystem;

TEST(DeviceLinks, OnlyWebAndStoreLinksAreOpened) {
  // The upper-case entry pins that the scheme is matched without regard to case.
  for (const char* ok : {"https://example.org/", "http://example.org/a?b=c", "HTTPS://Example.org",
                         "market://details?id=org.example.game"})
    EXPECT_TRUE(url_allowed(ok)) << ok;
  for (const char* bad :
       {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.org", "https://",
        "http:///etc/passwd", "market://", "https://example.org/a b", "https://example.org\n--x",
        "mailto:someone@example.org", " https://example.org", "httpsx://example.org",
        "/usr/bin/xterm", "smb://host/share", "https:example.org"})
    EXPECT_FALSE(url_allowed(bad)) << bad;
  // Only the length is wrong here: the same prefix is accepted above, and 3000 more letters make
  // it 3020 characters.
  EXPECT_FALSE(url_allowed("https://example.org/" + std::string(3000, 'a')));
}

TEST(DeviceLinks, RefusedLinkIsLoggedAndNotOpened) {
  std::vector<std::string> logs;
  // The log callback copies each line into a string, since a string_view need not outlive the
  // call.
  SdlDevice device([&](std::string_view l) { logs.emplace_back(l); }, [] { return 0.0; });
  EXPECT_FALSE(device.open_url("file:///etc/passwd"));
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("file:///etc/passwd"), std::string::npos);
}

TEST(DeviceApps, PackageIdsAreCheckedStrictly) {
  for (const char* ok :
       {"org.example.Game", "com.example.math_game", "org.gnome.Calculator", "firefox-esr", "a"})
    EXPECT_TRUE(valid_package_id(ok)) << ok;
  for (const char* bad :
       {"", "-v", "--help", ".hidden", "org..example", "org.example.", "org/example", "../evil",
        "a b", "org.example;rm", "org.example$(x)", "org.ex\xc3\xa9mple", "_x", "org.example\n"})
    EXPECT_FALSE(valid_package_id(bad)) << bad;
  // Every character is allowed, so the refusal of 256 of them comes from a length limit.
  EXPECT_FALSE(valid_package_id(std::string(256, 'a')));
}

TEST(DeviceApps, DesktopEntryFoldersFollowTheEnvironment) {
  EXPECT_EQ(application_dirs(nullptr, nullptr, "/home/kid"),
            (std::vector<std::string>{"/home/kid/.local/share/applications",
                                      "/usr/local/share/applications", "/usr/share/applications"}));
  // Trailing slashes are dropped, the relative entry is skipped and the order is kept. With an
  // absolute data home given, HOME plays no part.
  EXPECT_EQ(application_dirs("/data/home/", "/opt/share:relative:/srv/share/:", "/home/kid"),
            (std::vector<std::string>{"/data/home/applications", "/opt/share/applications",
                                      "/srv/share/applications"}));
  // A relative data home is ignored in favour of the default under HOME.
  EXPECT_EQ(application_dirs("rel", "", "/h").front(), "/h/.local/share/applications");
}

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart. Tests within one process
    // reuse the path, so a leftover args file would pass for a fresh launch.
    root = fs::temp_directory_path() / ("numbloom_launch_" + std::to_string(::getpid()));
    fs::create_directories(root / "home" / "applications");
    fs::create_directories(root / "system" / "applications");
    fs::create_directories(root / "bin");
    std::ofstream(root / "system" / "applications" / "org.example.Game.desktop")
        << "[Desktop Entry]\nName=Game\n";
    // Not a regular file: must not count as installed.
    fs::create_directories(root / "home" / "applications" / "org.example.Folder.desktop");
    // Stands in for the real launcher: records its arguments, one per line.
    const fs::path fake = root / "bin" / "gtk-launch";
    // The script writes to a .tmp file and then renames it, so once args exists it is complete and
    // read_args cannot see half of it. The temporary stream closes at the end of this statement,
    // before anything runs the script.
    std::ofstream(fake) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \""
                        << (root / "args").string() << ".tmp\"\nmv \"" << (root / "args").string()
                        << ".tmp\" \"" << (root / "args").string() << "\"\n";
    fs::permissions(fake, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer from getenv.
    old_path = path ? path : "";
    setenv("PATH", ((root / "bin").string() + ":" + old_path).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path.c_str(), 1);
    fs::remove_all(root);
  }
  std::vector<std::string> dirs() const {
    return {(root / "home" / "applications").string(), (root / "system" / "applications").string()};
  }
  std::vector<std::string> read_args() {
    // Waits up to 500 x 10 ms, five seconds. If the file never comes, the stream fails to open and
    // the result is an empty list, so the caller's comparison fails instead of hanging.
    for (int i = 0; i < 500 && !fs::exists(root / "args"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(root / "args");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  fs::path root;
  std::string old_path;
};

TEST_F(LaunchTest, FindsTheEntryAndStartsTheLauncherWithTheIdAsOneArgument) {
  EXPECT_EQ(find_desktop_entry("org.example.Game", dirs()),
            (root / "system/applications/org.example.Game.desktop").string());
  // This name does exist in the first folder, but as a directory.
  EXPECT_EQ(find_desktop_entry("org.example.Folder", dirs()), "");
  EXPECT_EQ(find_desktop_entry("org.example.Other", dirs()), "");

  std::vector<std::string> logs;
  SdlDevice device([&](std::string_view l) { logs.emplace_back(l); }, [] { return 0.0; });
  device.set_application_dirs(dirs());
  ASSERT_TRUE(device.launch_app("org.example.Game"));
  // A single line shows that the id arrived whole and that no option was added to it.
  EXPECT_EQ(read_args(), std::vector<std::string>{"org.example.Game"});
  ASSERT_FALSE(logs.empty());
  EXPECT_NE(logs.back().find("org.example.Game"), std::string::npos);
}

TEST_F(LaunchTest, AnAppNotInstalledOrABadIdStartsNothing) {
  std::vector<std::string> logs;
  SdlDevice device([&](std::string_view l) { logs.emplace_back(l); }, [] { return 0.0; });
  device.set_application_dirs(dirs());
  EXPECT_FALSE(device.launch_app("org.example.Other"));
  EXPECT_FALSE(device.launch_app("org.example.Folder"));
  // Would be read as an option by the launcher if it got through.
  std::ofstream(root / "system" / "applications" / "--help.desktop") << "[Desktop Entry]\n";
  // Its entry file now exists, so a lookup alone would succeed; the refusal has to come from the
  // id check.
  EXPECT_FALSE(device.launch_app("--help"));
  EXPECT_FALSE(device.launch_app("org.example.Game; touch pwned"));
  // Gives a script started by mistake time to write its file before the check that there is none.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(root / "args"));
  // One line for each of the four refusals.
  EXPECT_EQ(logs.size(), 4u);
}

TEST_F(LaunchTest, NoLauncherMeansNotStarted) {
  fs::remove(root / "bin" / "gtk-launch");
  // Replaces PATH instead of extending it, so an installed launcher cannot be found. The desktop
  // entry is still there, which leaves the launcher as the only thing lacking.
  setenv("PATH", (root / "bin").c_str(), 1);  // and none elsewhere either
  std::vector<std::string> logs;
  SdlDevice device([&](std::string_view l) { logs.emplace_back(l); }, [] { return 0.0; });
  device.set_application_dirs(dirs());
  EXPECT_FALSE(device.launch_app("org.example.Game"));
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("gtk-launch"), std::string::npos);
}

// Interfaces as getifaddrs lists them, built by hand.
class Interfaces {
 public:
  // The address lives on the heap, so the raw pointer stored by push stays valid when ownership
  // moves into m_v4 and when that vector grows.
  void add_v4(const char* ip, unsigned flags) {
    auto a = std::make_unique<sockaddr_in>();
    a->sin_family = AF_INET;
    inet_pton(AF_INET, ip, &a->sin_addr);
    push(reinterpret_cast<sockaddr*>(a.get()), flags);
    m_v4.push_back(std::move(a));
  }
  void add_v6(const char* ip, unsigned flags) {
    auto a = std::make_unique<sockaddr_in6>();
    a->sin6_family = AF_INET6;
    inet_pton(AF_INET6, ip, &a->sin6_addr);
    push(reinterpret_cast<sockaddr*>(a.get()), flags);
    m_v6.push_back(std::move(a));
  }
  // getifaddrs may list an interface with a null ifa_addr, so the address must be checked before
  // its family is read.
  void add_without_address(unsigned flags) { push(nullptr, flags); }
  // Links the nodes afresh on each call, so call it again after adding an interface. The list is
  // owned by this object and must not outlive it; with no interfaces it is null.
  const ifaddrs* list() {
    for (std::size_t i = 0; i < m_items.size(); ++i)
      m_items[i]->ifa_next = i + 1 < m_items.size() ? m_items[i + 1].get() : nullptr;
    return m_items.empty() ? nullptr : m_items.front().get();
  }

 private:
  void push(sockaddr* addr, unsigned flags) {
    auto i = std::make_unique<ifaddrs>();
    i->ifa_addr = addr;
    i->ifa_flags = flags;
    m_items.push_back(std::move(i));
  }
  std::vector<std::unique_ptr<ifaddrs>> m_items;
  std::vector<std::unique_ptr<sockaddr_in>> m_v4;
  std::vector<std::unique_ptr<sockaddr_in6>> m_v6;
};

TEST(DeviceOnline, OnlyAnUpInterfaceWithARoutableAddressCounts) {
  constexpr unsigned up = IFF_UP | IFF_RUNNING;
  Interfaces none;
  EXPECT_FALSE(has_usable_interface(none.list()));
  Interfaces offline;
  offline.add_v4("127.0.0.1", up | IFF_LOOPBACK);
  offline.add_v6("::1", up | IFF_LOOPBACK);
  offline.add_v4("192.168.1.20", IFF_UP);  // cable out: up but not running
  offline.add_v4("10.0.0.5", 0);
  offline.add_v4("169.254.3.4", up);  // gave itself an address, nobody answered
  offline.add_v6("fe80::1", up);
  offline.add_without_address(up);
  // Each of the seven entries fails for a reason of its own, so wrongly accepting just one would
  // turn the answer.
  EXPECT_FALSE(has_usable_interface(offline.list()));
  // Moving the vectors leaves the heap nodes where they are, so their address pointers still hold.
  // The good interface goes last, so the search has to get past all the unusable ones.
  Interfaces wifi = std::move(offline);
  wifi.add_v4("192.168.1.21", up);
  EXPECT_TRUE(has_usable_interface(wifi.list()));
  Interfaces v6;
  v6.add_v6("2001:db8::5", up);
  EXPECT_TRUE(has_usable_interface(v6.list()));
}

TEST(DeviceOnline, AnswerIsCachedForAFewSeconds) {
  double now = 100;
  int asked = 0;
  bool online = true;
  SdlDevice device(nullptr, [&now] { return now; });
  // The comma operator counts the call, then returns the current value of online.
  device.set_online_probe([&] { return ++asked, online; });
  EXPECT_TRUE(device.internet_reachable());
  online = false;
  // Asks from 100 to about 103.96 while the probe would already say false; the first answer must
  // hold throughout.
  for (int i = 0; i < 100; ++i, now += 0.04) EXPECT_TRUE(device.internet_reachable());
  EXPECT_EQ(asked, 1);
  // Brings the clock to about 105.1, so the cached answer must lapse between roughly 4 and 5.1
  // seconds after it was taken.
  now += 1.1;
  EXPECT_FALSE(device.internet_reachable());
  EXPECT_EQ(asked, 2);
}

TEST(DeviceCues, ShakeAndShareNoticeLastTheirTime) {
  double now = 10;
  SdlDevice device(nullptr, [&now] { return now; });
  EXPECT_EQ(device.shake_offset(1000), (Vec2{}));
  EXPECT_EQ(device.share_notice_alpha(), 0);
  device.vibrate();
  float biggest = 0;
  // Steps of 4 ms sample the whole shake. No offset may exceed 2% of the size passed in, 20 for
  // 1000, and the largest must pass 3, so a shake that barely moves fails too.
  for (now = 10; now < 10 + SdlDevice::kShakeSeconds; now += 0.004) {
    const Vec2 o = device.shake_offset(1000);
    biggest = std::max(biggest, o.length());
    EXPECT_LE(o.length(), 1000 * 0.02f);
  }
  EXPECT_GT(biggest, 3);
  now = 10 + SdlDevice::kShakeSeconds + 0.001;
  EXPECT_EQ(device.shake_offset(1000), (Vec2{}));

  // Without a window there is no clipboard: the failure is logged and no notice shows.
  std::vector<std::string> logs;
  SdlDevice quiet([&](std::string_view l) { logs.emplace_back(l); }, [&now] { return now; });
  quiet.share_text("Numbloom", "Play with me");
  EXPECT_EQ(quiet.share_notice_alpha(), 0);
  EXPECT_EQ(logs.size(), 1u);
}

}  // namespace
}  // namespace nb::sdl
