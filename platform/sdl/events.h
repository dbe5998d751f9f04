// SDL events into the engine's input: mouse and fingers become numbered pointers in drawable
// pixels, the back keys become the back key, window keys become front-end actions.
#pragma once

#include <SDL.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"

namespace nb::sdl {

// Small pointer numbers for fingers: the lowest free number from 1 (0 is the mouse), so a
// finger that lifts frees its number for the next one.
class FingerMap {
 public:
  int press(SDL_FingerID finger);
  std::optional<int> find(SDL_FingerID finger) const;
  std::optional<int> release(SDL_FingerID finger);
  std::vector<std::pair<SDL_FingerID, int>> take_all();
  std::size_t size() const { return m_fingers.size(); }

 private:
  std::vector<std::pair<SDL_FingerID, int>> m_fingers;
};

// A finger's normalised window position in drawable pixels, kept inside the drawable.
Vec2 finger_to_pixels(float x, float y, Vec2 drawable);
// A mouse position in window coordinates in drawable pixels (they differ on high-DPI screens),
// kept inside the drawable (a held button still reports positions outside the window).
Vec2 window_to_pixels(int x, int y, Vec2 window, Vec2 drawable);

struct EventOutcome {
  bool quit = false;
  bool toggle_fullscreen = false;
  bool resized = false;
};

class EventRouter {
 public:
  explicit EventRouter(Input& input) : m_input(input) {}
  // `window`: the window's size in window coordinates; `drawable`: its size in pixels.
  EventOutcome handle(const SDL_Event& event, Vec2 window, Vec2 drawable);
  // Lifts every pointer where it last was (the window lost focus mid-drag).
  void release_all();

 private:
  Input& m_input;
  FingerMap m_fingers;
  std::vector<std::pair<int, Vec2>> m_last;  // last position per pointer down
  bool m_mouse_down = false;
  void down(int pointer, Vec2 at);
  void move(int pointer, Vec2 at);
  void up(int pointer, Vec2 at);
};

}  // namespace nb::sdl
