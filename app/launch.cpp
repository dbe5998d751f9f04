/*
 * Turns the command line into LaunchOptions and runs the game from them, headless or in an SDL
 * window. launch() answers --version and --help first, then prepares the preferences folder and
 * picks the mode. Both modes create the engine, then the online clients, load the assets, register
 * the scenes and open scene 0, in that order: clients need the engine's mailbox, and scenes must
 * be registered before one is looked up or loaded. Locals are destroyed in reverse, so the engine
 * outlasts whatever refers to it. Mistakes on the command line end in usage_error and status 2.
 */
#include "app/launch.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/catalogue/catalogue.h"
#include "core/frame/scenes.h"
#include "parental/parent_gate.h"
#include "platform/headless/driver.h"
#include "platform/runtime.h"
#include "platform/safe_file.h"
#include "platform/sdl/frontend.h"
#ifndef __EMSCRIPTEN__
#include "platform/net/http_remote_config.h"
#include "platform/net/mqtt_push.h"
#include "platform/sdl/image_fetch.h"
#include "platform/sdl/notifications.h"
#endif
#include "services/build_settings.h"

#include <SDL.h>

namespace nb::app {

const char* const kUsage =
    "usage: numbloom [--fullscreen] [--window WxH] [--seed N] [--prefs FILE] [--assets DIR]\n"
    "       numbloom --headless [--seed N] [--prefs FILE] [--scene INDEX|NAME] [--script FILE|-]\n"
    "                [--trace FILE|-] [--screen WxH] [--assets DIR]\n"
    "       numbloom --help | --version\n";

// The defaults quoted here (1600x900, 1920x1080, seed 1) repeat the initializers in LaunchOptions;
// change both together.
const char* const kHelp =
    "A touch-screen math game for children of three to seven.\n"
    "\n"
    "The window:\n"
    "  --fullscreen        start in full screen (F11 or Alt+Enter toggles it)\n"
    "  --window WxH        the window's size (default 1600x900)\n"
    "The headless runner (no display needed, a virtual clock):\n"
    "  --headless          run without a window\n"
    "  --scene INDEX|NAME  open this scene after the first one\n"
    "  --script FILE|-     play the runner's commands from FILE or standard input\n"
    "  --trace FILE|-      write every event to FILE or standard output\n"
    "  --screen WxH        the virtual screen's size (default 1920x1080)\n"
    "Both:\n"
    "  --seed N            the random seed (default 1)\n"
    "  --prefs FILE        the file that keeps progress and settings\n"
    "  --assets DIR        where the pictures, sounds and fonts are\n"
    "  --help, --version   this text, or the version, and stop\n"
    "\n"
    "Keys: Escape or Backspace goes back; F11 or Alt+Enter toggles full screen.\n"
    "Exit status: 0 done, 1 a script line failed, the trace could not be written or the window\n"
    "could not open, 2 a mistake on the command line.\n";

// A line is matched by its prefix but remembered whole, so two different lines with the same
// prefix are each written once. The first one gets through because emplace reports a new entry.
void ErrorEcho::operator()(std::string_view line) {
  static constexpr std::string_view kOnce[] = {
      "Could not resolve all remote configuration dependencies"};
  for (std::string_view once : kOnce)
    if (line.starts_with(once) && !m_said.emplace(line).second) return;
  *m_out << line << '\n';
}

int usage_error(std::ostream& errors, const std::string& reason) {
  errors << "numbloom: " << reason << '\n' << kUsage;
  return 2;
}

// For an executable at /usr/bin/numbloom the root is /usr. If the link cannot be read, the data
// folder is taken relative to the current directory.
std::string default_assets_dir() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) return NUMBLOOM_DATA_SUBDIR;
  // The build tree keeps the assets beside the executable's folder; an install keeps them under
  // the prefix's data folder.
  const fs::path root = exe.parent_path().parent_path();
  const fs::path installed = root / NUMBLOOM_DATA_SUBDIR;
  // The build tree is tried first, and the audio index decides whether a folder counts. When
  // neither has one, the installed path is returned all the same, and load_assets logs the missing
  // index.
  for (const fs::path& dir : {root / "assets", installed})
    if (fs::exists(dir / "audio" / "index.tsv", error)) return dir.string();
  return installed.string();
}

// Both numbers must fill their side of the first 'x': "1600x900" passes, while "1600 x900" and
// "1600x900x2" fail because parsing stops early. The limits are inclusive, 320 to 16384 wide and
// 200 to 16384 high, which also turns away negative numbers. `w` and `h` may have been written
// even when the result is false.
static bool parse_size(const std::string& text, int& w, int& h) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  auto a = std::from_chars(text.data(), text.data() + x, w);
  auto b = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
  return a.ec == std::errc{} && b.ec == std::errc{} && a.ptr == text.data() + x &&
         b.ptr == text.data() + text.size() && w >= 320 && h >= 200 && w <= 16384 && h <= 16384;
}

