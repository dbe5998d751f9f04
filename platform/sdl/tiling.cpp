/*
 * Lays a wrapped texture over a rectangle one axis at a time. wrap_axis turns an offset and repeat
 * into spans of whole texels with their screen positions, and wrap_pieces crosses the x and y
 * spans into pieces, row by row. If either axis yields no spans, the result is empty. overhangs
 * then tells whether such a list needs clipping.
 */
#include "platform/sdl/tiling.h"

#include <algorithm>
#include <cmath>

namespace nb::sdl {

namespace {

struct Span {
  int src0, src_len;
  double dst0, dst_len;
};

// One axis: texture coordinate range [offset, offset + repeat) laid over [pos, pos + len).
std::vector<Span> wrap_axis(double pos, double len, int tex, double offset, double repeat) {
  std::vector<Span> spans;
  // Written as negated comparisons so that a NaN length or repeat is refused too.
  if (!(len > 0) || tex <= 0 || !(repeat > 0) || !std::isfinite(offset) || !std::isfinite(repeat))
    return spans;
  // Only the fraction matters, and dropping the whole part keeps precision as clouds drift far.
  const double start = offset - std::floor(offset);
  const double end = start + std::min(repeat, static_cast<double>(kMaxTilesPerAxis));
  // Taken from the uncapped repeat, so cutting copies keeps the scale: 128 copies asked for fill
  // only half the length.
  const double per_texel = len / (repeat * tex);
  constexpr double kEps = 1e-6;
  for (double k = 0; k < end - kEps; ++k) {
    const double a = std::max(start, k), b = std::min(end, k + 1);
    if (b - a <= kEps) continue;
    // Rounds outward to whole texels; kEps stops rounding noise from adding a texel. With len 100,
    // tex 10, offset 0.25 and repeat 1, copy 0 gives texels 2 to 10 at -5 to 75, and copy 1 gives
    // texels 0 to 3 at 75 to 105.
    int s0 = static_cast<int>(std::floor((a - k) * tex + kEps));
    int s1 = static_cast<int>(std::ceil((b - k) * tex - kEps));
    s0 = std::clamp(s0, 0, tex - 1);
    s1 = std::clamp(s1, s0 + 1, tex);
    const double dst0 = pos + ((k - start) * tex + s0) * per_texel;
    spans.push_back({s0, s1 - s0, dst0, (s1 - s0) * per_texel});
  }
  return spans;
}

}  // namespace

std::vector<TilePiece> wrap_pieces(Rect dst, int tex_w, int tex_h, Vec2 uv_offset, Vec2 uv_repeat,
                                   bool flip_x) {
  const auto xs = wrap_axis(dst.x, dst.w, tex_w, uv_offset.x, uv_repeat.x);
  const auto ys = wrap_axis(dst.y, dst.h, tex_h, uv_offset.y, uv_repeat.y);
  std::vector<TilePiece> pieces;
  pieces.reserve(xs.size() * ys.size());
  for (const Span& y : ys) {
    for (const Span& x : xs) {
      TilePiece p;
      p.sx = x.src0;
      p.sw = x.src_len;
      p.sy = y.src0;
      p.sh = y.src_len;
      double left = x.dst0;
      // Mirrors the span about the rectangle's middle: in a rectangle from 0 to 100, a span at 75
      // to 105 moves to -5 to 25.
      if (flip_x) left = 2.0 * dst.x + dst.w - (x.dst0 + x.dst_len);
      p.dst = {static_cast<float>(left), static_cast<float>(y.dst0), static_cast<float>(x.dst_len),
               static_cast<float>(y.dst_len)};
      pieces.push_back(p);
    }
  }
  return pieces;
}

bool overhangs(const std::vector<TilePiece>& pieces, Rect dst, float slack) {
  for (const TilePiece& p : pieces) {
    if (p.dst.x < dst.x - slack || p.dst.y < dst.y - slack ||
        p.dst.x + p.dst.w > dst.x + dst.w + slack || p.dst.y + p.dst.h > dst.y + dst.h + slack)
      return true;
  }
  return false;
}

}  // namespace nb::sdl
