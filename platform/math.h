// Small value types shared by the whole runtime: 2D vectors, colours and rectangles.
#pragma once

#include <algorithm>
#include <cmath>

namespace nb {

struct Vec2 {
  float x = 0;
  float y = 0;

  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
  Vec2& operator+=(Vec2 b) { return *this = *this + b; }
  // Component-wise product, used for scales.
  Vec2 times(Vec2 b) const { return {x * b.x, y * b.y}; }
  Vec2 over(Vec2 b) const { return {b.x != 0 ? x / b.x : 0, b.y != 0 ? y / b.y : 0}; }
  float length() const { return std::sqrt(x * x + y * y); }
};

inline Vec2 lerp(Vec2 a, Vec2 b, float t) {
  return a + (b - a) * t;
}
inline float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

// Linear RGBA in 0..1; multiplied down into whatever it tints.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  friend bool operator==(const Color&, const Color&) = default;
  Color times(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  static Color rgb(int rr, int gg, int bb, int aa = 255) {
    return {rr / 255.f, gg / 255.f, bb / 255.f, aa / 255.f};
  }
};

inline Color lerp(const Color& a, const Color& b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// Axis-aligned rectangle given by its top-left corner and size.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;

  static Rect centered(Vec2 c, Vec2 size) {
    return {c.x - size.x / 2, c.y - size.y / 2, size.x, size.y};
  }
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 center() const { return {x + w / 2, y + h / 2}; }
  float right() const { return x + w; }
  float bottom() const { return y + h; }
  bool empty() const { return !(w > 0) || !(h > 0); }
  bool intersects(const Rect& o) const {
    return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The smallest rectangle holding both.
inline Rect bounding(const Rect& a, const Rect& b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.right(), b.right()) - x0, std::max(a.bottom(), b.bottom()) - y0};
}
// The part both share; empty when they do not meet.
inline Rect overlap(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  return {x0, y0, std::max(0.f, std::min(a.right(), b.right()) - x0),
          std::max(0.f, std::min(a.bottom(), b.bottom()) - y0)};
}

}  // namespace nb
