// The sound channels in virtual time, and the durability of the preference store.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "tests/platform/harness.h"

namespace nb::test {
namespace {

TEST(Audio, MutedClipsAreLostButStillTakeTheirTime) {
  World world;
  auto& sound = world.engine.audio().sound();
  world.engine.audio().library().add("drop", 0.5);
  const Clip drop = world.engine.audio().library().clip("drop", "Drop_clip");

  sound.set_muted(true);
  sound.play(drop);
  EXPECT_TRUE(sound.is_playing());  // the win sequences wait the same with the sound off
  sound.set_muted(false);
  world.driver.run_for(0.5);
  EXPECT_FALSE(sound.is_playing());
  sound.play(drop);
  world.driver.run_for(0.2);
  sound.stop();
  EXPECT_FALSE(sound.is_playing());
  EXPECT_EQ(world.trace("sound"),
            (std::vector<std::string>{"sound Drop_clip muted", "sound Drop_clip"}));
  EXPECT_EQ(world.trace("mute"), (std::vector<std::string>{"sound 1", "sound 0"}));
}

TEST(Audio, OverlappingClipsKeepTheChannelBusyUntilTheLastEnds) {
  World world;
  auto& lib = world.engine.audio().library();
  lib.add("long", 1.0);
  lib.add("short", 0.2);
  auto& sound = world.engine.audio().sound();
  sound.play(lib.clip("long", "a"));
  world.driver.run_for(0.5);
  sound.play(lib.clip("short", "b"));
  world.driver.run_for(0.3);
  EXPECT_TRUE(sound.is_playing());
  world.driver.run_for(0.25);
  EXPECT_FALSE(sound.is_playing());
}

TEST(Audio, TheDuckerFallsWithinItsAttackHoldsThenRisesOverItsRelease) {
  Ducker ducker;
  // Down at 100 dB a second, held 0.2 s after the voice, up at 8 dB per 0.35 s.
  const struct {
    bool voice;
    double seconds;
    float db;
  } steps[] = {
      {false, 1.0, 0},       {true, 0.04, -4},      {true, 0.1, -8},       {false, 0.1, -8},
      {true, 0.5, -8},       {false, 0.2, -8},      {false, 0.1, -5.714f}, {false, 0.2, -1.143f},
      {true, 0.02, -3.143f}, {false, 0.3, -0.857f}, {false, 1, 0},
  };
  for (const auto& step : steps) {
    ducker.advance(step.voice, step.seconds);
    EXPECT_NEAR(ducker.level_db(), step.db, 0.01f) << step.voice << " for " << step.seconds;
  }
  ducker.advance(true, 1);
  EXPECT_NEAR(ducker.gain(), 0.398f, 0.001f);
}

// Records what the channels tell the sound card.
struct GainLog : AudioBackend {
  std::vector<float> gains;
  void play(int, const Clip&, bool) override {}
  void stop(int) override {}
  void set_muted(int, bool) override {}
  void set_duck_gain(float gain) override { gains.push_back(gain); }
};

TEST(Audio, AVoiceDucksTheMusicAndEffectsUntilShortlyAfterItEnds) {
  World world;
  GainLog card;
  world.engine.set_audio_backend(&card);
  auto& audio = world.engine.audio();
  audio.library().add("line", 1.0);
  audio.library().add("pop", 0.2);
  audio.library().mark_unspoken("pop");
  const Clip line = audio.library().clip("line", "line");
  EXPECT_TRUE(line.voice);
  EXPECT_FALSE(audio.library().clip("pop", "pop").voice);

  audio.sound().play(audio.library().clip("pop", "pop"));
  world.driver.run_for(0.5);
  EXPECT_TRUE(world.trace("duck").empty());
  EXPECT_FLOAT_EQ(audio.ducker().level_db(), 0);

  audio.sound().play(line);
  world.driver.run_for(0.1);
  EXPECT_FLOAT_EQ(audio.ducker().level_db(), -8);
  EXPECT_NEAR(card.gains.back(), 0.398f, 0.001f);
  EXPECT_EQ(world.trace("duck"), std::vector<std::string>{"1"});
  // The voice ends at 1 s; the hold keeps the level to 1.2 s, the release brings it back by 1.55.
  world.driver.run_for(1.05);
  EXPECT_FLOAT_EQ(audio.ducker().level_db(), -8);
  world.driver.run_for(0.45);
  EXPECT_FLOAT_EQ(audio.ducker().level_db(), 0);
  EXPECT_FLOAT_EQ(card.gains.back(), 1);
  EXPECT_EQ(world.trace("duck"), (std::vector<std::string>{"1", "0"}));

  // A voice that is not heard asks nothing of the others.
  audio.sound().set_muted(true);
  audio.sound().play(line);
  world.driver.run_for(0.3);
  EXPECT_FLOAT_EQ(audio.ducker().level_db(), 0);
  world.engine.set_audio_backend(nullptr);
}

TEST(Audio, TheIndexGivesDurationsAndUnknownClipsAreMarked) {
  const auto dir = std::filesystem::temp_directory_path() / "nb_audio_index";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "index.tsv") << "id\tduration_ms\nnumber_3\t640\nbroken\tx\n";
  ClipLibrary lib;
  ASSERT_TRUE(lib.load_index((dir / "index.tsv").string()));
  EXPECT_DOUBLE_EQ(lib.clip("number_3", "number_sound[3]").seconds, 0.64);
  EXPECT_FALSE(lib.has("broken"));
  World world;
  world.engine.audio().sound().play(lib.clip("nope", "Right_ans[9]"));
  EXPECT_EQ(world.trace("sound"), std::vector<std::string>{"sound Right_ans[9] missing"});
  EXPECT_FALSE(world.engine.audio().sound().is_playing());
  std::filesystem::remove_all(dir);
}

TEST(Audio, TheIndexRefusesDurationsThatAreNegativeOrLongerThanFiveMinutes) {
  const auto dir = std::filesystem::temp_directory_path() / "nb_audio_bounds";
  std::filesystem::create_directories(dir);
  const struct {
    const char* id;
    const char* ms;
    bool kept;
  } cases[] = {
      {"zero", "0", true},
      {"music", "300000", true},
      {"negative", "-1", false},
      {"just_over", "300001", false},
      {"a_day", "86400000", false},
      {"largest_long", "9223372036854775807", false},  // overflowed the tick count
      {"past_long", "99999999999999999999", false},
      {"fraction", "1.5", false},
      {"words", "long", false},
  };
  {
    std::ofstream index(dir / "index.tsv");
    index << "id\tduration_ms\n";
    for (const auto& c : cases) index << c.id << '\t' << c.ms << '\n';
  }
  ClipLibrary lib;
  std::vector<std::string> logs;
  ASSERT_TRUE(lib.load_index((dir / "index.tsv").string(),
                             [&](std::string_view line) { logs.emplace_back(line); }));
  std::size_t refused = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(lib.has(c.id), c.kept) << c.id;
    if (c.kept) continue;
    ASSERT_GT(logs.size(), refused);
    EXPECT_NE(logs[refused].find(std::string("Clip \"") + c.id + "\""), std::string::npos)
        << logs[refused];
    ++refused;
  }
  EXPECT_EQ(logs.size(), refused);
  EXPECT_DOUBLE_EQ(lib.clip("music", "BGMusic").seconds, 300);
  World world;
  world.engine.audio().sound().play(lib.clip("largest_long", "number_sound[3]"));
  EXPECT_FALSE(world.engine.audio().sound().is_playing());
  std::filesystem::remove_all(dir);
}

