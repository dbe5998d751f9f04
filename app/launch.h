// Start-up of the game executable: the command line, the headless runner and the window.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nb::app {

struct LaunchOptions {
  bool headless = false;
  std::uint64_t seed = 1;
  std::string prefs_file;  // empty: in memory (headless) or the user's data folder (window)
  std::string scene;       // build index or name to open right after the first scene
  std::string script;      // file, or "-" for standard input
  std::string trace;       // file, or "-" for standard output
  std::string assets_dir;
  bool fullscreen = false;
  int window_width = 1600;
  int window_height = 900;
  int screen_width = 1920;  // headless screen size
  int screen_height = 1080;
  bool help = false;  // --help: the options and keys, nothing else
  bool version = false;
};

// Parses the command line; on a mistake returns nothing and writes why to `error`.
std::optional<LaunchOptions> parse_launch(const std::vector<std::string>& args, std::string& error);

// Runs the game as the options say; returns the exit status.
int launch(const LaunchOptions& options, std::ostream& out, std::ostream& errors);

// Where the game's assets are when no --assets names them: beside the executable's folder in a
// build tree, or in the data folder of the prefix it was installed to.
std::string default_assets_dir();

// Standard error as the window's debug log: every line, except that a status each visit of a scene
// repeats (the remote configuration's missing dependencies, in a build that names no address) is
// said once a run. The headless trace keeps every line.
class ErrorEcho {
 public:
  explicit ErrorEcho(std::ostream& out) : m_out(&out) {}
  void operator()(std::string_view line);

 private:
  std::ostream* m_out;
  std::set<std::string, std::less<>> m_said;
};

extern const char* const kUsage;
// What --help prints: the usage, every option and the keys of the window.
extern const char* const kHelp;

// A mistake on the command line: the reason and the usage on `errors`; returns exit status 2.
int usage_error(std::ostream& errors, const std::string& reason);

}  // namespace nb::app
