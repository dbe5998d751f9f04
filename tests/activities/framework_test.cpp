// The pure rules of the question loop: choosing slots, dealing picture kinds, group layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "activities/framework/layouts.h"
#include "activities/framework/question_loop.h"

namespace nb::activities {
namespace {

TEST(DealSlots, AlwaysAPermutationAndEveryOneComesUpAlike) {
  // Three slots for the activities' choice rows, four and five for the practice rows.
  const struct {
    int slots;
    std::size_t orders;
  } rows[] = {{3, 6}, {4, 24}, {5, 120}};
  for (const auto& row : rows) {
    Random random(7);
    std::map<std::vector<int>, int> seen;
    const int draws = 300 * static_cast<int>(row.orders);
    for (int i = 0; i < draws; ++i) {
      const std::vector<int> slots = deal_slots(random, row.slots);
      std::vector<int> sorted = slots;
      std::sort(sorted.begin(), sorted.end());
      std::vector<int> all(static_cast<std::size_t>(row.slots));
      for (int k = 0; k < row.slots; ++k) all[static_cast<std::size_t>(k)] = k;
      ASSERT_EQ(sorted, all) << row.slots;
      ++seen[slots];
    }
    ASSERT_EQ(seen.size(), row.orders) << row.slots;
    for (auto& [slots, count] : seen) EXPECT_NEAR(count, 300, 300 * 0.3) << row.slots;
  }
}

TEST(DealKind, DealsEachKindOnceAndNeverTheSameTwiceInARow) {
  const struct {
    std::vector<int> full;
  } pools[] = {{{0, 1, 7, 8}}, {{2, 3, 4, 5, 6}}, {{0, 1, 2, 3, 4, 5, 6, 7, 8}}};
  for (const auto& p : pools) {
    Random random(11);
    std::vector<int> pool = p.full;
    std::vector<int> dealt;
    for (int i = 0; i < 400; ++i) dealt.push_back(deal_kind(random, pool, p.full));

    for (std::size_t i = 1; i < dealt.size(); ++i) ASSERT_NE(dealt[i], dealt[i - 1]) << i;
    // The first round deals every kind; after that each refill leaves out the kind just dealt,
    // so the rounds are one shorter and hold distinct kinds.
    const std::size_t n = p.full.size();
    EXPECT_EQ(std::set<int>(dealt.begin(), dealt.begin() + static_cast<long>(n)).size(), n);
    for (std::size_t start = n; start + n - 1 <= dealt.size(); start += n - 1) {
      std::set<int> round(dealt.begin() + static_cast<long>(start),
                          dealt.begin() + static_cast<long>(start + n - 1));
      EXPECT_EQ(round.size(), n - 1) << "round at " << start;
      EXPECT_FALSE(round.count(dealt[start - 1])) << "round at " << start;
    }
    for (int kind : dealt) EXPECT_TRUE(std::count(p.full.begin(), p.full.end(), kind));
  }
}

TEST(GroupLayout, OneToNineDistinctPlacesSpacedAndCentred) {
  constexpr float kSpacing = 100;
  for (int count = 1; count <= 9; ++count) {
    const auto points = group_layout(count, kSpacing);
    ASSERT_EQ(static_cast<int>(points.size()), count);
    Vec2 sum;
    for (std::size_t i = 0; i < points.size(); ++i) {
      sum += points[i];
      for (std::size_t j = i + 1; j < points.size(); ++j)
        EXPECT_GE((points[i] - points[j]).length(), kSpacing * 0.99f)
            << count << ": " << i << "," << j;
    }
    // Centred on the layout's middle, except the 3-and-2 of five and the 4-and-3 of seven, which
    // are centred by rows.
    if (count != 5 && count != 7) {
      EXPECT_NEAR(sum.x / count, 0, 1e-3) << count;
      EXPECT_NEAR(sum.y / count, 0, 1e-3) << count;
    }
  }
}

TEST(GroupLayout, FittedLayoutsStayInTheirAreaWithoutOverlap) {
  const Vec2 area{960, 450};
  const float scales[] = {0.7f, 0.5f, 0.5f, 0.45f, 0.35f, 0.3f, 0.3f, 0.3f, 0.3f};
  for (int count = 1; count <= 9; ++count) {
    const float item = 460 * scales[count - 1];
    const auto points = fitted_layout(count, item, area);
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_LE(std::abs(points[i].x) + item / 2, area.x / 2 + 0.5f) << count;
      EXPECT_LE(std::abs(points[i].y) + item / 2, area.y / 2 + 0.5f) << count;
      // Squares of the item's size do not overlap, diagonal neighbours included.
      for (std::size_t j = i + 1; j < points.size(); ++j)
        EXPECT_TRUE(std::abs(points[i].x - points[j].x) >= item ||
                    std::abs(points[i].y - points[j].y) >= item)
            << count << ": " << i << "," << j;
    }
  }
}

// Pictures with tap areas stand a tap area apart where the area allows; nine take five over four
// only where three rows would pinch them.
TEST(GroupLayout, FittedLayoutsSpreadToTheirTapAreasAndChangeRowsOnlyToGainRoom) {
  const struct {
    int count;
    float item;
    Vec2 area;
    std::vector<int> rows;  // pictures per row, top to bottom
  } cases[] = {
      {9, 102, {930, 330}, {5, 4}},     // wide and shallow: three rows would stand 114 apart
      {9, 90, {510, 400}, {3, 3, 3}},   // nearly square: five across would stand 105 apart
      {8, 112.5f, {560, 400}, {4, 4}},  // the usual rows have room
      {6, 157.5f, {520, 400}, {3, 3}},  // drawings larger than the reach
  };
  constexpr float kReach = 148;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " in " + std::to_string(c.area.x));
    const auto points = fitted_layout(c.count, c.item, c.area, kReach);
    ASSERT_EQ(static_cast<int>(points.size()), c.count);
    std::map<float, int> rows;
    for (Vec2 p : points) {
      ++rows[std::round(p.y)];
      EXPECT_LE(std::abs(p.x) + c.item / 2, c.area.x / 2 + 0.5f);
      EXPECT_LE(std::abs(p.y) + c.item / 2, c.area.y / 2 + 0.5f);
    }
    std::vector<int> counts;
    for (auto& [y, n] : rows) counts.push_back(n);
    EXPECT_EQ(counts, c.rows);
    const float apart = std::max(kReach, c.item);
    for (std::size_t i = 0; i < points.size(); ++i)
      for (std::size_t j = i + 1; j < points.size(); ++j)
        EXPECT_TRUE(std::abs(points[i].x - points[j].x) >= apart - 0.01f ||
                    std::abs(points[i].y - points[j].y) >= apart - 0.01f)
            << i << "," << j;
  }
}

TEST(WinTitles, RandomTitlesComeFromTheSixAndAllAppear) {
  Random random(3);
  std::set<std::string> seen;
  for (int i = 0; i < 300; ++i) seen.insert(random_title(random, kWinTitles));
  EXPECT_EQ(seen, std::set<std::string>(kWinTitles.begin(), kWinTitles.end()));
}

}  // namespace
}  // namespace nb::activities
