// The progress panel behind the gate, opened from the settings panel: a row per activity (or per
// practice test) with a chart of the last seven days, the questions of each day and the part of
// them right at the first try, and the totals of everything kept; for the tests, how many were
// taken and passed and the day each medal was won. An empty record says what will appear.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/runtime.h"
#include "services/progress.h"

namespace nb::parental {

class ProgressPanel : public ComponentOf<ProgressPanel> {
 public:
  static constexpr int kChartDays = 7;
  static constexpr std::size_t kRows = services::kActivities.size();
  // Canvas units of the tallest bar, which the busiest day of the view reaches.
  static constexpr float kBarHeight = 30;

  struct Row {
    ObjRef row;
    CompRef<Text> name, totals;
    // Per day, oldest first: the count, the bar right at the first try and the rest above it.
    std::array<CompRef<Text>, kChartDays> count;
    std::array<ObjRef, kChartDays> first_try, rest;
  };
  std::array<Row, kRows> rows;
  std::array<CompRef<Text>, kChartDays> day_names;
  ObjRef table, empty_note;
  CompRef<Text> view_label;
  // The bars stand on this line of their row.
  float bar_base = 24;

  // Practice tests rather than activities.
  bool tests() const { return m_tests; }
  void switch_view();
  // Shows what the record holds now.
  void refresh();

  void on_enable() override;
  std::string_view type_name() const override { return "ProgressPanel"; }

  static constexpr const char* kShowTests = "Practice tests";
  static constexpr const char* kShowActivities = "Activities";

 private:
  bool m_tests = false;
};

// "Mon" .. "Sun" of a day since 1970-01-01.
const char* weekday_name(std::int64_t day);
// One row's totals as the panel words them.
std::string activity_totals(const services::Tally& total);
std::string test_totals(const services::Tally& total, const std::string& medal_date);

}  // namespace nb::parental
