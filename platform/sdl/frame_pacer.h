// Paces a window's frames where nothing waits for the display's refresh (the game drawing on the
// window surface itself). A frame starts early enough to be drawn by the time it is due and is
// then held until a refresh after the one before, so that a costly frame after a cheap one (the
// cover coming in over the fish) does not leave a gap of its own cost on top of a refresh. Frames
// that draw the still part of the screen afresh are remembered apart: cheap frames that copy it
// back may run for seconds between two of them, and the next must not start late for that.
#pragma once

#include <array>
#include <cstddef>

namespace nb::sdl {

class FramePacer {
 public:
  explicit FramePacer(double period) : m_period(period) { m_afresh.fill(period); }

  // Seconds to sleep at `now` before the next frame, the engine having something due in `due`
  // seconds (none while anything moves every frame). Nothing due before the next refresh: the
  // frame after the sleep shows as soon as it is drawn.
  double sleep(double now, double due);
  // A frame starts at `now`.
  void started(double now);
  // It is drawn at `now`, `afresh` when it drew the still part of the screen that later frames copy
  // back: seconds to hold it before it shows.
  double hold(double now, bool afresh = false);
  // It showed at `now`; or it had nothing to show.
  void shown(double now);
  void nothing_shown();
  // What the next frame is expected to take to draw: the longest of the last few and of the last
  // few drawn afresh (a refresh until one is known), at least a share of a refresh, at most one.
  double expected() const;

  static constexpr std::size_t kRemembered = 30;
  static constexpr std::size_t kAfreshRemembered = 4;
  static constexpr double kLeastShare = 0.6;

 private:
  double m_period;
  double m_next = -1;  // when the next frame is to show; below 0: as soon as it is drawn
  double m_start = 0;
  std::array<double, kRemembered> m_work{};
  std::size_t m_at = 0;
  std::array<double, kAfreshRemembered> m_afresh;
  std::size_t m_afresh_at = 0;
};

}  // namespace nb::sdl
