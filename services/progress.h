// What a child practised, for a grown-up's view behind the parent gate: per activity and practice
// test and per day, the questions answered, those right at the first try, the time played and the
// tests taken and passed; the last 30 days one by one, the days before them folded into one total;
// and the day each medal was won. It only counts: it changes nothing the child sees or hears.
//
// The record is a file of its own beside the preferences ("<store>.progress.json", flat
// "key": integer pairs such as "2026-01-05/counting/answered": 7), written whole and atomically
// like them and read with their tolerant reader, so a damaged value costs only its own key. It
// never leaves the device.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/frame/prefs_keys.h"
#include "platform/runtime.h"

namespace nb::services {

struct Subject {
  std::string_view id;
  const char* name;
  // The activity's saved hint key, or the practice test's medal number.
  std::string_view hint_key = {};
  int medal = -1;
};

// The guided activities, by the hint hand each has.
inline constexpr std::array<Subject, 10> kActivities{{
    {"counting", "Counting", app::key::Count_hint},
    {"compare", "Compare", app::key::Comp_hint},
    {"order_up", "Order up", app::key::AC_hint},
    {"order_down", "Order down", app::key::DC_hint},
    {"add_puzzle", "Add puzzle", app::key::AP_hint},
    {"take_away_puzzle", "Take-away puzzle", app::key::SP_hint},
    {"add_quiz", "Add quiz", app::key::AQ_hint},
    {"take_away_quiz", "Take-away quiz", app::key::SQ_hint},
    {"add_pictures", "Add pictures", app::key::AF_hint},
    {"take_away_pictures", "Take-away pictures", app::key::SF_hint},
}};

// The practice tests, by the number of the medal each wins.
inline constexpr std::array<Subject, 7> kTests{{
    {"test_counting", "Counting test", {}, 0},
    {"test_compare", "Compare test", {}, 1},
    {"test_order", "Order test", {}, 2},
    {"test_adding", "Adding test", {}, 3},
    {"test_taking_away", "Taking-away test", {}, 4},
    {"test_mixed", "Mixed test", {}, 5},
    {"test_true_false", "True-or-false test", {}, 6},
}};

const Subject* activity_by_hint(std::string_view hint_key);
const Subject* test_by_medal(int medal);
bool known_subject(std::string_view id);

struct Tally {
  int answered = 0;
  int first_try = 0;
  int seconds = 0;
  int taken = 0;
  int passed = 0;
  Tally& operator+=(const Tally& more);
  bool empty() const { return !answered && !first_try && !seconds && !taken && !passed; }
  friend bool operator==(const Tally&, const Tally&) = default;
};

class ProgressRecord {
 public:
  // Days kept one by one, today included.
  static constexpr int kDays = 30;
  // Largest record file read or written: far above what 30 days of every subject take.
  static constexpr std::size_t kMaxBytes = 256 * 1024;

  // Adds to a subject's day; the days that fall out of the last kDays are folded first.
  void add(std::string_view id, std::int64_t day, const Tally& more);
  // The day a test's medal was first won; a later pass keeps the first day.
  void medal_won(std::string_view test_id, std::int64_t day);

  Tally on(std::string_view id, std::int64_t day) const;
  Tally older(std::string_view id) const;
  Tally total(std::string_view id) const;
  std::optional<std::int64_t> medal_day(std::string_view test_id) const;
  // The days kept, oldest first.
  std::vector<std::int64_t> days() const;

  // Days before the last kDays up to `today` (and any beyond kDays kept) go into the totals.
  void fold(std::int64_t today);
  void clear();
  bool empty() const { return m_days.empty() && m_older.empty() && m_medals.empty(); }

  // The stored form, and back: keys of unknown subjects or fields, bad dates and negative values
  // are left out and named in `dropped`.
  std::map<std::string, int, std::less<>> values() const;
  std::string text() const;
  static ProgressRecord from(const std::map<std::string, int, std::less<>>& values,
                             std::vector<std::string>& dropped);

  friend bool operator==(const ProgressRecord&, const ProgressRecord&) = default;

 private:
  std::map<std::int64_t, std::map<std::string, Tally, std::less<>>> m_days;
  std::map<std::string, Tally, std::less<>> m_older;
  std::map<std::string, std::int64_t, std::less<>> m_medals;
};

// The live record, on the services object that lasts across scenes; the activities and the
// practice tests tell it what happens, and it keeps the file.
class Progress : public ComponentOf<Progress> {
 public:
  static CompRef<Progress> instance;

  // A question begins: its time counts from now.
  void question_begins();
  // Something happens in a question of `id` (a wrong answer): the time since the last such moment
  // counts as played, up to kLongestGap (a child who walked away is not playing).
  void moment(std::string_view id);
  // A question answered, right at the first try or not.
  void answered(std::string_view id, bool first_try);
  // A practice test ended; a pass wins its medal that day unless it has been won before.
  void test_done(std::string_view id, bool passed);
  // Start afresh: the record is emptied, file and all.
  void clear();

  const ProgressRecord& record() const { return m_record; }
  std::int64_t today() const;
  // The record's file, empty when it lives in memory only.
  const std::string& path() const { return m_path; }

  static constexpr double kLongestGap = 60;

  void on_create() override;
  void on_remove() override;
  std::string_view type_name() const override { return "Progress"; }

 private:
  void load();
  void save();
  ProgressRecord m_record;
  std::string m_path;
  bool m_memory_only = true;
  double m_last = -1;  // below zero: no question under way
  double m_part_second = 0;
};

// The record's file beside a preference file.
std::string progress_path(const std::string& prefs_path);

}  // namespace nb::services
