// The sound channels in virtual time, and the durability of the preference store.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>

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
  for (const char* damage :
       {"{\"BOY\": 1, \"GIR", "\x01\x02garbage", "[1,2,3]", "{\"BOY\": \"yes\"}"}) {
    logs.clear();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damage;
    auto store = open();
    EXPECT_EQ(store.get_int("BOY"), 0) << damage;
    EXPECT_EQ(store.get_int("music_val", 1), 1) << damage;
    ASSERT_EQ(logs.size(), 1u) << damage;
    EXPECT_NE(logs[0].find("damaged"), std::string::npos);
    std::ifstream kept(file + ".damaged", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(content, damage);
    store.set_int("BOY", 1);  // the store works again from there
    EXPECT_EQ(open().get_int("BOY"), 1);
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
    EXPECT_FALSE(std::filesystem::exists(file + ".damaged")) << c.what;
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
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483648},
      {"20", true, 20},
  };
  for (const auto& c : cases) {
    logs.clear();
    std::filesystem::remove(file + ".damaged");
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
      EXPECT_FALSE(std::filesystem::exists(file + ".damaged")) << c.value;
      continue;
    }
    ASSERT_EQ(logs.size(), 1u) << c.value;
    EXPECT_NE(logs[0].find("\"Win_medal\""), std::string::npos) << logs[0];
    EXPECT_EQ(read(file + ".damaged"), text) << c.value;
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
  for (const char* sibling : {".tmp", ".damaged"}) {
    std::filesystem::remove(file);
    std::ofstream(victim) << "precious";
    const std::string link = file + sibling;
    std::filesystem::remove(link);
    if (std::string(sibling) == ".tmp") {
      // Planted while the game runs: at start a stale temporary file is removed anyway.
      {
        auto store = open();
        ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
        store.set_int("BOY", 1);
      }
      EXPECT_EQ(open().get_int("BOY"), 1);
    } else {
      ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
      write("{\"BOY\": true}");
      open();
      EXPECT_EQ(read(link), "{\"BOY\": true}");
      EXPECT_FALSE(std::filesystem::is_symlink(link));
    }
    EXPECT_EQ(read(victim), "precious") << sibling;
    EXPECT_FALSE(std::filesystem::is_symlink(file)) << sibling;
  }
}

// Something other than a small regular file is moved aside, and the run starts from defaults.
// Each case runs in a child process that an alarm ends, since a store that waited on a FIFO or
// read /dev/zero to the end would never return.
TEST_F(Prefs, OnlyASmallRegularFileIsRead) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"a FIFO", [](const std::string& f) { ::mkfifo(f.c_str(), 0644); }},
      {"a link to /dev/zero", [](const std::string& f) { ::symlink("/dev/zero", f.c_str()); }},
      {"a folder", [](const std::string& f) { std::filesystem::create_directory(f); }},
      {"a 2 MiB file",
       [](const std::string& f) {
         std::ofstream(f) << "{\"BOY\": 1, \"pad\": \"" << std::string(2 << 20, 'x') << "\"}";
       }},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(file);
    std::filesystem::remove_all(file + ".damaged");
    c.make(file);
    const auto kind = std::filesystem::symlink_status(file).type();
    EXPECT_EXIT(
        {
          ::alarm(20);
          auto store = open();
          const bool fresh = store.get_int("BOY") == 0 && !store.memory_only();
          store.set_int("Privacy", 1);
          const bool one_line =
              logs.size() == 1 && logs[0].find("damaged") != std::string::npos &&
              logs[0].find("moved it aside to " + file + ".damaged") != std::string::npos;
          const bool saved = std::filesystem::is_regular_file(file) && open().get_int("Privacy");
          std::exit(fresh && one_line && saved ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.what;
    EXPECT_EQ(std::filesystem::symlink_status(file + ".damaged").type(), kind) << c.what;
  }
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

}  // namespace
}  // namespace nb::test