std::optional<LaunchOptions> parse_launch(const std::vector<std::string>& args,
                                          std::string& error) {
  LaunchOptions o;
  o.assets_dir = default_assets_dir();
  // Each holds the last option seen that belongs to one mode. The check waits until after the loop
  // because --headless may come later than the option it allows.
  std::string headless_only, window_only;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves `i` past it, whatever it looks like, so "-" works as a
    // file name. A missing or empty one is an error. `a` still names the option afterwards, since
    // it was bound before `i` moved.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    // Options of one mode only are refused in the other rather than silently ignored.
    if (a == "--scene" || a == "--script" || a == "--trace" || a == "--screen") headless_only = a;
    if (a == "--fullscreen" || a == "--window") window_only = a;
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      auto r = std::from_chars(v.data(), v.data() + v.size(), o.seed);
      // The whole value must be an unsigned 64-bit number: "12a" leaves text over, "-1" does not
      // parse and too large a number reports a range error. The comma expression writes the
      // reason, then returns nothing.
      if (r.ec != std::errc{} || r.ptr != v.data() + v.size())
        return error = "bad seed: " + v, std::nullopt;
    } else if (a == "--prefs") {
      if (!value(o.prefs_file)) return std::nullopt;
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--script") {
      if (!value(o.script)) return std::nullopt;
    } else if (a == "--trace") {
      if (!value(o.trace)) return std::nullopt;
    } else if (a == "--assets") {
      if (!value(o.assets_dir)) return std::nullopt;
    } else if (a == "--window" || a == "--screen") {
      if (!value(v)) return std::nullopt;
      // The two options share one branch; these references pick which pair of fields it fills.
      int& w = a == "--window" ? o.window_width : o.screen_width;
      int& h = a == "--window" ? o.window_height : o.screen_height;
      if (!parse_size(v, w, h)) return error = "bad size (want WxH): " + v, std::nullopt;
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  // A request for help wins over every other option: it runs nothing.
  if (o.help || o.version) return o;
  // Help and version have already returned, so `--help --scene 3` is accepted without --headless.
  // An unknown option or a bad value is still refused beside --help, as the loop reads every
  // argument first.
  if (!o.headless && !headless_only.empty())
    return error = headless_only + " needs --headless", std::nullopt;
  if (o.headless && !window_only.empty())
    return error = window_only + " is for the window, not --headless", std::nullopt;
  return o;
}

// Text that is a number from end to end is a build index; anything else, such as "3a" or a number
// too large for an int, is looked up as a name. A scene whose name is all digits can therefore be
// reached by index only. The caller takes a negative result as not found.
static int resolve_scene(Engine& engine, const std::string& scene) {
  int index = -1;
  auto r = std::from_chars(scene.data(), scene.data() + scene.size(), index);
  if (r.ec == std::errc{} && r.ptr == scene.data() + scene.size())
    return engine.scenes().valid(index) ? index : -1;
  return engine.scenes().index_of(scene);
}

// Every scene's build index and name: what --scene takes.
static std::string scene_names(Engine& engine) {
  std::string names;
  for (int i = 0; i < engine.scenes().count(); ++i) {
    // Indices may have gaps, so the number printed is the real index, not a position in the list.
    if (!engine.scenes().valid(i)) continue;
    if (!names.empty()) names += ", ";
    names += std::to_string(i) + " " + engine.scenes().name(i);
  }
  return names;
}

// A missing index is logged and the run goes on.
static void load_assets(Engine& engine, const std::string& dir) {
  auto log = [&engine](std::string_view line) { engine.log(line); };
  if (!engine.audio().library().load_index(dir + "/audio/index.tsv", log))
    engine.log("No audio index in " + dir + "/audio: clips will be silent and take no time");
}