struct Prefs : ::testing::Test {
  std::filesystem::path dir;
  std::string file;
  std::vector<std::string> logs;
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("nb_prefs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    file = (dir / "prefs.json").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  PreferenceStore open() {
    PreferenceStore store;
    store.set_log([this](std::string_view l) { logs.emplace_back(l); });
    store.open(file);
    return store;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void write(const std::string& text) const {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }
  // The copies of damaged files beside the store, oldest first.
  std::vector<std::string> copies() const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.path().filename().string().rfind("prefs.json.damaged", 0) == 0)
        out.push_back(entry.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string newest_copy() const {
    const auto all = copies();
    return all.empty() ? std::string() : read(all.back());
  }
  void remove_copies() const {
    for (const auto& copy : copies()) std::filesystem::remove_all(copy);
  }
};

TEST_F(Prefs, ValuesPersistAcrossRunsAndKeysAreCaseSensitive) {
  {
    auto store = open();
    EXPECT_EQ(store.get_int("music_val", 1), 1);  // absent: the reader's default
    store.set_int("GIRl", 1);
    store.set_int("music_val", 0);
  }
  auto store = open();
  EXPECT_EQ(store.get_int("GIRl"), 1);
  EXPECT_EQ(store.get_int("GIRL"), 0);
  EXPECT_EQ(store.get_int("music_val", 1), 0);
  EXPECT_TRUE(logs.empty());
}

TEST_F(Prefs, ACrashMidWriteLosesNothingThatWasSaved) {
  {
    auto store = open();
    store.set_int("Count_hint", 1);
    store.set_int("BOY", 1);
    store.fail_next_save_after(5);  // the process dies five bytes into the next save
    store.set_int("Privacy", 1);
  }
  auto store = open();
  EXPECT_EQ(store.get_int("Count_hint"), 1);
  EXPECT_EQ(store.get_int("BOY"), 1);
  EXPECT_EQ(store.get_int("Privacy"), 0);  // only the write in flight is gone
}

TEST_F(Prefs, OnlyWritesThatReachedTheFileAreAnnouncedAsSaved) {
  int saved = 0;
  PreferenceStore memory;
  memory.set_on_saved([&saved] { ++saved; });
  memory.set_int("BOY", 1);
  EXPECT_EQ(saved, 0);  // nothing to copy out of a store without a file

  auto store = open();
  store.set_on_saved([&saved] { ++saved; });
  store.set_int("BOY", 1);
  store.set_int("music_val", 0);
  EXPECT_EQ(saved, 2);
  store.fail_next_save_after(5);
  store.set_int("Privacy", 1);
  EXPECT_EQ(saved, 2);
  store.set_int("Privacy", 1);
  EXPECT_EQ(saved, 3);
}

TEST_F(Prefs, ADamagedFileGivesDefaultsOneLogLineAndIsKept) {
  const struct {
    const char* damage;
    int boy;  // what survives of it
  } cases[] = {
      {"{\"BOY\": 1, \"GIR", 1},  // cut short after a whole pair: the pair is kept
      {"{\"BOY\": 12", 0},        // cut inside a value: "12" may have been "123"
      {"\x01\x02garbage", 0},    {"[1,2,3]", 0}, {"{\"BOY\": \"yes\"}", 0},
  };
  for (const auto& c : cases) {
    logs.clear();
    remove_copies();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.damage;
    auto store = open();
    EXPECT_EQ(store.get_int("BOY"), c.boy) << c.damage;
    EXPECT_EQ(store.get_int("music_val", 1), 1) << c.damage;
    ASSERT_EQ(logs.size(), 1u) << c.damage;
    EXPECT_NE(logs[0].find("damaged"), std::string::npos);
    EXPECT_EQ(newest_copy(), c.damage);
    store.set_int("BOY", 2);  // the store works again from there
    EXPECT_EQ(open().get_int("BOY"), 2);
  }
}

TEST_F(Prefs, AFileThatCannotBeReadIsLeftAloneForTheWholeRun) {
  struct Case {
    const char* what;
    std::function<bool(const std::string&)> make;  // false: not possible here
  };
  const Case cases[] = {
      // Reading the start of one's own address space fails with an I/O error, even as root.
      {"an I/O error",
       [](const std::string& f) { return ::symlink("/proc/self/mem", f.c_str()) == 0; }},
      {"no read permission",
       [](const std::string& f) {
         std::ofstream(f) << "{\"counting_medal\": 1}";
         return ::chmod(f.c_str(), 0) == 0 && ::geteuid() != 0;
       }},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(file);
    logs.clear();
    if (!c.make(file)) continue;
    const auto before = std::filesystem::symlink_status(file);
    {
      auto store = open();
      EXPECT_TRUE(store.memory_only()) << c.what;
      store.set_int("BOY", 1);
      store.set_int("Count_hint", 1);
      EXPECT_EQ(store.get_int("BOY"), 1) << c.what;  // the run goes on with its changes
    }
    ASSERT_EQ(logs.size(), 1u) << c.what;
    EXPECT_NE(logs[0].find("Cannot read preference file " + file), std::string::npos) << logs[0];
    const auto after = std::filesystem::symlink_status(file);
    EXPECT_EQ(after.type(), before.type()) << c.what;
    EXPECT_EQ(after.permissions(), before.permissions()) << c.what;
    EXPECT_TRUE(copies().empty()) << c.what;
    if (!std::filesystem::is_symlink(file))
      std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  }
}

TEST_F(Prefs, OnlyTheBadValuesAreDroppedAndTheOriginalIsKept) {
  const struct {
    const char* value;
    bool kept;
    int reads;
  } cases[] = {
      {"1e2", false, 0},
      {"1.0", false, 0},
      {"\"yes\"", false, 0},
      {"true", false, 0},
      {"null", false, 0},
      {"[1]", false, 0},
      {"{\"a\": 1}", false, 0},
      {"4294967297", false, 0},            // would wrap to 1
      {"2147483648", false, 0},            // one past the largest
      {"-2147483649", false, 0},           // one below the smallest
      {"18446744073709551617", false, 0},  // past 64 bits
      // Values the JSON reader itself refuses cost their own key only.
      {"1E400", false, 0},
      {"-1e309", false, 0},
      {"\"\\ud800\"", false, 0},   // a lone surrogate
      {"\"\xff\xfe\"", false, 0},  // bytes that are not UTF-8
      {"01", false, 0},
      {"+1", false, 0},
      {"", false, 0},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483648},
      {"20", true, 20},
  };
  for (const auto& c : cases) {
    logs.clear();
    remove_copies();
    const std::string text =
        std::string("{\"counting_medal\": 1, \"Win_medal\": ") + c.value + ", \"Privacy\": 1}";
    write(text);
    std::optional<PreferenceStore> store = open();
    EXPECT_EQ(store->get_int("counting_medal"), 1) << c.value;
    EXPECT_EQ(store->get_int("Privacy"), 1) << c.value;
    EXPECT_EQ(store->has("Win_medal"), c.kept) << c.value;
    EXPECT_EQ(store->get_int("Win_medal"), c.reads) << c.value;
    if (c.kept) {
      EXPECT_TRUE(logs.empty()) << c.value;
      EXPECT_TRUE(copies().empty()) << c.value;
      continue;
    }
    ASSERT_EQ(logs.size(), 1u) << c.value;
    EXPECT_NE(logs[0].find("\"Win_medal\""), std::string::npos) << logs[0];
    EXPECT_EQ(newest_copy(), text) << c.value;
    store->set_int("BOY", 1);
    store.reset();
    auto again = open();
    EXPECT_EQ(again.get_int("counting_medal"), 1) << c.value;
    EXPECT_FALSE(again.has("Win_medal")) << c.value;
    EXPECT_EQ(logs.size(), 1u) << c.value;  // the rewritten file is clean
  }
}

