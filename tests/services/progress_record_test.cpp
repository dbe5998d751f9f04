// The progress record: folding into the last 30 days, its stored form, its size bound, and the
// damage a file beside the preferences may suffer.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/prefs.h"
#include "services/progress.h"
#include "tests/app/game_world.h"

namespace nb::test {
namespace {

namespace fs = std::filesystem;
using services::Progress;
using services::ProgressRecord;
using services::Tally;

// Counted in days from 1970-01-01, so kMonday + 1 is 20459 and is stored as 2026-01-06.
constexpr std::int64_t kMonday = 20458;  // 2026-01-05

TEST(ProgressRecord, KeepsTheLast30DaysOneByOneAndFoldsTheOlderOnesIntoATotal) {
  ProgressRecord record;
  // Forty days go in and thirty stay, so the first ten, kMonday to kMonday + 9, are folded: 10 x 2
  // = 20 answered, 10 x 1 = 10 at first try, 10 x 30 = 300 seconds. The total covers both parts,
  // hence 40 x 2 = 80.
  for (std::int64_t day = kMonday; day < kMonday + 40; ++day)
    record.add("counting", day, {.answered = 2, .first_try = 1, .seconds = 30});
  const auto days = record.days();
  ASSERT_EQ(days.size(), 30u);
  EXPECT_EQ(days.front(), kMonday + 10);
  EXPECT_EQ(days.back(), kMonday + 39);
  EXPECT_EQ(record.older("counting"), (Tally{.answered = 20, .first_try = 10, .seconds = 300}));
  EXPECT_EQ(record.total("counting"), (Tally{.answered = 80, .first_try = 40, .seconds = 1200}));
  EXPECT_EQ(record.on("counting", kMonday + 39),
            (Tally{.answered = 2, .first_try = 1, .seconds = 30}));
  // The newest folded day reads as an empty tally: its counts now live in older alone.
  EXPECT_EQ(record.on("counting", kMonday + 9), Tally{});

  // A clock set back and forth never keeps more than 30 days, and loses no count.
  ProgressRecord jumpy;
  // 37 and 100 share no factor, so the hundred steps visit each of the hundred days once, out of
  // order: 0, 37, 74, 11, 48 and so on. A day that arrives already too old to be kept must still
  // reach the total.
  for (int i = 0; i < 100; ++i) jumpy.add("compare", kMonday + (i * 37) % 100, {.answered = 1});
  EXPECT_LE(jumpy.days().size(), 30u);
  EXPECT_EQ(jumpy.total("compare").answered, 100);
}

TEST(ProgressRecord, StoresFlatIntegerPairsAndLeavesOutWhatItDoesNotKnow) {
  ProgressRecord record;
  record.add("add_quiz", kMonday, {.answered = 3, .first_try = 2, .seconds = 41});
  // No seconds are given here, and the expected map has no seconds key for this day: counts of
  // zero are not stored.
  record.add("test_order", kMonday + 1, {.answered = 10, .first_try = 10, .taken = 1, .passed = 1});
  record.medal_won("test_order", kMonday + 1);
  record.medal_won("test_order", kMonday + 5);  // the first day stays
  // An unknown activity is ignored without an error and leaves no trace in the stored values.
  record.add("nonsense", kMonday, {.answered = 1});
  // Keys are day/activity/field, while a medal has no day in its key and holds the day number as
  // its value: 20459 is kMonday + 1, the first of the two wins.
  const std::map<std::string, int, std::less<>> expected{
      {"2026-01-05/add_quiz/answered", 3},     {"2026-01-05/add_quiz/first_try", 2},
      {"2026-01-05/add_quiz/seconds", 41},     {"2026-01-06/test_order/answered", 10},
      {"2026-01-06/test_order/first_try", 10}, {"2026-01-06/test_order/passed", 1},
      {"2026-01-06/test_order/taken", 1},      {"medal/test_order", 20459}};
  EXPECT_EQ(record.values(), expected);

  std::vector<std::string> dropped;
  // Six unusable entries and one good one join the valid set. Reading must drop exactly those six,
  // report them in key order and keep the rest.
  auto values = expected;
  values["2026-13-01/add_quiz/answered"] = 1;  // no such month
  values["2026-01-05/add_quiz/minutes"] = 1;   // no such field
  values["2026-01-05/juggling/answered"] = 1;  // no such activity
  // One part too many spoils just this key; the proper seconds entry of that day is still read as
  // 41.
  values["2026-01-05/add_quiz/seconds/x"] = 1;
  values["older/compare/answered"] = -4;  // counts are never negative
  // Valid, and kept although its neighbour for the same activity is dropped: entries are judged
  // one by one.
  values["older/compare/first_try"] = 5;
  values["medal/test_nothing"] = 20000;
  const ProgressRecord back = ProgressRecord::from(values, dropped);
  EXPECT_EQ(dropped, (std::vector<std::string>{
                         "2026-01-05/add_quiz/minutes", "2026-01-05/add_quiz/seconds/x",
                         "2026-01-05/juggling/answered", "2026-13-01/add_quiz/answered",
                         "medal/test_nothing", "older/compare/answered"}));
  EXPECT_EQ(back.on("add_quiz", kMonday), (Tally{.answered = 3, .first_try = 2, .seconds = 41}));
  EXPECT_EQ(back.older("compare"), (Tally{.first_try = 5}));
  EXPECT_EQ(back.medal_day("test_order"), kMonday + 1);
}

TEST(ProgressRecord, EvenFullToTheBrimItStaysWithinItsSizeAndCountsStopRatherThanWrap) {
  ProgressRecord record;
  const Tally huge{.answered = INT_MAX,
                   .first_try = INT_MAX,
                   .seconds = INT_MAX,
                   .taken = INT_MAX,
                   .passed = INT_MAX};
  // Far more days than are kept, so hundreds of INT_MAX counts are folded into the older total.
  // Adding them plainly would overflow a signed int, which is undefined behaviour; the sum has to
  // stop at INT_MAX.
  for (std::int64_t day = kMonday; day < kMonday + 400; ++day) {
    for (const auto& s : services::kActivities) record.add(s.id, day, huge);
    for (const auto& s : services::kTests) {
      record.add(s.id, day, huge);
      record.medal_won(s.id, day);
    }
  }
  EXPECT_EQ(record.days().size(), 30u);
  EXPECT_EQ(record.total("counting").answered, INT_MAX);
  // Well under what a start reads: a full record is always read back whole.
  EXPECT_LT(record.text().size(), ProgressRecord::kMaxBytes / 2);
}

// A record file of its own beside a preference file in the temporary folder.
struct RecordFiles {
  fs::path prefs, record;
  // The folder is named after the running test, so tests do not share files, and it is emptied
  // first in case an earlier run ended before its destructor. The game is given just the prefs
  // path and finds the record path itself, so the two names must keep matching.
  RecordFiles() {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path dir = fs::temp_directory_path() / ("numbloom_progress_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    prefs = dir / "prefs.json";
    record = dir / "prefs.progress.json";
  }
  // Declare a RecordFiles before the GameWorld that uses it: the game is then destroyed first and
  // the folder goes after it.
  ~RecordFiles() { fs::remove_all(prefs.parent_path()); }
  // rfind with position 0 tests for a prefix, so whatever follows "damaged-" in the name does not
  // matter.
  int damaged_copies() const {
    int n = 0;
    for (auto& e : fs::directory_iterator(prefs.parent_path()))
      n += e.path().filename().string().rfind("prefs.progress.json.damaged-", 0) == 0;
    return n;
  }
  // A record that does not exist reads as an empty string.
  std::string text() const {
    std::ifstream in(record);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

Progress& progress() {
  return *Progress::instance.get();
}

// Each damaged text is copied aside once, whatever can still be read is kept, and saving goes on.
// In "a bad value" the seconds are a string, and in "cut short" the text ends inside the second
// key; both still yield the 4 answers before the damage.
TEST(ProgressFile, SurvivesTheDamageThePreferenceStoreSurvives) {
  struct Case {
    const char* what;
    std::string text;
    int answered;  // counting on 2026-01-05 once read
    int copies;    // damaged copies kept
    bool writes;   // the run still saves to the file
  };
  const Case cases[] = {
      {"good", R"({"2026-01-05/counting/answered": 4})", 4, 0, true},
      {"a bad value", R"({"2026-01-05/counting/answered": 4, "2026-01-05/counting/seconds": "9"})",
       4, 1, true},
      {"cut short", R"({"2026-01-05/counting/answered": 4, "2026-01-05/counting/sec)", 4, 1, true},
      {"not an object", "[1, 2, 3]", 0, 1, true},
      {"no text at all", "\x01\x02\xff", 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordFiles files;
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the game reads it. Binary mode keeps the raw bytes unchanged.
    std::ofstream(files.record, std::ios::binary) << c.text;
    GameWorld game({.scene = "", .prefs_file = files.prefs.string()});
    EXPECT_EQ(progress().record().on("counting", kMonday).answered, c.answered);
    EXPECT_EQ(files.damaged_copies(), c.copies);
    // The file is checked right after this call with no frame in between, so an answer has to be
    // saved at once. It adds to what was recovered: 4 becomes 5, and 0 becomes 1.
    progress().answered("counting", true);
    EXPECT_EQ(files.text().find("\"2026-01-05/counting/answered\": " +
                                std::to_string(c.answered + 1)) != std::string::npos,
              c.writes)
        << files.text();
  }
}

TEST(ProgressFile, ALargeFileIsMovedAsideAndSomethingThatIsNoFileIsLeftAlone) {
  {
    RecordFiles files;
    // The JSON is complete and its entry valid; the 300000 spaces of padding are what makes it too
    // large.
    std::ofstream(files.record) << "{\"older/counting/answered\": 1," << std::string(300000, ' ')
                                << "}";
    GameWorld game({.scene = "", .prefs_file = files.prefs.string()});
    // The valid entry is not taken over: an oversized file is set aside whole.
    EXPECT_TRUE(progress().record().empty());
    EXPECT_EQ(files.damaged_copies(), 1);
    progress().answered("counting", false);
    // A fresh record is started in its place, and a wrong answer also counts as answered.
    EXPECT_NE(files.text().find("\"2026-01-05/counting/answered\": 1"), std::string::npos);
  }
  {
    RecordFiles files;
    // A folder stands where the record should be, so it can be neither read nor written as a file.
    fs::create_directories(files.record);
    GameWorld game({.scene = "", .prefs_file = files.prefs.string()});
    progress().answered("counting", false);
    EXPECT_EQ(progress().record().on("counting", kMonday).answered, 1);  // kept in memory
    EXPECT_TRUE(fs::is_directory(files.record));
    EXPECT_NE(game.first("log", "Cannot read the progress record " + files.record.string() +
                                    "; keeping this run's progress in memory and leaving the "
                                    "file as it is"),
              -1);
  }
}

TEST(ProgressFile, ASecondCopyOfTheGameKeepsItsProgressInMemory) {
  RecordFiles files;
  // Declared before second, so this store keeps the preferences open for as long as the other game
  // lives.
  PreferenceStore first;
  first.open(files.prefs.string());
  first.set_int("BOY", 1);
  GameWorld second({.scene = "", .prefs_file = files.prefs.string()});
  progress().answered("compare", true);
  EXPECT_EQ(progress().record().on("compare", kMonday).answered, 1);
  // The answer was counted in memory, yet no record file may appear beside preferences another
  // copy has open.
  EXPECT_FALSE(fs::exists(files.record));
}

}  // namespace
}  // namespace nb::test
