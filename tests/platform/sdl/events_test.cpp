/*
 * Checks the path from raw SDL events to engine input, first in pieces and then end to end. The
 * plain tests cover how finger ids get small pointer numbers and how positions become drawable
 * pixels. The fixture tests build SDL events by hand, pass them through the router into a headless
 * engine, and step a frame before reading touches, back presses or the playground's log. Requests
 * for the window itself, such as quitting or going fullscreen, are read straight from the router's
 * return value, with no frame in between.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/runtime.h"
#include "platform/sdl/events.h"
#include "screens/playground/playground.h"

namespace nb::sdl {
namespace {

TEST(Fingers, GetTheLowestFreePointerNumber) {
  FingerMap fingers;
  EXPECT_EQ(fingers.press(9001), 1);
  EXPECT_EQ(fingers.press(-5), 2);
  EXPECT_EQ(fingers.press(9001), 1);  // already down
  EXPECT_EQ(fingers.press(77), 3);
  EXPECT_EQ(fingers.release(-5), 2);
  EXPECT_EQ(fingers.release(-5), std::nullopt);
  // Number 2 was freed by -5 while 1 and 3 stay taken, so the gap is filled before 4 is used. The
  // id needs more than 32 bits, so narrowing it would lose it.
  EXPECT_EQ(fingers.press(123456789012345LL), 2);
  EXPECT_EQ(fingers.find(77), 3);
  // Lookup goes by finger id, not by pointer number.
  EXPECT_EQ(fingers.find(4), std::nullopt);
  EXPECT_EQ(fingers.size(), 3u);
}

TEST(Fingers, PositionsBecomeDrawablePixelsInsideTheWindow) {
  EXPECT_EQ(finger_to_pixels(0.5f, 0.25f, {2000, 1000}), (Vec2{1000, 250}));
  // Results are clamped to 0 through size minus 1: 1.3 of 1000 is 1300, which becomes 999, the
  // last row.
  EXPECT_EQ(finger_to_pixels(-0.2f, 1.3f, {2000, 1000}), (Vec2{0, 999}));
  EXPECT_EQ(finger_to_pixels(1.f, 0.f, {2000, 1000}), (Vec2{1999, 0}));
  // High-DPI: the window counts half the pixels the drawable has.
  EXPECT_EQ(window_to_pixels(400, 300, {800, 600}, {1600, 1200}), (Vec2{800, 600}));
  // Scaling by two gives (-80, 1800), then the same clamp applies.
  EXPECT_EQ(window_to_pixels(-40, 900, {800, 600}, {1600, 1200}), (Vec2{0, 1199}));
}

// Events go through the router into a real engine running the playground scene.
class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.scenes().add("Playground", app::build_playground);
    engine.load_scene(0);
    frame();
    Object* ping = engine.find("Ping");
    // A fatal failure here keeps the test body from running, so no test clicks at an unset
    // position.
    ASSERT_NE(ping, nullptr);
    ping_px = ping->world_position();
  }
  void frame() { engine.frame(kTicksPerSecond / 60); }
  EventOutcome send(const SDL_Event& e) { return router.handle(e, window, drawable); }
  // Counts over the whole test, so an unchanged total means that no further press got through.
  long pings() {
    const auto& l = engine.trace().log_lines();
    return std::count(l.begin(), l.end(), "PING");
  }
  static SDL_Event finger(Uint32 type, SDL_FingerID id, Vec2 normalised, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = normalised.x;
    e.tfinger.y = normalised.y;
    return e;
  }
  // `at` is in window units, and the casts drop fractions. `which` tells a real mouse from SDL's
  // touch-made one.
  static SDL_Event mouse(Uint32 type, Vec2 at, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<Sint32>(at.x);
    e.button.y = static_cast<Sint32>(at.y);
    return e;
  }
  static SDL_Event key(Uint32 type, SDL_Scancode code, Uint16 mod = 0, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
  }
  Vec2 normalised(Vec2 px) const { return {px.x / drawable.x, px.y / drawable.y}; }

  Engine engine;
  // Declared after the engine, whose input it is built on, so it is also destroyed first.
  EventRouter router{engine.input()};
  Vec2 drawable{1920, 1080};  // what the engine sees (the headless screen)
  Vec2 window{960, 540};      // a high-DPI window: half as many window units
  Vec2 ping_px;
};

TEST_F(RouterTest, ATouchCountsOnceThoughTheSystemAlsoSendsItAsAMouse) {
  const Vec2 at_window = ping_px / 2;
  send(finger(SDL_FINGERDOWN, 42, normalised(ping_px)));
  send(mouse(SDL_MOUSEBUTTONDOWN, at_window, SDL_TOUCH_MOUSEID));
  frame();
  EXPECT_EQ(engine.input().touch_count(), 1);
  send(finger(SDL_FINGERUP, 42, normalised(ping_px)));
  send(mouse(SDL_MOUSEBUTTONUP, at_window, SDL_TOUCH_MOUSEID));
  frame();
  EXPECT_EQ(pings(), 1);
  EXPECT_EQ(engine.input().touch_count(), 0);
}

TEST_F(RouterTest, MouseClicksLandWhereTheyPointOnHighDpi) {
  send(mouse(SDL_MOUSEBUTTONDOWN, ping_px / 2));
  frame();
  send(mouse(SDL_MOUSEBUTTONUP, ping_px / 2));
  frame();
  EXPECT_EQ(pings(), 1);
  // Window units taken for pixels would land far off the button.
  send(mouse(SDL_MOUSEBUTTONDOWN, ping_px));
  frame();
  send(mouse(SDL_MOUSEBUTTONUP, ping_px));
  frame();
  EXPECT_EQ(pings(), 1);
  // Other buttons are not fingers.
  SDL_Event right = mouse(SDL_MOUSEBUTTONDOWN, ping_px / 2);
  right.button.button = SDL_BUTTON_RIGHT;
  send(right);
  frame();
  EXPECT_EQ(engine.input().touch_count(), 0);
}

TEST_F(RouterTest, EveryFingerIsFedAndTouchFromTheMouseIsNot) {
  send(finger(SDL_FINGERDOWN, 1, {0.1f, 0.1f}));
  send(finger(SDL_FINGERDOWN, 2, {0.9f, 0.9f}));
  // Neither this mouse-made touch nor the lift of unknown finger 99 changes the count, leaving
  // fingers 1 and 2.
  send(finger(SDL_FINGERDOWN, 3, {0.5f, 0.1f}, SDL_MOUSE_TOUCHID));
  send(finger(SDL_FINGERUP, 99, {0.5f, 0.5f}));  // never went down
  frame();
  EXPECT_EQ(engine.input().touch_count(), 2);
  send(finger(SDL_FINGERUP, 1, {0.1f, 0.1f}));
  frame();
  EXPECT_EQ(engine.input().touch_count(), 1);
  // Losing focus mid-touch lifts what is still down, so nothing stays stuck.
  send(mouse(SDL_MOUSEBUTTONDOWN, {10, 10}));
  frame();
  // Finger 2 is still down, and the mouse button adds a second touch.
  EXPECT_EQ(engine.input().touch_count(), 2);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // No finger or button release is sent; the focus event alone must clear both.
  send(focus);
  frame();
  EXPECT_EQ(engine.input().touch_count(), 0);
}

TEST_F(RouterTest, BackKeysCountWhenReleased) {
  for (SDL_Scancode code : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_AC_BACK}) {
    send(key(SDL_KEYDOWN, code));
    frame();
    EXPECT_FALSE(engine.input().back_released()) << code;
    send(key(SDL_KEYUP, code));
    frame();
    EXPECT_TRUE(engine.input().back_released()) << code;
    // A frame without new events must clear the flag, so one release counts for one frame only.
    frame();
    EXPECT_FALSE(engine.input().back_released()) << code;
  }
  send(key(SDL_KEYUP, SDL_SCANCODE_SPACE));
  // A back key's release is ignored too when it is marked as a repeat.
  send(key(SDL_KEYUP, SDL_SCANCODE_ESCAPE, 0, 1));
  frame();
  EXPECT_FALSE(engine.input().back_released());
}

TEST_F(RouterTest, WindowKeysAndEventsBecomeFrontEndActions) {
  EXPECT_TRUE(send(key(SDL_KEYDOWN, SDL_SCANCODE_F11)).toggle_fullscreen);
  // Holding the key down must not flip the window back and forth.
  EXPECT_FALSE(send(key(SDL_KEYDOWN, SDL_SCANCODE_F11, 0, 1)).toggle_fullscreen);
  EXPECT_TRUE(send(key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT)).toggle_fullscreen);
  EXPECT_FALSE(send(key(SDL_KEYDOWN, SDL_SCANCODE_RETURN)).toggle_fullscreen);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_TRUE(send(quit).quit);
  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  EXPECT_TRUE(send(resized).resized);
}

}  // namespace
}  // namespace nb::sdl
