// The sound channels in virtual time, and the durability of the preference store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "harness.h"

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

}  // namespace
}  // namespace nb::test
