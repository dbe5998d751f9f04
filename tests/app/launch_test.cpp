// The command line and the headless runner seen from outside: every mistake is one clear line and
// a failing exit status, never a silent success or a run that does not end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/launch.h"

namespace nb::app {
namespace {

namespace fs = std::filesystem;

// Calls parse_launch directly, with no process started. A row with a message must be refused with
// exactly that text, and a row with null must be accepted, so one table covers options of the
// wrong mode, missing values and valid mixes.
TEST(CommandLine, OptionsOfTheOtherModeAndEmptyValuesAreRefused) {
  const struct {
    std::vector<std::string> args;
    const char* error;  // null: accepted
  } cases[] = {
      {{"--headless", "--scene", ""}, "--scene needs a value"},
      {{"--headless", "--prefs", ""}, "--prefs needs a value"},
      {{"--headless", "--script", ""}, "--script needs a value"},
      {{"--headless", "--trace", ""}, "--trace needs a value"},
      {{"--script", "play.nbs"}, "--script needs --headless"},
      {{"--trace", "-"}, "--trace needs --headless"},
      {{"--scene", "Home"}, "--scene needs --headless"},
      {{"--screen", "800x600"}, "--screen needs --headless"},
      {{"--headless", "--window", "800x600"}, "--window is for the window, not --headless"},
      {{"--headless", "--fullscreen"}, "--fullscreen is for the window, not --headless"},
      {{"--prefs", "mine.json", "--seed", "5", "--window", "800x600"}, nullptr},
      {{"--headless", "--prefs", "mine.json", "--scene", "Home", "--script", "-"}, nullptr},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto options = parse_launch(c.args, error);
    std::string line;
    // Brackets keep the argument boundaries visible in a failure, so an argument that is empty or
    // holds spaces can still be told apart from its neighbours.
    for (const auto& a : c.args) line += "[" + a + "] ";
    if (!c.error) {
      // A fatal check, because the next line dereferences options. It ends the whole test, so the
      // rows after a wrongly refused one are not tried.
      ASSERT_TRUE(options) << line << error;
      // Holds for every accepted row, so a new one must also pass --prefs mine.json or this check
      // has to change.
      EXPECT_EQ(options->prefs_file, "mine.json") << line;
      continue;
    }
    EXPECT_FALSE(options) << line;
    EXPECT_EQ(error, c.error) << line;
  }
}

// Six lines go in and four come out. The last UnavailableMissing is dropped although
// UnavailableOther came in between, so remembering just the latest status would not pass. CORRECT
// comes out both times, because the once-a-run rule covers the remote configuration status alone.
TEST(ErrorEcho, TheRemoteConfigurationStatusIsSaidOnceARunEveryOtherLineEachTime) {
  std::ostringstream out;
  ErrorEcho echo(out);
  for (const char* line :
       {"Could not resolve all remote configuration dependencies: UnavailableMissing", "CORRECT",
        "Could not resolve all remote configuration dependencies: UnavailableMissing", "CORRECT",
        "Could not resolve all remote configuration dependencies: UnavailableOther",
        "Could not resolve all remote configuration dependencies: UnavailableMissing"})
    echo(line);
  EXPECT_EQ(out.str(),
            "Could not resolve all remote configuration dependencies: UnavailableMissing\n"
            "CORRECT\nCORRECT\n"
            "Could not resolve all remote configuration dependencies: UnavailableOther\n");
}

// What one run left behind: its exit status and all it wrote to standard error. A status of -1
// means that no normal exit was seen.
struct Outcome {
  int status = -1;
  std::string errors;
};

// Gives each test a folder of its own, named after the process id and the test, so that tests
// running side by side do not overwrite each other's scripts and output.
struct Runner : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("numbloom_launch_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by a run that was cut off could have the same
    // name. Removing a path that does not exist is no error.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the executable under `env` with `args`; a run that would not end is stopped after a
  // minute (status 124).
  Outcome run(const std::string& env, const std::string& args) const {
    const fs::path err = dir / "errors.txt";
    // The shell reads this line, so args is split at spaces and may use quotes, as the '' of one
    // caller does; a path with a space would fall apart. The text in env comes first and may be
    // plain assignments or a whole env command. Both output files are overwritten by each run, so
    // read them before the next one.
    const std::string command = env + " timeout 60 " + NUMBLOOM_EXE + " " + args + " > " +
                                (dir / "out.txt").string() + " 2> " + err.string();
    const int raw = std::system(command.c_str());
    Outcome r;
    // std::system returns a wait status, not the exit code. On Linux an exit with 1 arrives as
    // 256, and WEXITSTATUS turns it back into 1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(err);
    r.errors.assign(std::istreambuf_iterator<char>(in), {});
    return r;
  }
  // Every call writes the same file, so just the latest script exists: run it before asking for
  // another. The unnamed stream is closed at the end of its statement, so the text is on disk
  // before the path is returned.
  std::string script(const std::string& text) const {
    const fs::path file = dir / "script.nbs";
    std::ofstream(file) << text;
    return file.string();
  }
};

// A mistake inside a script ends with status 1, unlike the 2 of a command line mistake. The
// /dev/full row needs a path that opens but refuses every write, so the failure appears only while
// saving.
TEST_F(Runner, EveryScriptMistakeFailsWithItsLine) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"wait 0.1\nscreenshot /dev/full\n", "script line 2: screenshot /dev/full\n  cannot save"},
      {"wait 0.1\nexpect-log \"never closed\n",
       "script line 2: expect-log \"never closed\n  a quote is not closed"},
      {"wait 1e308\n", "script line 1: wait 1e308\n  not a duration from 0 to 3600 seconds"},
      {"wait 1e17\n", "script line 1: wait 1e17\n  not a duration from 0 to 3600 seconds"},
      {"hold 3601\n", "script line 1: hold 3601\n  not a duration from 0 to 3600 seconds"},
      {"wait -1\n", "not a duration from 0 to 3600 seconds"},
  };
  for (const auto& c : cases) {
    const Outcome r = run("", "--headless --script " + script(c.script));
    EXPECT_EQ(r.status, 1) << c.script << r.errors;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.script << r.errors;
  }
  // The upper limit itself is accepted: 3600 passes where 3601 was refused. Status 0 rather than
  // 124 also shows that the wait does not take real time, as the run is cut off after 60 seconds.
  const Outcome fine = run("", "--headless --script " + script("wait 3600\n"));
  EXPECT_EQ(fine.status, 0) << fine.errors;
}