#ifndef __EMSCRIPTEN__
// The online services' clients of this build, handed to the engine's service layer: picture
// downloads, and the remote configuration when the build names its address. Declared after the
// engine, so that they go (and their threads end) while its mailbox still exists.
class OnlineClients {
 public:
  // `cache_dir` ends with a slash, or is empty to keep the configuration in memory only.
  OnlineClients(Engine& engine, const std::string& cache_dir) : m_engine(engine) {
    m_images = std::make_unique<sdl::SdlImageDownloads>(engine.mailbox(),
                                                        sdl::SdlImageDownloads::Options{});
    engine.local_service_layer().set_image_downloads(m_images.get());
    // Push is connected before the address check below, so a build without a configuration address
    // can still receive messages.
    connect_push(engine, cache_dir);
    const std::string url = services::settings::kRemoteConfigUrl;
    if (url.empty()) return;
    net::HttpRemoteConfig::Options options;
    options.url = url;
    if (!cache_dir.empty()) options.cache_file = cache_dir + "remote_config.json";
    m_config = std::make_unique<net::HttpRemoteConfig>(
        engine.mailbox(), options, [&engine](std::string_view line) { engine.log(line); });
    engine.local_service_layer().set_remote_config(m_config.get());
  }
  // The service layer holds plain pointers to these clients and a callback that captures `this`.
  // They are taken back here because a destructor's body runs before its members are destroyed;
  // otherwise the engine, which lives longer, would keep pointers to dead objects.
  ~OnlineClients() {
    m_engine.local_service_layer().set_remote_config(nullptr);
    m_engine.local_service_layer().set_image_downloads(nullptr);
    m_engine.local_service_layer().local_push().set_show({});
  }
  // The desktop's notification area shows push messages; the window runs pump_notifications.
  void show_on_desktop() {
    LocalPush& push = m_engine.local_service_layer().local_push();
    Engine* engine = &m_engine;
    m_notifications = std::make_unique<sdl::DesktopNotifications>(
        push, [engine](std::string_view line) { engine->log(line); });
    // The callback captures `this`, so this object must stay where it is until the destructor
    // clears it.
    push.set_show([this](const PushNotification& n) { m_notifications->show(n); });
  }
  // Does nothing until show_on_desktop has run, so a headless run shows no notifications.
  void pump_notifications() {
    if (m_notifications) m_notifications->pump();
  }

 private:
  void connect_push(Engine& engine, const std::string& cache_dir) {
    const std::string broker = services::settings::kPushBroker;
    if (broker.empty()) return;
    net::MqttPush::Options options;
    options.address = broker;
    options.topic = services::settings::kPushTopic;
    options.public_key = services::settings::kPushPublicKey;
    auto log = [&engine](std::string_view line) { engine.log(line); };
    options.client_id =
        net::stable_client_id(cache_dir.empty() ? "" : cache_dir + "push_client_id", log);
    // Without a cache folder, no file for seen messages is set.
    if (!cache_dir.empty()) options.seen_file = cache_dir + "push_seen";
    m_push = std::make_unique<net::MqttPush>(
        engine.mailbox(), engine.local_service_layer().local_push(), options,
        [&engine](std::string_view line) { engine.log(line); });
  }

  Engine& m_engine;
  // Destroyed from the bottom up: notifications, push, configuration, then downloads.
  std::unique_ptr<sdl::SdlImageDownloads> m_images;
  std::unique_ptr<net::HttpRemoteConfig> m_config;
  std::unique_ptr<net::MqttPush> m_push;
  std::unique_ptr<sdl::DesktopNotifications> m_notifications;
};
#else
// The browser build has no online clients of its own: no downloads, remote configuration or push.
class OnlineClients {
 public:
  // The same interface with empty bodies lets launch and play_headless use the class without
  // conditions of their own.
  OnlineClients(Engine&, const std::string&) {}
  void show_on_desktop() {}
  void pump_notifications() {}
};
#endif

// Gives the trailing slash that OnlineClients expects: "prefs" becomes "./" and "data/prefs"
// becomes "data/". An empty name stays empty, which keeps the configuration in memory.
static std::string folder_of(const std::string& file) {
  if (file.empty()) return {};
  const std::filesystem::path parent = std::filesystem::path(file).parent_path();
  return parent.empty() ? std::string("./") : parent.string() + "/";
}

