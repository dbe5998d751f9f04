/*
 * Counts answers, time and test results for each subject and keeps them in a file. ProgressRecord
 * holds the numbers: separate days for a limited window, one running sum for everything older, and
 * the day each medal was first won. Progress is the live side: it loads the record on creation,
 * turns engine time into whole seconds, and saves after each answer, test or clearing. When the
 * file cannot be used without risk to its contents, m_memory_only stops all saving for the run.
 */
#include "services/progress.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/prefs.h"
#include "platform/safe_file.h"

namespace nb::services {

namespace {

// Counts only grow; far beyond any child's play they stop rather than wrap round.
int saturating_add(int a, int b) {
  // The sum is made in a wider type, since overflowing an int is undefined: INT_MAX + 1 comes out
  // as INT_MAX.
  const long long sum = static_cast<long long>(a) + b;
  return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

// This table drives summing, writing and reading alike, so a new count must be added here or it is
// neither added up nor saved. The names are part of the file's keys: renaming one makes values
// saved under the old name unreadable.
constexpr std::array<std::pair<std::string_view, int Tally::*>, 5> kFields{{
    {"answered", &Tally::answered},
    {"first_try", &Tally::first_try},
    {"seconds", &Tally::seconds},
    {"taken", &Tally::taken},
    {"passed", &Tally::passed},
}};

int Tally::*field_named(std::string_view name) {
  for (const auto& [n, f] : kFields)
    if (n == name) return f;
  return nullptr;
}

void put(std::map<std::string, int, std::less<>>& out, const std::string& prefix,
         const Tally& tally) {
  // Zero counts are not written; a missing key reads back as zero.
  for (const auto& [name, field] : kFields)
    if (tally.*field) out[prefix + std::string(name)] = tally.*field;
}

constexpr std::string_view kOlder = "older", kMedal = "medal";

}  // namespace

const Subject* activity_by_hint(std::string_view hint_key) {
  for (const Subject& s : kActivities)
    if (s.hint_key == hint_key) return &s;
  return nullptr;
}

const Subject* test_by_medal(int medal) {
  for (const Subject& s : kTests)
    if (s.medal == medal) return &s;
  return nullptr;
}

bool known_subject(std::string_view id) {
  // The two arrays may differ in length, so the pointer comparison picks the size that belongs to
  // the list at hand.
  for (const auto* list : {kActivities.data(), kTests.data()}) {
    const std::size_t n = list == kActivities.data() ? kActivities.size() : kTests.size();
    for (std::size_t i = 0; i < n; ++i)
      if (list[i].id == id) return true;
  }
  return false;
}

Tally& Tally::operator+=(const Tally& more) {
  for (const auto& [name, field] : kFields)
    this->*field = saturating_add(this->*field, more.*field);
  return *this;
}

// --- The record ---------------------------------------------------------------------------------

void ProgressRecord::add(std::string_view id, std::int64_t day, const Tally& more) {
  if (!known_subject(id) || more.empty()) return;
  fold(day);
  // The last fold may erase this very day, so `subjects` and `it` must not be used after it.
  auto& subjects = m_days[day];
  auto it = subjects.find(id);
  if (it == subjects.end()) it = subjects.emplace(std::string(id), Tally{}).first;
  it->second += more;
  // The day added may be older than all kept (a clock set back): kDays stay kDays.
  fold(m_days.rbegin()->first);
}

void ProgressRecord::medal_won(std::string_view test_id, std::int64_t day) {
  // Only the first win counts: passing the test again keeps the earlier day.
  if (known_subject(test_id) && !m_medals.count(test_id)) m_medals.emplace(test_id, day);
}

Tally ProgressRecord::on(std::string_view id, std::int64_t day) const {
  const auto d = m_days.find(day);
  if (d == m_days.end()) return {};
  const auto it = d->second.find(id);
  return it == d->second.end() ? Tally{} : it->second;
}

Tally ProgressRecord::older(std::string_view id) const {
  const auto it = m_older.find(id);
  return it == m_older.end() ? Tally{} : it->second;
}

// A day's counts are either under that day or in the older sum, never in both, so folding does not
// change the total.
Tally ProgressRecord::total(std::string_view id) const {
  Tally sum = older(id);
  for (const auto& [day, subjects] : m_days)
    if (auto it = subjects.find(id); it != subjects.end()) sum += it->second;
  return sum;
}

std::optional<std::int64_t> ProgressRecord::medal_day(std::string_view test_id) const {
  const auto it = m_medals.find(test_id);
  if (it == m_medals.end()) return std::nullopt;
  return it->second;
}

std::vector<std::int64_t> ProgressRecord::days() const {
  std::vector<std::int64_t> out;
  for (const auto& [day, subjects] : m_days) out.push_back(day);
  return out;
}

void ProgressRecord::fold(std::int64_t today) {
  // The counts are added to the older sum before the day is erased. The returned iterator is the
  // next day, which is why the loop below has no increment.
  auto fold_day = [this](auto it) {
    for (const auto& [id, tally] : it->second) m_older[id] += tally;
    return m_days.erase(it);
  };
  // Days from today - kDays + 1 up to today stay, which is kDays of them; day today - kDays is the
  // newest to be folded.
  for (auto it = m_days.begin(); it != m_days.end() && it->first <= today - kDays;)
    it = fold_day(it);
  // A clock set back leaves later days behind; however it moves, no more than kDays are kept.
  while (m_days.size() > static_cast<std::size_t>(kDays)) fold_day(m_days.begin());
}

void ProgressRecord::clear() {
  m_days.clear();
  m_older.clear();
  m_medals.clear();
}

// Flattens the record into keys of three forms: date/subject/count, older/subject/count and
// medal/subject, the last holding a day number. from() reads the same forms, so the two must
// change together.
std::map<std::string, int, std::less<>> ProgressRecord::values() const {
  std::map<std::string, int, std::less<>> out;
  for (const auto& [day, subjects] : m_days)
    for (const auto& [id, tally] : subjects) put(out, date_of_day(day) + "/" + id + "/", tally);
  for (const auto& [id, tally] : m_older) put(out, std::string(kOlder) + "/" + id + "/", tally);
  for (const auto& [id, day] : m_medals)
    out[std::string(kMedal) + "/" + id] = static_cast<int>(day);
  return out;
}

std::string ProgressRecord::text() const {
  std::string out = "{";
  bool first = true;
  for (const auto& [key, value] : values()) {
    out += first ? "\n  \"" : ",\n  \"";
    // Keys go out without escaping, which works because they are built only from dates, fixed
    // words and known subject ids.
    out += key + "\": " + std::to_string(value);
    first = false;
  }
  return out + (first ? "}\n" : "\n}\n");
}

ProgressRecord ProgressRecord::from(const std::map<std::string, int, std::less<>>& values,
                                    std::vector<std::string>& dropped) {
  ProgressRecord record;
  for (const auto& [key, value] : values) {
    const auto first = key.find('/');
    // Without the test, a key with no slash would search from npos + 1, which wraps to 0.
    const auto second = first == std::string::npos ? first : key.find('/', first + 1);
    const std::string_view head = std::string_view(key).substr(0, first);
    bool kept = false;
    // Negative values are refused, since neither a count nor a medal day is stored below zero.
    if (value >= 0 && first != std::string::npos) {
      if (head == kMedal && second == std::string::npos) {
        const std::string id = key.substr(first + 1);
        if (known_subject(id)) record.m_medals[id] = value, kept = true;
      } else if (second != std::string::npos && key.find('/', second + 1) == std::string::npos) {
        const std::string id = key.substr(first + 1, second - first - 1);
        int Tally::*field = field_named(std::string_view(key).substr(second + 1));
        std::int64_t seconds = 0;
        if (field && known_subject(id)) {
          if (head == kOlder) {
            record.m_older[id].*field = value, kept = true;
          } else if (head.size() == 10 && parse_local_time(head, seconds)) {
            record.m_days[local_day(seconds)][id].*field = value, kept = true;
          }
        }
      }
    }
    // Every key that found no place is reported, which makes load() keep a copy of the file before
    // anything overwrites it.
    if (!kept) dropped.push_back(key);
  }
  return record;
}

// --- The live record ----------------------------------------------------------------------------

CompRef<Progress> Progress::instance;

// Puts the record beside the preferences: "save.json" gives "save.progress.json", and so does
// "save". An empty path stays empty, which means there is no file.
std::string progress_path(const std::string& prefs_path) {
  if (prefs_path.empty()) return {};
  constexpr std::string_view kJson = ".json";
  std::string base = prefs_path;
  if (base.size() > kJson.size() &&
      base.compare(base.size() - kJson.size(), kJson.size(), kJson) == 0)
    base.resize(base.size() - kJson.size());
  return base + ".progress.json";
}

void Progress::on_create() {
  instance = this;
  const PreferenceStore& prefs = engine().prefs();
  m_path = progress_path(prefs.path());
  // A second copy of the game, or a store it cannot write: the record stays in memory too.
  m_memory_only = m_path.empty() || prefs.memory_only();
  load();
}

void Progress::on_remove() {
  if (instance.get() == this) instance = {};
}

std::int64_t Progress::today() const {
  return local_day(engine().device().local_seconds());
}

void Progress::load() {
  if (m_path.empty()) return;
  // Skipped in a memory-only run, because the temporary files may belong to the copy that does the
  // writing.
  if (!m_memory_only) safe_file::clear_temporary(m_path);
  safe_file::ReadResult read = safe_file::read(m_path, ProgressRecord::kMaxBytes);
  switch (read.result) {
    case safe_file::Read::Absent:
      return;
    case safe_file::Read::Unreadable:
    case safe_file::Read::NotAFile:
      // Without this the next save would replace a file whose contents were never read.
      m_memory_only = true;
      engine().log("Cannot read the progress record " + m_path +
                   "; keeping this run's progress in memory and leaving the file as it is");
      return;
    case safe_file::Read::TooLarge: {
      std::string moved;
      // Once the file is moved aside its path is free and saving goes on as usual; if it cannot be
      // moved, it is left alone and this run stays in memory.
      if (!m_memory_only && safe_file::move_aside(m_path, moved)) {
        engine().log("The progress record " + m_path +
                     " is too large; starting afresh (moved it aside to " + moved + ")");
      } else {
        m_memory_only = true;
        engine().log("The progress record " + m_path +
                     " is too large; keeping this run's progress in memory");
      }
      return;
    }
    case safe_file::Read::Read:
      break;
  }
  const PreferenceText parsed = read_preference_text(read.text);
  std::vector<std::string> dropped = parsed.dropped;
  m_record = ProgressRecord::from(parsed.values, dropped);
  // Days that passed while the game was closed are folded now, not at the next answer.
  m_record.fold(today());
  if (!parsed.damaged && dropped.empty()) return;
  std::string kept_as;
  // The copy must exist before the first save, which writes only the values that were understood.
  // In either branch the good values stay in use.
  if (!m_memory_only && safe_file::keep_copy(m_path, read.text, kept_as)) {
    // `dropped` began with the parser's own losses, which are not among the values. With 10
    // values, 2 keys dropped by the parser and 5 in all, 10 - (5 - 2) = 7 were kept.
    engine().log("The progress record " + m_path + " is damaged; kept " +
                 std::to_string(parsed.values.size() - (dropped.size() - parsed.dropped.size())) +
                 " good values (a copy is kept as " + kept_as + ")");
  } else {
    m_memory_only = true;
    engine().log("The progress record " + m_path +
                 " is damaged and no copy can be kept; keeping this run's progress in memory");
  }
}

void Progress::save() {
  if (m_memory_only) return;
  std::string error;
  // A failed save is only logged. The record stays in memory, and the next save writes it whole
  // again.
  if (!safe_file::replace(m_path, m_record.text(), ProgressRecord::kMaxBytes, error))
    engine().log("Cannot save the progress record " + m_path + ": " + error);
}

void Progress::question_begins() {
  // Restarts the clock without counting the time since the last mark, so a pause between questions
  // is credited to no subject.
  m_last = engine().time();
}

void Progress::moment(std::string_view id) {
  const double now = engine().time();
  if (m_last >= 0) {
    // A long pause counts as kLongestGap at most. Fractions are carried over: with 0.7 s left, a
    // gap of 1.6 s makes 2.3, so 2 is recorded and 0.3 stays for the next call.
    m_part_second += std::min(now - m_last, kLongestGap);
    const int whole = static_cast<int>(m_part_second);
    if (whole > 0) {
      m_record.add(id, today(), {.seconds = whole});
      m_part_second -= whole;
    }
  }
  m_last = now;
}

void Progress::answered(std::string_view id, bool first_try) {
  // The time up to the answer is added first, so one save covers both.
  moment(id);
  m_record.add(id, today(), {.answered = 1, .first_try = first_try ? 1 : 0});
  save();
}

void Progress::test_done(std::string_view id, bool passed) {
  moment(id);
  // The day is read once, so the result and the medal share a date even if midnight passes in
  // between.
  const std::int64_t day = today();
  m_record.add(id, day, {.taken = 1, .passed = passed ? 1 : 0});
  if (passed) m_record.medal_won(id, day);
  save();
}

void Progress::clear() {
  m_record.clear();
  // The leftover fraction goes too, or time from before the clearing would count in the new
  // record.
  m_part_second = 0;
  save();
  engine().log("Progress record cleared");
}

}  // namespace nb::services
