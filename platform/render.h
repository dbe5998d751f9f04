// What a frame looks like, as a flat list of things to draw back to front, in screen pixels.
// Front ends turn it into pixels; the headless runner can too (screenshots).
#pragma once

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
};

// Builds the draw list of the engine's current frame.
std::vector<DrawItem> build_draw_list(const Engine& engine);

}  // namespace nb
