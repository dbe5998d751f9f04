#include "platform/sdl/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace nb::sdl {
namespace {

constexpr double kPeriod = 1.0 / 60;

// Runs frames that take `work_ms` each to draw, with something moving all along, from a frame
// shown at 0; the times they show at. Those whose index is in `afresh` drew the still part of the
// screen anew.
std::vector<double> shown_at(FramePacer& pacer, const std::vector<double>& work_ms,
                             const std::vector<std::size_t>& afresh = {}) {
  double now = 0;
  pacer.started(-0.002);
  pacer.hold(0);
  pacer.shown(0);
  std::vector<double> shown;
  for (std::size_t i = 0; i < work_ms.size(); ++i) {
    now += pacer.sleep(now, 0);
    pacer.started(now);
    now += work_ms[i] / 1000;
    now += pacer.hold(now, std::find(afresh.begin(), afresh.end(), i) != afresh.end());
    pacer.shown(now);
    shown.push_back(now);
  }
  return shown;
}

// The fault it mends: slept a refresh less a cheap frame's cost, a frame that costs 21 ms after
// one of 2 ms showed 35.7 ms after it. Frames that fit a refresh show a refresh apart, and none
// shows more than two after the one before, up to 26 ms of drawing after a cheap frame.
TEST(FramePacer, FramesShowARefreshApartAndACostlyOneAfterACheapOneWithinTwo) {
  const std::vector<std::vector<double>> runs = {
      {2, 2, 2, 2, 21, 2, 21, 21, 3, 3},  // the cover comes in over the fish, then goes
      {1, 26, 1, 26, 1},                  // the most a cheap frame may be followed by
      {9, 9, 9, 9, 9, 9},                 // steady
  };
  for (const auto& run : runs) {
    FramePacer pacer(kPeriod);
    const std::vector<double> shown = shown_at(pacer, run);
    double last = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "frame " << i << " of " << run.size());
      EXPECT_LE(shown[i] - last, 2 * kPeriod + 1e-9);
      // Cost within a refresh and what the frame before took: shown one refresh after the last.
      if (i > 0 && run[i] <= run[i - 1] && run[i] < 16) {
        EXPECT_NEAR(shown[i] - last, kPeriod, 1e-9);
      }
      last = shown[i];
    }
  }
}

// The fault it mends: during a swim most frames copy the still scene back (3 ms), and after 30
// of them the frame that draws it afresh (the cover leaving, a change too large to mend) started
// 10 ms before it was due, so one of 16 ms showed 22.7 ms after the last and one of 20 ms 26.7.
TEST(FramePacer, AFrameDrawingTheStillSceneAfreshIsExpectedAfterSecondsOfCheapOnes) {
  struct Case {
    const char* what;
    std::vector<double> before_ms;  // frames drawn afresh before the cheap ones
    double last_ms;                 // the one drawn afresh after them
    double gap;                     // from the frame before it to it
  };
  const Case cases[] = {
      {"none drawn afresh before", {}, 16, kPeriod},
      {"one of 20 ms before", {20}, 20, 0.020},
      {"those before all cheaper than a refresh", {12, 11, 12, 10}, 12, kPeriod},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FramePacer pacer(kPeriod);
    std::vector<double> work;
    std::vector<std::size_t> afresh;
    for (const double ms : c.before_ms) {
      afresh.push_back(work.size());
      work.push_back(ms);
    }
    work.insert(work.end(), 60, 3.0);
    afresh.push_back(work.size());
    work.push_back(c.last_ms);
    const std::vector<double> shown = shown_at(pacer, work, afresh);
    EXPECT_NEAR(shown.back() - shown[shown.size() - 2], c.gap, 1e-9);
  }
}

// Where drawing afresh is cheap (a small window), frames still start as late as they can: the
// pacer does not go on expecting a whole refresh of work it has not seen.
TEST(FramePacer, CheapFramesDrawnAfreshLetTheNextStartLate) {
  FramePacer pacer(kPeriod);
  const std::vector<double> shown = shown_at(pacer, {4, 4, 4, 4, 4, 3, 3}, {0, 1, 2, 3, 4});
  EXPECT_NEAR(pacer.sleep(shown.back(), 0), (1 - FramePacer::kLeastShare) * kPeriod, 1e-9);
}

TEST(FramePacer, FramesLongerThanARefreshStartAsTheLastShows) {
  FramePacer pacer(kPeriod);
  const std::vector<double> shown = shown_at(pacer, {25, 25, 25, 25});
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_NEAR(shown[i] - shown[i - 1], 0.025, 1e-9);
}

TEST(FramePacer, AfterAStillSpellOrAFrameWithNothingToShowItNeitherHoldsNorSpins) {
  FramePacer pacer(kPeriod);
  shown_at(pacer, {4, 4});
  // Nothing due for two seconds: that long a sleep, and the frame after it shows when drawn.
  EXPECT_DOUBLE_EQ(pacer.sleep(1.0, 2.0), 2.0);
  pacer.started(3.0);
  EXPECT_DOUBLE_EQ(pacer.hold(3.004), 0.0);
  pacer.shown(3.004);
  // A moving frame that drew nothing: the next starts a refresh after it did, not at once.
  pacer.started(3.010);
  pacer.nothing_shown();
  EXPECT_NEAR(pacer.sleep(3.011, 0), 3.010 + kPeriod - 3.011, 1e-9);
}

}  // namespace
}  // namespace nb::sdl
