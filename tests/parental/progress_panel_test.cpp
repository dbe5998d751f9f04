// The progress record after scripted play of every activity and practice test, across midnight and
// through a week, and the panel that shows it behind the gate.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "parental/progress_panel.h"
#include "parental/settings_panel.h"
#include "platform/prefs.h"
#include "services/progress.h"
#include "tests/parental/parental_world.h"

namespace nb::test {
namespace {

namespace fs = std::filesystem;
using services::ProgressRecord;
using services::Tally;

// A folder of its own with a preference file, and runs of the executable on it.
struct Sessions {
  fs::path dir, prefs, record;
  Sessions() {
    dir = fs::temp_directory_path() /
          ("numbloom_sessions_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    prefs = dir / "prefs.json";
    record = dir / "prefs.progress.json";
  }
  ~Sessions() { fs::remove_all(dir); }

  static std::string header(const std::string& script, const std::string& name) {
    const std::string tag = "# " + name + ": ";
    const auto at = script.find(tag);
    if (at == std::string::npos) return {};
    return script.substr(at + tag.size(), script.find('\n', at) - at - tag.size());
  }
  // Runs a script in `scene` with `seed`; the privacy policy has been accepted before.
  void run(const std::string& scene, const std::string& seed, const std::string& script) {
    const fs::path file = dir / "session.nbs";
    std::ofstream(file) << script;
    {
      PreferenceStore store;
      store.open(prefs.string());
      // A script that accepts the privacy policy itself finds its panel up.
      store.set_int("Privacy", script.find("tap privacyPolicy") == std::string::npos ? 1 : 0);
    }
    const std::string command =
        std::string("cd ") + NUMBLOOM_TEST_DATA + "/../.. && timeout 120 " + NUMBLOOM_EXE +
        " --headless --prefs " + prefs.string() + (seed.empty() ? "" : " --seed " + seed) +
        (scene.empty() ? "" : " --scene " + scene) + " --script " + file.string() + " --trace " +
        (dir / "trace.txt").string() + " > /dev/null 2>" + (dir / "errors.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << script;
  }
  // A scripted session of tests/scripts, whose header names its scene and seed, after `lines`.
  void play(const std::string& script_name, const std::string& lines = {}) {
    std::ifstream in(std::string(NUMBLOOM_TEST_DATA) + "/../scripts/" + script_name + ".nbs");
    std::stringstream body;
    body << in.rdbuf();
    const std::string script = body.str();
    ASSERT_FALSE(script.empty()) << script_name;
    run(header(script, "scene"), header(script, "seed"), lines + "\n" + script);
  }
  ProgressRecord read() const {
    std::ifstream in(record);
    std::stringstream s;
    s << in.rdbuf();
    std::vector<std::string> dropped;
    ProgressRecord r = ProgressRecord::from(read_preference_text(s.str()).values, dropped);
    EXPECT_EQ(dropped, std::vector<std::string>{});
    return r;
  }
  std::string trace() const {
    std::ifstream in(dir / "trace.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// What a tally says apart from the time, which depends on how fast the script plays.
Tally counted(Tally t) {
  t.seconds = 0;
  return t;
}

constexpr std::int64_t kMonday = 20458;  // 2026-01-05, the headless clock's first day

// Each activity's scripted session: a question that had a wrong drop before its win is not right
// at the first try, however many drops it takes (arrangement four, puzzle three), and a drop on a
// slot already filled is no wrong answer.
TEST(ProgressSessions, EveryActivityCountsItsQuestionsAndTheFirstTryRule) {
  struct Case {
    const char* script;
    std::map<std::string, Tally> expected;
  };
  const Case cases[] = {
      {"counting_wrong_then_right", {{"counting", {.answered = 1}}}},
      {"counting_tap_and_skip", {}},
      {"compare_wrong_then_right", {{"compare", {.answered = 1}}}},
      {"arrangement_both_modes", {{"order_up", {.answered = 1}}, {"order_down", {.answered = 1}}}},
      {"addsub_addition_puzzle_then_quiz",
       {{"add_puzzle", {.answered = 1}}, {"add_quiz", {.answered = 1, .first_try = 1}}}},
      {"addsub_subtraction_quiz_then_puzzle",
       {{"take_away_quiz", {.answered = 1}},
        {"take_away_puzzle", {.answered = 1, .first_try = 1}}}},
      {"addsub_fun_addition", {{"add_pictures", {.answered = 1}}}},
      {"addsub_fun_subtraction", {{"take_away_pictures", {.answered = 1, .first_try = 1}}}},
      {"practice_compare_pass",
       {{"test_compare", {.answered = 10, .first_try = 10, .taken = 1, .passed = 1}}}},
      {"practice_counting_fail", {{"test_counting", {.answered = 10, .first_try = 9, .taken = 1}}}},
      {"practice_random_pass",
       {{"test_mixed", {.answered = 10, .first_try = 10, .taken = 1, .passed = 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Sessions sessions;
    sessions.play(c.script);
    const ProgressRecord record = sessions.read();
    for (const auto* list : {&services::kActivities[0], &services::kTests[0]}) {
      const std::size_t n = list == &services::kActivities[0] ? services::kActivities.size()
                                                              : services::kTests.size();
      for (std::size_t i = 0; i < n; ++i) {
        const std::string id(list[i].id);
        const auto it = c.expected.find(id);
        const Tally want = it == c.expected.end() ? Tally{} : it->second;
        EXPECT_EQ(counted(record.on(id, kMonday)), want) << id;
        // Played, it took time.
        EXPECT_EQ(record.on(id, kMonday).seconds > 0, want.answered > 0) << id;
      }
    }
    // A pass wins the test's medal that day.
    for (const auto& [id, want] : c.expected)
      EXPECT_EQ(record.medal_day(id),
                want.passed ? std::optional<std::int64_t>(kMonday) : std::nullopt)
          << id;
  }
}

TEST(ProgressSessions, AQuestionBeforeMidnightAndOneAfterCountOnTheirOwnDays) {
  Sessions sessions;
  // Counting with seed 1: the first question is won at the second try just before midnight, the
  // next one at the first try just after it.
  sessions.run("Counting", "1",
               "clock 2026-01-05T23:59:50\n"
               "wait 2.5\ndrag mcq_countNo[7] to ans_obj\nexpect-log \"WRONG\"\n"
               "wait 1\ndrag mcq_countNo[5] to ans_obj\nexpect-log \"CORRECT\"\n"
               "wait 14\ndrag mcq_countNo[0] to ans_obj\nexpect-log \"CORRECT\"\n");
  const ProgressRecord record = sessions.read();
  EXPECT_EQ(record.days(), (std::vector<std::int64_t>{kMonday, kMonday + 1}));
  EXPECT_EQ(counted(record.on("counting", kMonday)), (Tally{.answered = 1}));
  EXPECT_EQ(counted(record.on("counting", kMonday + 1)), (Tally{.answered = 1, .first_try = 1}));
}

// A week of play, a day a session; the days are those of the headless clock's week.
const std::pair<const char*, const char*> kWeek[] = {
    {"2026-01-05T16:00", "counting_wrong_then_right"},
    {"2026-01-06T16:00", "compare_wrong_then_right"},
    {"2026-01-07T16:00", "practice_compare_pass"},
    {"2026-01-08T16:00", "arrangement_both_modes"},
    {"2026-01-09T16:00", "addsub_addition_puzzle_then_quiz"},
    {"2026-01-10T10:00", "practice_counting_fail"},
    {"2026-01-10T16:00", "addsub_fun_subtraction"},
    {"2026-01-11T16:00", "addsub_subtraction_quiz_then_puzzle"},
};

void play_week(Sessions& sessions) {
  for (const auto& [when, script] : kWeek) sessions.play(script, std::string("clock ") + when);
}

// The panel's row of a subject in the view shown.
struct ShownRow {
  std::string name, totals;
  std::vector<std::string> counts;
  std::vector<float> first_try, rest;  // bar heights in canvas units
};

ShownRow shown_row(const parental::ProgressPanel& panel, std::size_t i) {
  const auto& row = panel.rows[i];
  ShownRow out{row.name->text(), row.totals->text(), {}, {}, {}};
  for (std::size_t d = 0; d < row.count.size(); ++d) {
    out.counts.push_back(row.count[d]->text());
    out.first_try.push_back(row.first_try[d]->shown_self() ? row.first_try[d]->size().y : 0);
    out.rest.push_back(row.rest[d]->shown_self() ? row.rest[d]->size().y : 0);
  }
  return out;
}

TEST(ProgressPanel, AfterAWeekOfPlayItShowsEachDayOfTheRecordExactly) {
  Sessions sessions;
  play_week(sessions);
  // Nothing of it went anywhere: no link, no share, no analytics event in the last day's trace.
  const std::string trace = sessions.trace();
  EXPECT_EQ(trace.find(" device open"), std::string::npos);
  EXPECT_EQ(trace.find(" device share"), std::string::npos);
  EXPECT_EQ(trace.find("analytics event"), std::string::npos);
  EXPECT_NE(trace.find("CORRECT"), std::string::npos);  // the trace is the last day's play

  ParentalWorld world({.prefs_file = sessions.prefs.string()});
  world.device().set_local_time(1768089600 + 18 * 3600);  // Sunday 2026-01-11, 18:00
  world.open_settings();
  world.game.driver.tap(*world.game.find("progress_btn"));
  auto& panel = *world.gate().Progress_panel->get<parental::ProgressPanel>();
  ASSERT_TRUE(world.gate().Progress_panel->shown());
  EXPECT_FALSE(panel.empty_note->shown_self());
  std::vector<std::string> days;
  for (auto& d : panel.day_names) days.push_back(d->text());
  EXPECT_EQ(days, (std::vector<std::string>{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Today"}));

  // One question on each day played, so each of them fills its bar: green where it was right at
  // the first try.
  constexpr float F = parental::ProgressPanel::kBarHeight;
  struct Want {
    std::size_t row;
    const char* name;
    std::vector<std::string> counts;
    std::vector<float> first_try, rest;
  };
  const Want activities[] = {
      {0, "Counting", {"1", "", "", "", "", "", ""}, {0, 0, 0, 0, 0, 0, 0}, {F, 0, 0, 0, 0, 0, 0}},
      {1, "Compare", {"", "1", "", "", "", "", ""}, {0, 0, 0, 0, 0, 0, 0}, {0, F, 0, 0, 0, 0, 0}},
      {2, "Order up", {"", "", "", "1", "", "", ""}, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, F, 0, 0, 0}},
      {4,
       "Add puzzle",
       {"", "", "", "", "1", "", ""},
       {0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, F, 0, 0}},
      {5,
       "Take-away puzzle",
       {"", "", "", "", "", "", "1"},
       {0, 0, 0, 0, 0, 0, F},
       {0, 0, 0, 0, 0, 0, 0}},
      {6, "Add quiz", {"", "", "", "", "1", "", ""}, {0, 0, 0, 0, F, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
      {9,
       "Take-away pictures",
       {"", "", "", "", "", "1", ""},
       {0, 0, 0, 0, 0, F, 0},
       {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Want& w : activities) {
    SCOPED_TRACE(w.name);
    const ShownRow row = shown_row(panel, w.row);
    EXPECT_EQ(row.name, w.name);
    EXPECT_EQ(row.counts, w.counts);
    EXPECT_EQ(row.first_try, w.first_try);
    EXPECT_EQ(row.rest, w.rest);
  }
  EXPECT_EQ(shown_row(panel, 3).counts, (std::vector<std::string>{"", "", "", "1", "", "", ""}));
  EXPECT_EQ(shown_row(panel, 7).totals.rfind("1 question, 0% at the first try, ", 0), 0u);
  EXPECT_EQ(shown_row(panel, 8).totals, "Not played yet");

  // The practice tests: ten questions a test, the busiest day fills the bar.
  world.game.driver.tap(*world.game.find("progress_view"));
  ASSERT_TRUE(panel.tests());
  const ShownRow counting = shown_row(panel, 0), compare = shown_row(panel, 1);
  EXPECT_EQ(counting.name, "Counting test");
  EXPECT_EQ(counting.counts, (std::vector<std::string>{"", "", "", "", "", "10", ""}));
  EXPECT_FLOAT_EQ(counting.first_try[5], F * 0.9f);
  EXPECT_FLOAT_EQ(counting.rest[5], F * 0.1f);
  EXPECT_EQ(counting.totals, "1 taken, 0 passed; no medal yet");
  EXPECT_EQ(compare.counts, (std::vector<std::string>{"", "", "10", "", "", "", ""}));
  EXPECT_EQ(compare.first_try, (std::vector<float>{0, 0, F, 0, 0, 0, 0}));
  EXPECT_EQ(compare.totals, "1 taken, 1 passed; medal won 2026-01-07");
  EXPECT_EQ(shown_row(panel, 2).totals, "Not taken yet");
}

TEST(ProgressPanel, SaysWhatWillAppearUntilTheChildPlaysAndStartAfreshEmptiesIt) {
  Sessions sessions;
  sessions.play("counting_wrong_then_right");
  ParentalWorld world({.prefs_file = sessions.prefs.string()});
  world.open_settings();
  world.game.driver.tap(*world.game.find("progress_btn"));
  auto& panel = *world.gate().Progress_panel->get<parental::ProgressPanel>();
  EXPECT_TRUE(panel.table->shown_self());
  world.game.driver.tap(*world.game.find("close_progress"));
  EXPECT_FALSE(world.gate().Progress_panel->shown());
  Object* afresh = world.game.find("start_afresh");
  world.game.driver.tap(*afresh);
  world.game.driver.tap(*afresh);
  EXPECT_TRUE(services::Progress::instance->record().empty());
  EXPECT_EQ(sessions.read(), ProgressRecord{});
  world.game.driver.tap(*world.game.find("progress_btn"));
  EXPECT_FALSE(panel.table->shown_self());
  EXPECT_TRUE(panel.empty_note->shown_self());
  EXPECT_EQ(panel.empty_note->find_child("text")->get<Text>()->text(), "Nothing played yet");
  // The back key closes it with the settings.
  world.game.driver.back();
  world.game.driver.step();
  EXPECT_FALSE(world.gate().Progress_panel->shown());
  EXPECT_FALSE(world.gate().Setting_Panel->shown());
}

}  // namespace
}  // namespace nb::test
