/*
 * Translates one SDL event at a time into calls on the engine's input, or into flags the caller
 * acts on. A press goes through down(), which records its position in m_last; move() keeps that
 * record current and up() erases it, so release_all() can lift what is still held. Finger numbers
 * are taken on press and given back on release, while m_mouse_down does the same job for pointer
 * 0. Motion or release without a recorded press is dropped.
 */
#include "platform/sdl/events.h"

#include <algorithm>

namespace nb::sdl {

int FingerMap::press(SDL_FingerID finger) {
  if (auto known = find(finger)) return *known;
  int n = 1;
  // With 1 and 3 taken the search stops at 2, so a gap is filled before the numbers grow.
  while (
      std::any_of(m_fingers.begin(), m_fingers.end(), [n](const auto& f) { return f.second == n; }))
    ++n;
  m_fingers.emplace_back(finger, n);
  return n;
}

std::optional<int> FingerMap::find(SDL_FingerID finger) const {
  for (const auto& [id, n] : m_fingers)
    if (id == finger) return n;
  return std::nullopt;
}

std::optional<int> FingerMap::release(SDL_FingerID finger) {
  for (auto it = m_fingers.begin(); it != m_fingers.end(); ++it) {
    if (it->first != finger) continue;
    // Copied first, since the erase invalidates the iterator.
    const int n = it->second;
    m_fingers.erase(it);
    return n;
  }
  return std::nullopt;
}

std::vector<std::pair<SDL_FingerID, int>> FingerMap::take_all() {
  return std::exchange(m_fingers, {});
}

static Vec2 clamp_to(Vec2 p, Vec2 size) {
  // The last pixel of a 1600-wide drawable is 1599, so a finger at 1.0 lands there and not on
  // 1600. The inner max keeps the upper bound from falling below 0 for a zero size, which
  // std::clamp requires.
  return {std::clamp(p.x, 0.f, std::max(0.f, size.x - 1)),
          std::clamp(p.y, 0.f, std::max(0.f, size.y - 1))};
}

Vec2 finger_to_pixels(float x, float y, Vec2 drawable) {
  return clamp_to({x * drawable.x, y * drawable.y}, drawable);
}

Vec2 window_to_pixels(int x, int y, Vec2 window, Vec2 drawable) {
  // An 800-wide window over a 1600-wide drawable gives a scale of 2, so x 100 becomes 200; a zero
  // window size falls back to 1 instead of dividing by zero.
  const float sx = window.x > 0 ? drawable.x / window.x : 1,
              sy = window.y > 0 ? drawable.y / window.y : 1;
  return clamp_to({static_cast<float>(x) * sx, static_cast<float>(y) * sy}, drawable);
}

void EventRouter::down(int pointer, Vec2 at) {
  m_last.emplace_back(pointer, at);
  m_input.pointer_down(pointer, at);
}

void EventRouter::move(int pointer, Vec2 at) {
  for (auto& [p, last] : m_last)
    if (p == pointer) last = at;
  m_input.pointer_move(pointer, at);
}

void EventRouter::up(int pointer, Vec2 at) {
  std::erase_if(m_last, [pointer](const auto& l) { return l.first == pointer; });
  m_input.pointer_up(pointer, at);
}

void EventRouter::release_all() {
  // With fingers and button forgotten, a later motion or release from one still physically held
  // finds no press and is ignored, so no pointer is lifted twice.
  m_fingers.take_all();
  m_mouse_down = false;
  for (const auto& [pointer, at] : std::exchange(m_last, {})) m_input.pointer_up(pointer, at);
}

EventOutcome EventRouter::handle(const SDL_Event& e, Vec2 window, Vec2 drawable) {
  EventOutcome out;
  switch (e.type) {
    case SDL_QUIT:
      out.quit = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_RESIZED)
        out.resized = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_all();
      break;
    // A touch screen also sends mouse events for the first finger; those carry SDL_TOUCH_MOUSEID
    // and are dropped, or one touch would count twice.
    case SDL_MOUSEBUTTONDOWN:
      // m_mouse_down also stops a second press, as from another mouse, from putting pointer 0 down
      // twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || m_mouse_down)
        break;
      m_mouse_down = true;
      down(0, window_to_pixels(e.button.x, e.button.y, window, drawable));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouse_down) break;
      move(0, window_to_pixels(e.motion.x, e.motion.y, window, drawable));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
          !m_mouse_down)
        break;
      m_mouse_down = false;
      up(0, window_to_pixels(e.button.x, e.button.y, window, drawable));
      break;
    // Likewise a mouse may be reported as a touch device; the mouse events already cover it.
    case SDL_FINGERDOWN:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      down(m_fingers.press(e.tfinger.fingerId),
           finger_to_pixels(e.tfinger.x, e.tfinger.y, drawable));
      break;
    case SDL_FINGERMOTION:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      if (auto p = m_fingers.find(e.tfinger.fingerId))
        move(*p, finger_to_pixels(e.tfinger.x, e.tfinger.y, drawable));
      break;
    case SDL_FINGERUP:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      if (auto p = m_fingers.release(e.tfinger.fingerId))
        up(*p, finger_to_pixels(e.tfinger.x, e.tfinger.y, drawable));
      break;
    case SDL_KEYDOWN:
      // Holding F11 would otherwise flip full screen at every key repeat.
      if (e.key.repeat) break;
      if (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
          (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)))
        out.toggle_fullscreen = true;
      break;
    case SDL_KEYUP:
      if (e.key.repeat) break;
      if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
          e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE ||
          e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
        m_input.back_key_released();
      break;
    default:
      break;
  }
  return out;
}

}  // namespace nb::sdl