TEST_F(Prefs, PlantedLinksBesideTheFileAreReplacedNeverFollowed) {
  const std::string victim = (dir / "victim").string();
  // The names the next copies of a damaged file may take, for the next few seconds.
  const auto copy_names = [this] {
    std::vector<std::string> names;
    for (int s = 0; s < 4; ++s) {
      const std::time_t t = std::time(nullptr) + s;
      std::tm tm{};
      gmtime_r(&t, &tm);
      char stamp[32];
      std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
      names.push_back(file + ".damaged-" + stamp);
    }
    return names;
  };
  for (const char* sibling : {".tmp", ".damaged", ".lock"}) {
    std::filesystem::remove(file);
    remove_copies();
    std::filesystem::remove(file + ".lock");
    std::ofstream(victim) << "precious";
    const std::string link = file + sibling;
    std::filesystem::remove(link);
    const std::string which = sibling;
    if (which == ".tmp") {
      // Planted while the game runs: at start a stale temporary file is removed anyway.
      {
        auto store = open();
        ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
        store.set_int("BOY", 1);
      }
      EXPECT_EQ(open().get_int("BOY"), 1);
    } else if (which == ".damaged") {
      for (const auto& name : copy_names()) ASSERT_EQ(::symlink(victim.c_str(), name.c_str()), 0);
      write("{\"BOY\": true}");
      open();
      std::vector<std::string> made;
      for (const auto& copy : copies())
        if (!std::filesystem::is_symlink(copy)) made.push_back(copy);
      ASSERT_EQ(made.size(), 1u);
      EXPECT_EQ(read(made[0]), "{\"BOY\": true}");
    } else {
      // A link at the lock's name must not turn the lock off.
      ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
      auto first = open();
      EXPECT_FALSE(first.memory_only());
      EXPECT_TRUE(open().memory_only());  // a second copy still finds it held
      first.set_int("BOY", 1);
      EXPECT_FALSE(std::filesystem::is_symlink(link));
    }
    EXPECT_EQ(read(victim), "precious") << sibling;
    EXPECT_FALSE(std::filesystem::is_symlink(file)) << sibling;
  }
}

