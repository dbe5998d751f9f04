// How a repeating, offset texture covers a rectangle: the wrapped pieces to draw.
#pragma once

#include <vector>

#include "platform/math.h"

namespace nb::sdl {

struct TilePiece {
  // Source texels, whole pixels inside the texture.
  int sx = 0, sy = 0, sw = 0, sh = 0;
  // Where they land, in screen pixels. Pieces at the rectangle's edges may reach past it by less
  // than one texel (sources are whole texels); the caller clips when that matters.
  Rect dst;
};

// The pieces that show `uv_repeat` copies of a `tex_w` x `tex_h` texture across `dst`, starting
// `uv_offset` texture sizes into it (x to the right, y down). With `flip_x` the whole picture is
// mirrored, so each piece must be drawn flipped too. Repeats beyond kMaxTilesPerAxis are cut.
std::vector<TilePiece> wrap_pieces(Rect dst, int tex_w, int tex_h, Vec2 uv_offset, Vec2 uv_repeat,
                                   bool flip_x = false);

inline constexpr int kMaxTilesPerAxis = 64;

// True when a piece list reaches outside `dst` by more than `slack` pixels.
bool overhangs(const std::vector<TilePiece>& pieces, Rect dst, float slack = 0.01f);

}  // namespace nb::sdl