// Script commands for the device's state and the parent gate.
static void add_game_commands(HeadlessDriver& driver, HeadlessDevice* device) {
  // In each command w[0] is the command's own name, so one argument means a size of 2. `device` is
  // null when the engine's device is not a HeadlessDevice; the device commands then still check
  // their arguments and succeed, changing nothing.
  driver.add_command("online", [device](const std::vector<std::string>& w, std::string& error) {
    if (w.size() != 2 || (w[1] != "0" && w[1] != "1")) return error = "usage: online 0|1", false;
    if (device) device->set_online(w[1] == "1");
    return true;
  });
  driver.add_command("installed", [device](const std::vector<std::string>& w, std::string&) {
    // The list is whatever follows the name; "installed" alone passes an empty one.
    if (device) device->set_installed_apps({w.begin() + 1, w.end()});
    return true;
  });
  // A push message from a file: opened from the notification area, or arriving in front.
  for (const char* name : {"push-open", "push-show"}) {
    // Worked out once per name and captured by value, since the callbacks run long after this
    // loop. `name` can be captured too, as it points to a string literal.
    const bool opened = std::string(name) == "push-open";
    driver.add_command(
        name, [&driver, opened, name](const std::vector<std::string>& w, std::string& error) {
          if (w.size() != 2) return error = std::string("usage: ") + name + " FILE", false;
          std::ifstream in(w[1], std::ios::binary);
          if (!in) return error = "cannot read " + w[1], false;
          std::stringstream payload;
          payload << in.rdbuf();
          LocalPush& push = driver.engine().local_service_layer().local_push();
          if (opened) {
            push.open(payload.str());
          } else {
            push.arrive(payload.str());
          }
          return true;
        });
  }
  // The device's local date and time from now on ("2026-01-05T23:59:30"); the virtual clock runs
  // on with the script's time.
  driver.add_command("clock", [device](const std::vector<std::string>& w, std::string& error) {
    std::int64_t local = 0;
    if (w.size() != 2 || !parse_local_time(w[1], local))
      return error = "usage: clock YYYY-MM-DD[THH:MM[:SS]]", false;
    if (device) device->set_local_time(local);
    return true;
  });
  // What a grown-up does: read a code label and tap the digit button whose word names it.
  driver.add_command("tap-digit", [&driver](const std::vector<std::string>& w, std::string& error) {
    if (w.size() != 2) return error = "usage: tap-digit LABEL", false;
    Object* label = driver.resolve(w[1], error);
    if (!label) return false;
    const auto* text = label->get<Text>();
    const std::string shown = text ? text->text() : std::string();
    // Exactly one character from 0 to 9 is accepted; a label without Text counts as empty and
    // fails here.
    if (shown.size() != 1 || shown[0] < '0' || shown[0] > '9')
      return error = w[1] + " shows no digit", false;
    Object* buttons = driver.resolve("Code_Parent", error);
    if (!buttons) return false;
    for (auto& button : buttons->children()) {
      // A button on its way out may still be among the children, so it is passed over.
      Object* word = button->removing() ? nullptr : button->find_child("word");
      const auto* word_text = word ? word->get<Text>() : nullptr;
      // Compares numbers, not text: a label showing "7" gives '7' - '0' = 7, and the first button
      // whose word stands for 7 is tapped.
      if (word_text && parental::digit_of_word(word_text->text()) == shown[0] - '0') {
        driver.tap(*button);
        return true;
      }
    }
    return error = "no digit button reads " + shown, false;
  });
}

// A file named by --prefs must be one the store can keep: something else there (a device, a FIFO,
// a folder) is refused rather than left to a run that could never save, and a folder that does
// not exist yet is made, for the owner alone.
static bool prepare_prefs_file(const std::string& file, std::string& error) {
  namespace fs = std::filesystem;
  if (safe_file::kind_of(file) == safe_file::Kind::NotAFile) {
    error = "--prefs " + file + " is not a regular file (a folder, FIFO or device); name a file";
    return false;
  }
  const fs::path folder = fs::path(file).parent_path();
  // A bare file name has no folder part and lands in the current directory, so there is nothing to
  // make.
  if (folder.empty()) return true;
  std::error_code failure;
  if (fs::is_directory(folder, failure)) return true;
  fs::path made;
  // Grows the path one part at a time: "a/b/prefs" checks "a", then "a/b", and makes those that
  // are not there with mode 0700.
  for (const fs::path& step : folder) {
    made /= step;
    if (fs::is_directory(made, failure)) continue;
    // EEXIST is let through because another process may have made the folder since the check. If
    // something other than a folder holds the name, the test after the loop reports it.
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "--prefs " + file + ": cannot make the folder " + made.string() + " (" +
              std::strerror(errno) + ")";
      return false;
    }
  }
  if (!fs::is_directory(folder, failure)) {
    error = "--prefs " + file + ": " + folder.string() + " is not a folder";
    return false;
  }
  return true;
}