TEST_F(Runner, CommandLineMistakesFailBeforeTheGameStarts) {
  // A folder can be neither read as a script nor written as a trace, whoever runs the test,
  // whereas file permissions would not stop root.
  fs::create_directories(dir / "folder");
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {"--headless --script " + (dir / "folder").string(),
       "numbloom: cannot read script " + (dir / "folder").string()},
      {"--headless --scene ''", "numbloom: --scene needs a value"},
      {"--script " + script("wait 1\n"), "numbloom: --script needs --headless"},
      {"--headless --scene Nowhere",
       "numbloom: no scene Nowhere (scenes: 0 Intro, 1 scene2, 2 Home, 3 Counting, 4 Compare, "
       "5 Arrangement, 6 AddSubMenu, 7 PracticeMenu, 8 PuzzleQuiz, 9 Fun, 10 PracticeTest, "
       "11 Playground)\n"},
      {"--headless --scene 12", "numbloom: no scene 12 (scenes: 0 Intro,"},
      {"--headless --trace " + (dir / "folder").string(),
       "numbloom: cannot write trace " + (dir / "folder").string() + "\n"},
      {"--bogus", "numbloom: unknown option --bogus\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = run("", c.args);
    EXPECT_EQ(r.status, 2) << c.args << r.errors;
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the errors begin with the message. The scene 12 row is one past the last index, 11.
    EXPECT_EQ(r.errors.rfind(c.message, 0), 0u) << c.args << r.errors;
    // The reason, then the usage, and nothing else.
    const auto usage = r.errors.find('\n') + 1;
    // Without a line break, npos + 1 wraps to 0 and the text is compared from its start, which
    // fails here instead of throwing. The 16 characters are the length of the expected prefix and
    // keep a failure short to read.
    EXPECT_EQ(r.errors.substr(usage, 16), "usage: numbloom ") << c.args << r.errors;
    EXPECT_EQ(r.errors.substr(usage), kUsage) << c.args;
  }
}

