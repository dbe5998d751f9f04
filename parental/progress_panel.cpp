/*
 * Rewrites the whole progress chart from the stored record, for either activities or practice
 * tests. Enabling the panel and switching its view both end in refresh(), which first chooses
 * between the table and the empty note. It then finds the busiest day and only after that draws
 * the rows, because every bar is scaled by that one maximum. The free functions turn tallies and
 * day numbers into the text shown.
 */
#include "parental/progress_panel.h"

#include <algorithm>
#include <cmath>

namespace nb::parental {

// Adding 3 puts day 0 at index 3, "Thu". The second modulo keeps days before 1970 in range: day -4
// gives -1, then 6, which is "Sun".
const char* weekday_name(std::int64_t day) {
  static constexpr const char* kNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  // 1970-01-01 was a Thursday.
  return kNames[static_cast<std::size_t>(((day + 3) % 7 + 7) % 7)];
}

std::string activity_totals(const services::Tally& total) {
  if (total.answered == 0) return "Not played yet";
  // The return above keeps this divisor from being zero; 6 right of 8 gives 75.
  const int share =
      static_cast<int>(std::lround(100.0 * total.first_try / static_cast<double>(total.answered)));
  // Rounds to the nearest minute: 29 seconds gives 0 and reads "under 1 min", while 30 gives 1.
  const int minutes = static_cast<int>(std::lround(total.seconds / 60.0));
  const std::string time = minutes > 0 ? std::to_string(minutes) + " min" : "under 1 min";
  return std::to_string(total.answered) + (total.answered == 1 ? " question, " : " questions, ") +
         std::to_string(share) + "% at the first try, " + time;
}

std::string test_totals(const services::Tally& total, const std::string& medal_date) {
  if (total.taken == 0) return "Not taken yet";
  std::string out =
      std::to_string(total.taken) + " taken, " + std::to_string(total.passed) + " passed; ";
  return out + (medal_date.empty() ? "no medal yet" : "medal won " + medal_date);
}

void ProgressPanel::on_enable() {
  refresh();
}

void ProgressPanel::switch_view() {
  m_tests = !m_tests;
  refresh();
}

void ProgressPanel::refresh() {
  if (auto* label = view_label.get()) label->set_text(m_tests ? kShowActivities : kShowTests);
  auto* progress = services::Progress::instance.get();
  const services::ProgressRecord empty;
  const services::ProgressRecord& record = progress ? progress->record() : empty;
  const bool nothing = record.empty();
  if (table) table->set_shown(!nothing);
  if (empty_note) empty_note->set_shown(nothing);
  if (nothing) return;

  const std::int64_t today = progress ? progress->today() : 0;
  const std::int64_t first = today - (kChartDays - 1);
  for (int d = 0; d < kChartDays; ++d)
    if (auto* name = day_names[static_cast<std::size_t>(d)].get())
      name->set_text(d == kChartDays - 1 ? "Today" : weekday_name(first + d));

  const services::Subject* subjects =
      m_tests ? services::kTests.data() : services::kActivities.data();
  const std::size_t count = m_tests ? services::kTests.size() : services::kActivities.size();
  // The busiest day of the view fills a bar.
  int most = 1;
  // Starting from 1 keeps the bar heights from dividing by zero when the record has entries but
  // none in these seven days.
  for (std::size_t i = 0; i < count; ++i)
    for (int d = 0; d < kChartDays; ++d)
      most = std::max(most, record.on(subjects[i].id, first + d).answered);

  for (std::size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    if (row.row) row.row->set_shown(i < count);
    // Must come before subjects[i] is read, since the view may have fewer subjects than there are
    // rows.
    if (i >= count) continue;
    const services::Subject& subject = subjects[i];
    if (auto* name = row.name.get()) name->set_text(subject.name);
    const services::Tally total = record.total(subject.id);
    std::string medal;
    if (auto day = record.medal_day(subject.id)) medal = date_of_day(*day);
    if (auto* totals = row.totals.get())
      totals->set_text(m_tests ? test_totals(total, medal) : activity_totals(total));
    for (std::size_t d = 0; d < static_cast<std::size_t>(kChartDays); ++d) {
      const services::Tally day = record.on(subject.id, first + static_cast<std::int64_t>(d));
      if (auto* label = row.count[d].get())
        label->set_text(day.answered ? std::to_string(day.answered) : "");
      // With a busiest day of 20, a day of 10 answers, 6 of them right at the first try, gives
      // whole = 15 and right = 9, leaving 6 for the upper bar.
      const float whole = kBarHeight * static_cast<float>(day.answered) / static_cast<float>(most);
      const float right = day.answered ? whole * static_cast<float>(day.first_try) /
                                             static_cast<float>(day.answered)
                                       : 0;
      // Stacked on the line: the part right at the first try below, the rest on top of it.
      auto stand = [this](const ObjRef& bar, float bottom, float height) {
        if (!bar) return;
        bar->set_shown(height > 0);
        bar->set_size({bar->size().x, height});
        // The position is the bar's centre and smaller y is higher. From a base of 24, those bars
        // of 9 and 6 are centred at 19.5 and 12, so they touch at 15.
        bar->set_local_position({bar->local_position().x, bar_base - bottom - height / 2});
      };
      stand(row.first_try[d], 0, right);
      stand(row.rest[d], right, whole - right);
    }
  }
}

}  // namespace nb::parental