// Something that is not a regular file is left exactly where it is and the run keeps its changes
// in memory; a regular file that is too large is moved aside and the run starts from defaults.
// Each case runs in a child process that an alarm ends, since a store that waited on a FIFO or
// read /dev/zero to the end would never return.
TEST_F(Prefs, OnlyASmallRegularFileIsRead) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    bool moved;
  } cases[] = {
      {"a FIFO", [](const std::string& f) { ::mkfifo(f.c_str(), 0644); }, false},
      {"a link to /dev/zero", [](const std::string& f) { ::symlink("/dev/zero", f.c_str()); },
       false},
      {"a device",
       [](const std::string& f) {
         // A copy of /dev/null, as a mistaken --prefs /dev/null would find it.
         if (::mknod(f.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
           ::symlink("/dev/null", f.c_str());
       },
       false},
      {"a folder",
       [](const std::string& f) {
         std::filesystem::create_directory(f);
         std::ofstream(f + "/homework.txt") << "mine";
       },
       false},
      {"a 2 MiB file",
       [](const std::string& f) {
         std::ofstream(f) << "{\"BOY\": 1, \"pad\": \"" << std::string(2 << 20, 'x') << "\"}";
       },
       true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(file);
    remove_copies();
    c.make(file);
    const auto kind = std::filesystem::symlink_status(file).type();
    EXPECT_EXIT(
        {
          ::alarm(20);
          auto store = open();
          const bool fresh = store.get_int("BOY") == 0 && store.memory_only() == !c.moved;
          store.set_int("Privacy", 1);
          const bool one_line =
              logs.size() == 1 &&
              logs[0].find(c.moved ? "moved it aside to " + file + ".damaged-"
                                   : "is not a regular file") != std::string::npos;
          const bool saved =
              !c.moved || (std::filesystem::is_regular_file(file) && open().get_int("Privacy"));
          std::exit(fresh && one_line && saved ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.what;
    if (c.moved) {
      ASSERT_EQ(copies().size(), 1u) << c.what;
      EXPECT_EQ(std::filesystem::symlink_status(copies()[0]).type(), kind) << c.what;
    } else {
      EXPECT_TRUE(copies().empty()) << c.what;
      EXPECT_EQ(std::filesystem::symlink_status(file).type(), kind) << c.what;
    }
    if (std::string(c.what) == "a folder") {
      EXPECT_EQ(read(file + "/homework.txt"), "mine");
    }
  }
}

TEST_F(Prefs, EachDamagedFileGetsACopyOfItsOwnAndOnlyTheNewestFewAreKept) {
  for (int i = 0; i < 7; ++i) {
    write("{\"BOY\": " + std::to_string(i) + ", \"medal\": true}");
    auto store = open();
    EXPECT_EQ(store.get_int("BOY"), i);
  }
  const auto kept = copies();
  ASSERT_EQ(kept.size(), 5u);
  // The two oldest went; none was written over.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(read(kept[static_cast<std::size_t>(i)]),
              "{\"BOY\": " + std::to_string(i + 2) + ", \"medal\": true}");
}

TEST_F(Prefs, EveryWellFormedPairSurvivesTheDamageAroundIt) {
  write(
      "{\"counting_medal\": 1, \"bad\xff key\": 3, \"voice\": 2, \"big\": 1E400,\n"
      " \"list\": [1, \"]\", {\"x\": [2]}], \"Privacy\": 1, \"text\": \"\\ud800 \\\" }\",\n"
      " \"deep\": " +
      std::string(100000, '[') + std::string(100000, ']') +
      ", \"Win_medal\": -7, \"Win_medal2\": 0}");
  auto store = open();
  EXPECT_EQ(store.values(), (std::map<std::string, int, std::less<>>{{"Privacy", 1},
                                                                     {"Win_medal", -7},
                                                                     {"Win_medal2", 0},
                                                                     {"counting_medal", 1},
                                                                     {"voice", 2}}));
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("\"bad? key\", \"big\", \"list\", \"text\", \"deep\""), std::string::npos)
      << logs[0];
}

TEST_F(Prefs, ASaveIsAlwaysOneTheNextStartCanRead) {
  auto store = open();
  const auto keys_in_file = [this] {
    PreferenceStore next;  // another copy, reading what the next start would
    next.open(file);
    return next.values().size();
  };
  store.hold_saves();
  // About 1.01 MiB with one key a line, about 0.98 MiB without the indent.
  const std::string stem(100, 'k');
  for (int i = 0; i < 9300; ++i) store.set_int(stem + std::to_string(100000 + i), 1);
  store.release_saves();
  EXPECT_TRUE(logs.empty());
  EXPECT_LE(std::filesystem::file_size(file), static_cast<std::uintmax_t>(1 << 20));
  EXPECT_EQ(keys_in_file(), 9300u);

  // One key more than the file can hold: the save is refused, the last good file stays.
  store.hold_saves();
  for (int i = 0; i < 600; ++i) store.set_int(stem + std::to_string(200000 + i), 1);
  store.release_saves();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("more than the next start reads"), std::string::npos) << logs[0];
  EXPECT_EQ(keys_in_file(), 9300u);
}

TEST_F(Prefs, OnlyChangesAreWrittenAndAFramesChangesOnce) {
  int saved = 0;
  World world;
  PreferenceStore& store = world.engine.prefs();
  store.set_on_saved([&saved] { ++saved; });
  store.open(file);
  store.set_int("AQ_hint", 1);
  EXPECT_EQ(saved, 1);
  for (int question = 0; question < 5; ++question) store.set_int("AQ_hint", 1);
  EXPECT_EQ(saved, 1);  // the value it holds: no write

  // Three changes made in one frame are saved together as it ends.
  Object& holder = world.canvas().add_child("Writer");
  struct Writer : ComponentOf<Writer> {
    void on_start() override {
      engine().prefs().set_int("BOY", 1);
      engine().prefs().set_int("GIRl", 1);
      engine().prefs().set_int("AQ_hint", 1);
      engine().prefs().set_int("music_val", 0);
    }
    std::string_view type_name() const override { return "Writer"; }
  };
  holder.add<Writer>();
  world.driver.step();
  EXPECT_EQ(saved, 2);
  PreferenceStore reader;
  reader.open(file);
  EXPECT_EQ(reader.values(), (std::map<std::string, int, std::less<>>{
                                 {"AQ_hint", 1}, {"BOY", 1}, {"GIRl", 1}, {"music_val", 0}}));
}

// The window's saves go to a thread of their own. However many pile up, the file holds the
// newest values once the store closes.
TEST_F(Prefs, SavesWrittenInTheBackgroundLeaveTheNewestValuesWhenTheStoreCloses) {
  {
    auto store = open();
    store.write_in_background();
    for (int stars = 1; stars <= 50; ++stars) store.set_int("stars", stars);  // a save each
    store.set_int("BOY", 1);
    EXPECT_EQ(store.get_int("stars"), 50);
  }
  auto store = open();
  EXPECT_EQ(store.get_int("stars"), 50);
  EXPECT_EQ(store.get_int("BOY"), 1);
  EXPECT_TRUE(logs.empty());
}

// A background write that fails is said on the store's own thread, at a later save, and the next
// change tries again even if it sets the value the store holds.
TEST_F(Prefs, ABackgroundWriteThatFailsIsLoggedLaterAndTriedAgain) {
  {
    auto store = open();
    store.write_in_background();
    std::filesystem::remove_all(dir);
    std::ofstream(dir.string()) << "not a folder";  // the store's folder is gone
    store.set_int("BOY", 1);
    for (int i = 0; i < 500 && logs.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      store.flush();
    }
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("Could not save preferences to " + file), std::string::npos) << logs[0];
    std::filesystem::remove(dir);
    std::filesystem::create_directories(dir);
    store.set_int("BOY", 1);
  }
  EXPECT_EQ(logs.size(), 1u);
  auto store = open();
  EXPECT_EQ(store.get_int("BOY"), 1);
}

TEST_F(Prefs, ALockThatCannotBeTakenKeepsTheRunInMemoryAndSaysSo) {
  // One name short enough for the store, too long for its lock beside it.
  file = (dir / std::string(252, 'p')).string();
  auto store = open();
  EXPECT_TRUE(store.memory_only());
  store.set_int("BOY", 1);
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("Cannot lock preference file"), std::string::npos) << logs[0];
  EXPECT_NE(logs[0].find("keeps its changes in memory only"), std::string::npos) << logs[0];
}