// Some rows add options that would fail by themselves, such as a script that does not exist or
// --script without --headless. Status 0 shows that the question is answered before those are
// judged.
TEST_F(Runner, HelpAndVersionAnswerOnStandardOutputAndRunNothing) {
  const struct {
    std::string args;
    std::string start;  // what standard output begins with
    const char* also;   // and holds further on
  } cases[] = {
      {"--help", "usage: numbloom [--fullscreen]", "F11 or Alt+Enter toggles full screen"},
      {"-h --headless --script /nonexistent", "usage: numbloom [--fullscreen]", "--assets DIR"},
      {"--version", "numbloom 0.1\n", ""},
      // Even beside a mistake of the other mode: asking is never wrong.
      {"--version --script x.nbs", "numbloom 0.1\n", ""},
  };
  for (const auto& c : cases) {
    // No display: a window opened by mistake would fail with status 1.
    const Outcome r = run("env -u DISPLAY -u WAYLAND_DISPLAY", c.args);
    EXPECT_EQ(r.status, 0) << c.args << r.errors;
    EXPECT_EQ(r.errors, "") << c.args;
    std::ifstream in(dir / "out.txt");
    const std::string out(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(out.rfind(c.start, 0), 0u) << c.args << out;
    EXPECT_NE(out.find(c.also), std::string::npos) << c.args << out;
  }
}

// Covers a folder with something in it, a FIFO and a device. Opening a FIFO can block until its
// other end is opened, so a check that simply opened the file might hang until the time limit.
TEST_F(Runner, APreferenceFileThatIsNoFileIsRefusedAndLeftAlone) {
  fs::create_directories(dir / "folder");
  std::ofstream(dir / "folder" / "homework.txt") << "mine";
  ::mkfifo((dir / "fifo").c_str(), 0644);
  for (const fs::path& named : {dir / "folder", dir / "fifo", fs::path("/dev/null")}) {
    // Looks at the path itself without opening it or following links. Comparing the type
    // afterwards shows whether the run put a regular file in its place.
    const auto before = fs::symlink_status(named).type();
    const Outcome r = run("", "--headless --prefs " + named.string());
    EXPECT_EQ(r.status, 2) << named << r.errors;
    EXPECT_EQ(r.errors.rfind("numbloom: --prefs " + named.string() +
                                 " is not a regular file (a folder, FIFO or device); name a file\n",
                             0),
              0u)
        << r.errors;
    EXPECT_EQ(fs::symlink_status(named).type(), before) << named;
    EXPECT_FALSE(fs::exists(named.string() + ".lock")) << named;
  }
  EXPECT_TRUE(fs::exists(dir / "folder" / "homework.txt"));
}

TEST_F(Runner, APreferenceFolderThatDoesNotExistIsMadeForTheOwnerAlone) {
  const fs::path file = dir / "new" / "deeper" / "prefs.json";
  const Outcome r =
      run("", "--headless --prefs " + file.string() + " --script " + script("wait 1\n"));
  EXPECT_EQ(r.status, 0) << r.errors;
  // The mask drops the set-group-id bit, which a new folder may inherit: 02700 becomes 0700, equal
  // to owner_all.
  EXPECT_EQ(fs::status(dir / "new" / "deeper").permissions() & fs::perms::all,
            fs::perms::owner_all);

  // A plain file standing where a folder is needed cannot be mended by making folders, so the run
  // is refused with status 2.
  std::ofstream(dir / "plain") << "x";
  const Outcome refused = run("", "--headless --prefs " + (dir / "plain" / "prefs.json").string());
  EXPECT_EQ(refused.status, 2) << refused.errors;
  EXPECT_EQ(refused.errors.rfind("numbloom: --prefs " + (dir / "plain" / "prefs.json").string() +
                                     ": " + (dir / "plain").string() + " is not a folder\n",
                                 0),
            0u)
      << refused.errors;
}

// /dev/full can be opened, so the failure comes with the writing and the status is 1. A folder
// given as the trace is refused at the start with 2.
TEST_F(Runner, ATraceThatCannotBeWrittenFailsTheRun) {
  const Outcome r = run("", "--headless --trace /dev/full --script " + script("wait 1\n"));
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_NE(r.errors.find("numbloom: cannot write trace /dev/full\n"), std::string::npos)
      << r.errors;
  const Outcome fine = run(
      "", "--headless --trace " + (dir / "trace.txt").string() + " --script " + script("wait 1\n"));
  EXPECT_EQ(fine.status, 0) << fine.errors;
  EXPECT_GT(fs::file_size(dir / "trace.txt"), 0u);
}

TEST_F(Runner, TheWindowWithoutADisplayFailsAtOnceNamingIt) {
  // Points the data folders into the test's own folder, so a run does not touch the preferences of
  // whoever runs the tests.
  const std::string home = "HOME=" + dir.string() + " XDG_DATA_HOME=" + dir.string() +
                           " LSAN_OPTIONS=suppressions=" + NUMBLOOM_TEST_DATA + "/lsan.supp";
  const struct {
    std::string display;
    const char* message;
  } cases[] = {
      {"", "No display for the window: neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"DISPLAY=:4711", "No display for the window: cannot connect to DISPLAY=:4711"},
  };
  for (const auto& c : cases) {
    // env applies its -u options before its assignments, so DISPLAY=:4711 is set after the
    // inherited value is removed. SDL_VIDEODRIVER is cleared because an inherited one could choose
    // a driver that needs no display, and the dummy audio driver does without a sound device.
    const Outcome r =
        run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy " + home +
                " " + c.display,
            "");
    EXPECT_EQ(r.status, 1) << c.display << r.errors;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
  }
}

}  // namespace
}  // namespace nb::app
