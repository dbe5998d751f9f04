/*
 * Plans each frame backwards from m_next, the time it should show: sleep() leaves the expected
 * drawing time before it, and hold() waits out the rest.
 */
#include "platform/sdl/frame_pacer.h"

#include <algorithm>

namespace nb::sdl {

double FramePacer::sleep(double now, double due) {
  if (due >= m_period) {
    m_next = -1;
    return due;
  }
  if (m_next < 0) return std::max(due, m_start + m_period - now);
  // With m_next at 100 ms, 10 ms expected and now at 85, the sleep is 5 ms; a target already too
  // near gives 0, or due if that is longer.
  return std::max({due, m_next - expected() - now, 0.0});
}

void FramePacer::started(double now) {
  m_start = now;
}

double FramePacer::hold(double now, bool afresh) {
  m_work[m_at++ % kRemembered] = now - m_start;
  if (afresh) m_afresh[m_afresh_at++ % kAfreshRemembered] = now - m_start;
  return m_next < 0 ? 0 : std::max(0.0, m_next - now);
}

void FramePacer::shown(double now) {
  m_next = now + m_period;
}

void FramePacer::nothing_shown() {
  // The next frame starts a refresh after this one did.
  if (m_next >= 0) m_next = m_start + m_period + expected();
}

double FramePacer::expected() const {
  const double longest = std::max(*std::max_element(m_work.begin(), m_work.end()),
                                  *std::max_element(m_afresh.begin(), m_afresh.end()));
  return std::clamp(longest, kLeastShare * m_period, m_period);
}

}  // namespace nb::sdl
