#include "platform/sdl/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace nb::sdl {
namespace {

constexpr double kPeriod = 1.0 / 60;

// Runs frames that take `work_ms` each to draw, with something moving all along, from a frame
// shown at 0; the times they show at.
std::vector<double> shown_at(FramePacer& pacer, const std::vector<double>& work_ms) {
  double now = 0;
  pacer.started(-0.002);
  pacer.hold(0);
  pacer.shown(0);
  std::vector<double> shown;
  for (const double work : work_ms) {
    now += pacer.sleep(now, 0);
    pacer.started(now);
    now += work / 1000;
    now += pacer.hold(now);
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