TEST_F(Prefs, ASecondCopyOfTheGameKeepsItsChangesInMemoryAndSaysSoOnce) {
  auto first = open();
  EXPECT_TRUE(logs.empty());
  first.set_int("counting_medal", 1);
  {
    auto second = open();
    EXPECT_TRUE(second.memory_only());
    EXPECT_EQ(second.get_int("counting_medal"), 1);  // it reads what the first saved
    second.set_int("BOY", 1);
    second.set_int("GIRl", 0);
    EXPECT_EQ(second.get_int("BOY"), 1);
    first.set_int("compare_medal", 1);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("in use by another copy"), std::string::npos) << logs[0];
    second.set_int("Privacy", 1);
  }
  first.set_int("music_val", 0);
  auto after = open();  // still held by the first
  EXPECT_EQ(after.get_int("counting_medal"), 1);
  EXPECT_EQ(after.get_int("compare_medal"), 1);
  EXPECT_EQ(after.get_int("music_val", 1), 0);
  EXPECT_FALSE(after.has("BOY"));
  EXPECT_FALSE(after.has("Privacy"));
  first = PreferenceStore();  // the first copy quits
  after = PreferenceStore();
  logs.clear();
  auto next = open();
  EXPECT_FALSE(next.memory_only());
  next.set_int("BOY", 1);
  EXPECT_TRUE(logs.empty());
}

