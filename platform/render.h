// What a frame looks like, as a flat list of things to draw back to front, in screen pixels.
// Front ends turn it into pixels; the headless runner can too (screenshots).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/ui.h"

namespace nb {

class Engine;

struct DrawItem {
  enum class Kind { Image, Text };
  Kind kind = Kind::Image;
  Rect rect;  // screen pixels
  Color color;
  float rotation = 0;  // degrees, clockwise on screen, about the rectangle's centre
  // Image
  std::string sprite;  // empty: a plain filled rectangle
  bool flip_x = false;
  bool preserve_aspect = false;
  Vec2 uv_offset;
  Vec2 uv_repeat{1, 1};
  // Text
  std::string text;
  float font_px = 0;
  Align align = Align::Center;
  bool bold = true;
  Color outline{1, 1, 1, 0};

  friend bool operator==(const DrawItem&, const DrawItem&) = default;
};

// Builds the draw list of the engine's current frame.
std::vector<DrawItem> build_draw_list(const Engine& engine);

// The pixels an item may touch, by its rectangle alone: turned with it, a pixel to spare for
// rounding to whole pixels and for outlines. Text that overflows its rectangle needs the front
// end's own measure.
Rect item_bounds(const DrawItem& item);

// What a frame changes on the screen, found by comparing its draw list with the last one drawn:
// an item that moved, grew, turned, faded, took another sprite, text or colour, changed places in
// the order, came or went marks where it was and where it is. Identical lists mark nothing, so a
// still screen draws nothing at all.
class RedrawTracker {
 public:
  using Bounds = std::function<Rect(const DrawItem&)>;
  // `bounds` says which pixels an item may touch (item_bounds when empty).
  explicit RedrawTracker(Bounds bounds = {});

  // Compares the frame's `items`, drawn `offset` pixels away on a `screen` of pixels, with the
  // last frame compared, and keeps them for the next. Returns whole-pixel rectangles inside the
  // screen to draw again, not overlapping; one for the whole screen when most of it changed or
  // after invalidate(); none when nothing changed.
  std::vector<Rect> update(std::vector<DrawItem> items, Vec2 offset, Vec2 screen);
  // The next update redraws the whole screen (a new window surface, an uncovered window).
  void invalidate() { m_full = true; }
  const std::vector<DrawItem>& items() const { return m_items; }

  // Beyond this many separate rectangles they are drawn as the one that holds them all.
  static constexpr std::size_t kMaxAreas = 8;
  // Changes that together cover more than this share of the screen redraw all of it.
  static constexpr float kFullShare = 0.6f;
  // How far ahead the comparison looks for an item that moved in the order.
  static constexpr std::size_t kLookAhead = 16;

 private:
  Bounds m_bounds;
  std::vector<DrawItem> m_items;
  Vec2 m_offset;
  Vec2 m_screen;
  bool m_full = true;
};

}  // namespace nb