static int play_headless(const LaunchOptions& o, std::ostream* trace, std::ostream& out,
                         std::ostream& errors) {
  // Declared first so that it is destroyed last: the clients, the driver and the callbacks below
  // all refer to it.
  Engine engine(Engine::Options{o.seed});
  engine.trace().set_stream(trace);
  auto* device = dynamic_cast<HeadlessDevice*>(&engine.device());
  if (device)
    device->set_screen_size(
        {static_cast<float>(o.screen_width), static_cast<float>(o.screen_height)});
  if (!o.prefs_file.empty()) engine.prefs().open(o.prefs_file);
  OnlineClients online(engine, folder_of(o.prefs_file));
  load_assets(engine, o.assets_dir);
  register_scenes(engine);

  int first = 0;
  int target = -1;
  // `target` stays -1 when no scene is asked for, and is assigned inside the condition otherwise.
  // This has to follow register_scenes, which fills the catalogue being searched.
  if (!o.scene.empty() && (target = resolve_scene(engine, o.scene)) < 0)
    return usage_error(errors, "no scene " + o.scene + " (scenes: " + scene_names(engine) + ")");

  HeadlessDriver driver(engine);
  // The stream has every line; memory keeps only what expect-log may still ask for.
  engine.trace().set_keep_lines(false);
  sdl::Screenshots screenshots(o.assets_dir);
  // Captures locals by reference; this holds because the driver runs its script before the
  // function returns.
  driver.set_screenshot([&engine, &screenshots](const std::string& path, std::string& error) {
    return screenshots.save(engine, path, error);
  });
  add_game_commands(driver, device);
  engine.load_scene(first);
  driver.step();
  // The first scene has made the persistent objects; now open the one asked for.
  if (target >= 0 && target != first) {
    engine.load_scene(target);
    driver.step();
  }

  // Without a script the run ends once the scenes have opened, with status 0.
  if (o.script.empty()) return 0;
  if (o.script == "-") return driver.run_script(std::cin, out, errors);
  std::ifstream script(o.script);
  // A folder opens like a file and reads as empty.
  if (!script || std::filesystem::is_directory(o.script))
    return usage_error(errors, "cannot read script " + o.script);
  return driver.run_script(script, out, errors);
}

static int run_headless(const LaunchOptions& o, std::ostream& out, std::ostream& errors) {
  // The stream lives here, outside play_headless, because the engine there keeps a pointer to it.
  // By the time it is flushed below, the engine is gone and has written its last line.
  std::ofstream trace_file;
  std::ostream* trace = nullptr;
  if (o.trace == "-") {
    // With "-", trace lines share standard output with what the script prints.
    trace = &out;
  } else if (!o.trace.empty()) {
    trace_file.open(o.trace);
    if (!trace_file) return usage_error(errors, "cannot write trace " + o.trace);
    trace = &trace_file;
  }
  const int status = play_headless(o, trace, out, errors);
  // A trace that did not reach its file is a failed run, as a screenshot that could not be saved.
  if (trace && !trace->flush()) {
    errors << "numbloom: cannot write trace " << (o.trace == "-" ? "to standard output" : o.trace)
           << '\n';
    // A status that already tells of a failure is kept, so 2 stays 2; only 0 turns into 1.
    return status == 0 ? 1 : status;
  }
  return status;
}

int launch(const LaunchOptions& o, std::ostream& out, std::ostream& errors) {
  if (o.version) return out << "numbloom " << NUMBLOOM_VERSION << '\n', 0;
  if (o.help) return out << kUsage << '\n' << kHelp, 0;
  std::string error;
  // Done before the mode is chosen, since both modes use the file, and before an engine exists, so
  // that a bad path stops the run early.
  if (!o.prefs_file.empty() && !prepare_prefs_file(o.prefs_file, error))
    return usage_error(errors, error);
  if (o.headless) return run_headless(o, out, errors);
  Engine engine(Engine::Options{o.seed});
  engine.trace().set_keep_lines(false);
  engine.trace().set_log_echo(ErrorEcho(std::cerr));
  // Beside the preferences, which the window opens in the same folder.
  std::string cache_dir;
  // SDL returns a path ending in a separator, as OnlineClients needs, or null on failure, which
  // leaves `cache_dir` empty and the configuration in memory. The string belongs to SDL's
  // allocator, hence SDL_free once it is copied.
  if (char* dir = SDL_GetPrefPath("Numbloom", "numbloom")) {
    cache_dir = dir;
    SDL_free(dir);
  }
  OnlineClients online(engine, cache_dir);
  load_assets(engine, o.assets_dir);
  register_scenes(engine);
  engine.load_scene(0);
  sdl::WindowOptions w;
  w.width = o.window_width;
  w.height = o.window_height;
  w.fullscreen = o.fullscreen;
  w.assets_dir = o.assets_dir;
  // Only passed on: unlike the headless run, this function does not open the preferences itself.
  w.prefs_file = o.prefs_file;
  online.show_on_desktop();
  // Captures `online` by reference, which lasts because run_window returns before the locals here
  // are destroyed.
  w.each_frame = [&online] { online.pump_notifications(); };
  return sdl::run_window(engine, w);
}

}  // namespace nb::app