TEST_F(Prefs, AStaleTemporaryFileIsRemovedAtStart) {
  {
    auto store = open();
    store.set_int("BOY", 1);
    store.fail_next_save_after(3);
    store.set_int("GIRl", 1);
  }
  ASSERT_TRUE(std::filesystem::exists(file + ".tmp"));
  auto store = open();
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
  EXPECT_EQ(store.get_int("BOY"), 1);
}

TEST_F(Prefs, NothingAtTheTemporaryNameBlocksTheSaves) {
  const std::string temp = file + ".tmp";
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"an empty folder", [&] { std::filesystem::create_directory(temp); }},
      {"a folder with a file",
       [&] {
         std::filesystem::create_directory(temp);
         std::ofstream(temp + "/x") << "x";
       }},
      {"a FIFO", [&] { ::mkfifo(temp.c_str(), 0644); }},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(temp);
    std::filesystem::remove(file);
    for (bool planted_while_running : {false, true}) {
      logs.clear();
      std::filesystem::remove_all(temp);
      if (!planted_while_running) c.make();
      auto store = open();
      if (planted_while_running) c.make();
      store.set_int("BOY", planted_while_running ? 2 : 1);
      EXPECT_TRUE(logs.empty()) << c.what << ": " << (logs.empty() ? "" : logs[0]);
      store = PreferenceStore();
      EXPECT_EQ(open().get_int("BOY"), planted_while_running ? 2 : 1) << c.what;
    }
  }
}

}  // namespace
}  // namespace nb::test
