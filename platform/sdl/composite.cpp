#include "platform/sdl/composite.h"

#ifdef NUMBLOOM_PIXMAN
#include <pixman.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(NUMBLOOM_PIXMAN) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define NUMBLOOM_AVX2_BLEND 1
#endif

namespace nb::sdl {

bool premultiply_row(Uint32* row, int n) {
  bool translucent = false;
  for (int x = 0; x < n; ++x) {
    const Uint32 p = row[x], a = p >> 24;
    if (a == 255) continue;
    translucent = true;
    auto times = [a](Uint32 v) { return (v * a + 127) / 255; };
    row[x] =
        a << 24 | times((p >> 16) & 0xff) << 16 | times((p >> 8) & 0xff) << 8 | times(p & 0xff);
  }
  return translucent;
}

void premultiply(SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y)
    premultiply_row(reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch), s->w);
}

#ifndef NUMBLOOM_PIXMAN

std::unique_ptr<Compositor> Compositor::on(SDL_Surface*) {
  return nullptr;
}

SurfacePtr turned_picture(SDL_Surface*, double, bool) {
  return nullptr;
}

#else

namespace {

struct ImageUnref {
  void operator()(pixman_image_t* i) const {
    if (i) pixman_image_unref(i);
  }
};
using Image = std::unique_ptr<pixman_image_t, ImageUnref>;

pixman_format_code_t format_of(Uint32 sdl_format) {
  switch (sdl_format) {
    case SDL_PIXELFORMAT_RGB888:
      return PIXMAN_x8r8g8b8;
    case SDL_PIXELFORMAT_ARGB8888:
      return PIXMAN_a8r8g8b8;
    case SDL_PIXELFORMAT_BGR888:
      return PIXMAN_x8b8g8r8;
    case SDL_PIXELFORMAT_ABGR8888:
      return PIXMAN_a8b8g8r8;
    case SDL_PIXELFORMAT_RGB565:
      return PIXMAN_r5g6b5;
    default:
      return static_cast<pixman_format_code_t>(0);
  }
}

// Premultiplied, in pixman's sixteen bits a channel.
pixman_color_t premultiplied(Rgba8 c) {
  auto times = [&](Uint8 v) { return static_cast<uint16_t>((v * c.a + 127) / 255 * 257); };
  return {times(c.r), times(c.g), times(c.b), static_cast<uint16_t>(c.a * 257)};
}

Image solid_image(pixman_color_t c) {
  return Image(pixman_image_create_solid_fill(&c));
}

pixman_fixed_t fixed(double v) {
  return pixman_double_to_fixed(v);
}

// Premultiplied `src` over `under`, into `dst` (`under` may be `dst` itself), with the library's
// arithmetic: u * (255 - sa) / 255 rounded, plus s, each channel saturated. Pitches in bytes.
struct Rows {
  const Uint8* src;
  int src_pitch;
  const Uint8* under;
  int under_pitch;
  Uint8* dst;
  int dst_pitch;
  int w, h;
};
using BlendRows = void (*)(const Rows& rows);

#ifdef NUMBLOOM_AVX2_BLEND
// Each 16-bit channel of `d16` times (255 - its pixel's alpha in `s16`), divided by 255 rounded.
__attribute__((target("avx2"), always_inline)) inline __m256i times_inverse_alpha(__m256i d16,
                                                                                  __m256i s16) {
  const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xff), 0xff);
  const __m256i t =
      _mm256_adds_epu16(_mm256_mullo_epi16(d16, _mm256_xor_si256(a, _mm256_set1_epi16(0x00ff))),
                        _mm256_set1_epi16(0x0080));
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x0101));
}

// Eight pixels of `s` over `u`.
__attribute__((target("avx2"), always_inline)) inline __m256i over8(__m256i s, __m256i u) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo =
      times_inverse_alpha(_mm256_unpacklo_epi8(u, zero), _mm256_unpacklo_epi8(s, zero));
  const __m256i hi =
      times_inverse_alpha(_mm256_unpackhi_epi8(u, zero), _mm256_unpackhi_epi8(s, zero));
  return _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), s);
}

// Eight pixels at a time, runs wholly clear or wholly opaque taken as they are, and a row's last
// few through a mask.
__attribute__((target("avx2"))) void over_rows_avx2(const Rows& r) {
  const __m256i alpha_bits = _mm256_set1_epi32(static_cast<int>(0xff000000u));
  const bool in_place = r.under == r.dst && r.under_pitch == r.dst_pitch;
  const int tail = r.w % 8;
  const __m256i mask =
      _mm256_cmpgt_epi32(_mm256_set1_epi32(tail), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  for (int y = 0; y < r.h; ++y) {
    const auto* s = reinterpret_cast<const int*>(r.src + std::ptrdiff_t{y} * r.src_pitch);
    const auto* u = reinterpret_cast<const int*>(r.under + std::ptrdiff_t{y} * r.under_pitch);
    auto* d = reinterpret_cast<int*>(r.dst + std::ptrdiff_t{y} * r.dst_pitch);
    int x = 0;
    for (; x + 8 <= r.w; x += 8) {
      auto* out = reinterpret_cast<__m256i*>(d + x);
      const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
      if (_mm256_testz_si256(sv, sv)) {
        if (!in_place)
          _mm256_storeu_si256(out, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + x)));
        continue;
      }
      if (_mm256_testc_si256(sv, alpha_bits)) {
        _mm256_storeu_si256(out, sv);
        continue;
      }
      _mm256_storeu_si256(out,
                          over8(sv, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + x))));
    }
    if (tail)
      _mm256_maskstore_epi32(
          d + x, mask,
          over8(_mm256_maskload_epi32(s + x, mask), _mm256_maskload_epi32(u + x, mask)));
  }
}
#endif

// Null where the library's own loops serve as well.
BlendRows blend_rows() {
#ifdef NUMBLOOM_AVX2_BLEND
  if (__builtin_cpu_supports("avx2")) return over_rows_avx2;
#endif
  return nullptr;
}

class PixmanCompositor final : public Compositor {
 public:
  PixmanCompositor(SDL_Surface* target, pixman_format_code_t format)
      : m_w(target->w),
        m_h(target->h),
        m_pixels(static_cast<Uint8*>(target->pixels)),
        m_pitch(target->pitch) {
    // Opaque pictures copy to such a target bit for bit, so a copy may wait for the blend.
    if (format == PIXMAN_x8r8g8b8) m_blend = blend_rows();
    pixman_region32_init(&m_deferred);
    m_dst.reset(pixman_image_create_bits(format, m_w, m_h, static_cast<uint32_t*>(target->pixels),
                                         target->pitch));
    m_clip = {0, 0, m_w, m_h};
  }
  ~PixmanCompositor() override { pixman_region32_fini(&m_deferred); }
  bool ok() const { return m_dst != nullptr; }

  void finish() override {
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&m_deferred, &n);
    for (int i = 0; i < n; ++i) {
      const pixman_box32_t& b = boxes[i];
      const std::size_t bytes = static_cast<std::size_t>(b.x2 - b.x1) * 4;
      for (int y = b.y1; y < b.y2; ++y) std::memcpy(target_at(b.x1, y), copied_at(b.x1, y), bytes);
    }
    pixman_region32_clear(&m_deferred);
  }

  void set_clip(const SDL_Rect* clip) override {
    const SDL_Rect whole{0, 0, m_w, m_h};
    if (!clip) {
      m_clip = whole;
      pixman_image_set_clip_region32(m_dst.get(), nullptr);
      return;
    }
    if (!SDL_IntersectRect(clip, &whole, &m_clip)) m_clip = {0, 0, 0, 0};
    pixman_region32_t region;
    pixman_region32_init_rect(&region, m_clip.x, m_clip.y, static_cast<unsigned>(m_clip.w),
                              static_cast<unsigned>(m_clip.h));
    pixman_image_set_clip_region32(m_dst.get(), &region);
    pixman_region32_fini(&region);
  }

  void fill(const SDL_Rect& rect, Rgba8 colour) override {
    SDL_Rect r;
    if (colour.a == 0 || !SDL_IntersectRect(&rect, &m_clip, &r)) return;
    finish();
    const pixman_color_t c = premultiplied(colour);
    const pixman_box32_t box{r.x, r.y, r.x + r.w, r.y + r.h};
    pixman_image_fill_boxes(colour.a == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, m_dst.get(), &c, 1,
                            &box);
  }

  void fill_quad(const SDL_FPoint corners[4], Rgba8 colour) override {
    if (colour.a == 0 || m_clip.w <= 0) return;
    finish();
    Image src = solid_image(premultiplied(colour));
    auto point = [&](int i) {
      return pixman_point_fixed_t{fixed(corners[i].x), fixed(corners[i].y)};
    };
    const pixman_triangle_t triangles[2] = {{point(0), point(1), point(2)},
                                            {point(0), point(2), point(3)}};
    pixman_composite_triangles(PIXMAN_OP_OVER, src.get(), m_dst.get(), PIXMAN_a8, 0, 0, 0, 0, 2,
                               triangles);
  }

  void draw(SDL_Surface* picture, const SDL_Rect& from, const SDL_FRect& to, double degrees,
            SDL_FPoint pivot, bool mirror, Rgba8 colour, bool solid) override {
    if (from.w <= 0 || from.h <= 0 || !(to.w > 0) || !(to.h > 0) || colour.a == 0 || m_clip.w <= 0)
      return;
    const bool opaque = solid || picture->format->format != SDL_PIXELFORMAT_ARGB8888;
    // Within a pixel of its own size (the pieces of a drifting tile layer), a part is copied to
    // the nearest whole pixel, as filtering would hardly change it and costs many times more.
    const bool straight =
        degrees == 0 && !mirror && std::abs(to.w - from.w) < 1 && std::abs(to.h - from.h) < 1;
    if (straight && m_blend && colour.white() && colour.a == 255) {
      const SDL_Rect at{static_cast<int>(std::lround(to.x)), static_cast<int>(std::lround(to.y)),
                        from.w, from.h};
      SDL_Rect box;
      if (!SDL_IntersectRect(&at, &m_clip, &box)) return;
      const Uint8* texels = static_cast<const Uint8*>(picture->pixels) +
                            (from.y + box.y - at.y) * picture->pitch + (from.x + box.x - at.x) * 4;
      if (opaque)
        defer(texels, picture->pitch, box);
      else
        blend(texels, picture->pitch, box);
      return;
    }
    finish();
    // The part drawn is an image of its own, so filtering never reaches the texels beside it.
    Image src(
        pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, from.w, from.h,
                                 reinterpret_cast<uint32_t*>(static_cast<Uint8*>(picture->pixels) +
                                                             from.y * picture->pitch + from.x * 4),
                                 picture->pitch));
    if (!src) return;

    SDL_Rect box;
    if (straight) {
      const SDL_Rect at{static_cast<int>(std::lround(to.x)), static_cast<int>(std::lround(to.y)),
                        from.w, from.h};
      if (!SDL_IntersectRect(&at, &m_clip, &box)) return;
      composite(src.get(), colour, opaque, box, box.x - at.x, box.y - at.y);
      return;
    }

    const double sx = to.w / from.w, sy = to.h / from.h;
    const bool same_size = std::abs(sx - 1) < 1e-3 && std::abs(sy - 1) < 1e-3;
    if (degrees != 0) {
      // Nothing of it within the clip (a fish still beyond the edge): no scaling either.
      const double cx = to.x + to.w / 2.0 - pivot.x, cy = to.y + to.h / 2.0 - pivot.y;
      const double a = degrees * M_PI / 180.0;
      const double mx = pivot.x + cx * std::cos(a) - cy * std::sin(a),
                   my = pivot.y + cx * std::sin(a) + cy * std::cos(a);
      const double r = std::hypot(to.w, to.h) / 2 + 2;
      const SDL_Rect around{static_cast<int>(std::floor(mx - r)),
                            static_cast<int>(std::floor(my - r)),
                            static_cast<int>(std::ceil(2 * r)), static_cast<int>(std::ceil(2 * r))};
      if (!SDL_HasIntersection(&around, &m_clip)) return;
    }
    if (degrees != 0 && !(sx > 2 || sy > 2) && (!same_size || mirror)) {
      // Turning filtered costs several times what scaling does, per pixel: the picture is scaled
      // (and mirrored) on the fast path first, at the size drawn, and that copy is turned.
      const int w = std::max(1, static_cast<int>(std::lround(to.w))),
                h = std::max(1, static_cast<int>(std::lround(to.h)));
      m_scratch.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
      SurfacePtr scratch(SDL_CreateRGBSurfaceWithFormatFrom(m_scratch.data(), w, h, 32, w * 4,
                                                            SDL_PIXELFORMAT_ARGB8888));
      Image into(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, m_scratch.data(), w * 4));
      if (!scratch || !into) return;
      pixman_f_transform f{};
      f.m[0][0] = (mirror ? -1.0 : 1.0) * from.w / w;
      f.m[0][2] = mirror ? from.w : 0;
      f.m[1][1] = static_cast<double>(from.h) / h;
      f.m[2][2] = 1;
      pixman_transform t;
      if (!pixman_transform_from_pixman_f_transform(&t, &f)) return;
      pixman_image_set_transform(src.get(), &t);
      pixman_image_set_filter(src.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
      pixman_image_set_repeat(src.get(), PIXMAN_REPEAT_PAD);
      pixman_image_composite32(PIXMAN_OP_SRC, src.get(), nullptr, into.get(), 0, 0, 0, 0, 0, 0, w,
                               h);
      draw(scratch.get(), {0, 0, w, h}, {to.x, to.y, static_cast<float>(w), static_cast<float>(h)},
           degrees, pivot, false, colour, solid);
      return;
    }

    // Screen pixels back to the picture's texels: undo the turn about the pivot, then the
    // placement, the scale and the mirroring.
    const double a = degrees * M_PI / 180.0, cs = std::cos(a), sn = std::sin(a);
    const double px = pivot.x, py = pivot.y;
    // x' = cs X + sn Y + ox, y' = -sn X + cs Y + oy: the point before turning.
    const double ox = px - px * cs - py * sn, oy = py + px * sn - py * cs;
    pixman_f_transform f{};
    const double mx = mirror ? -1 : 1;
    f.m[0][0] = mx * cs / sx;
    f.m[0][1] = mx * sn / sx;
    f.m[0][2] = mx * (ox - to.x) / sx + (mirror ? from.w : 0);
    f.m[1][0] = -sn / sy;
    f.m[1][1] = cs / sy;
    f.m[1][2] = (oy - to.y) / sy;
    f.m[2][2] = 1;
    pixman_transform t;
    if (!pixman_transform_from_pixman_f_transform(&t, &f)) return;
    pixman_image_set_transform(src.get(), &t);
    // At its own size a turned picture is sampled, not filtered: a third of the cost, and its
    // soft edges stay soft.
    pixman_image_set_filter(
        src.get(), degrees != 0 && same_size ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR,
        nullptr, 0);

    SDL_Rect reach;
    double corner_x[4], corner_y[4];
    if (degrees == 0) {
      // Edges stay crisp: beyond them the picture's own edge texels, cut off by the box.
      pixman_image_set_repeat(src.get(), PIXMAN_REPEAT_PAD);
      const int x0 = static_cast<int>(std::floor(to.x)), y0 = static_cast<int>(std::floor(to.y));
      reach = {x0, y0, static_cast<int>(std::ceil(to.x + to.w)) - x0,
               static_cast<int>(std::ceil(to.y + to.h)) - y0};
    } else {
      const double xs[4] = {to.x, to.x + to.w, to.x + to.w, to.x},
                   ys[4] = {to.y, to.y, to.y + to.h, to.y + to.h};
      double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
      for (int i = 0; i < 4; ++i) {
        const double dx = xs[i] - px, dy = ys[i] - py;
        const double X = px + dx * cs - dy * sn, Y = py + dx * sn + dy * cs;
        corner_x[i] = X, corner_y[i] = Y;
        x0 = std::min(x0, X), y0 = std::min(y0, Y), x1 = std::max(x1, X), y1 = std::max(y1, Y);
      }
      const double limit = 1 << 20;  // far outside any screen, well inside an int
      x0 = std::clamp(std::floor(x0) - 1, -limit, limit);
      y0 = std::clamp(std::floor(y0) - 1, -limit, limit);
      x1 = std::clamp(std::ceil(x1) + 1, -limit, limit);
      y1 = std::clamp(std::ceil(y1) + 1, -limit, limit);
      reach = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
               static_cast<int>(y1 - y0)};
    }
    if (!SDL_IntersectRect(&reach, &m_clip, &box)) return;
    if (degrees != 0 && (sx > 2 || sy > 2) && colour.white()) {
      // Much enlarged, the fade to nothing past the edge texels would be a blur pixels wide:
      // the edges come from the turned rectangle's own outline instead.
      pixman_image_set_repeat(src.get(), PIXMAN_REPEAT_PAD);
      Image outline(pixman_image_create_bits(PIXMAN_a8, box.w, box.h, nullptr, 0));
      if (!outline) return;
      auto point = [&](int i) {
        return pixman_point_fixed_t{fixed(corner_x[i] - box.x), fixed(corner_y[i] - box.y)};
      };
      const pixman_triangle_t triangles[2] = {{point(0), point(1), point(2)},
                                              {point(0), point(2), point(3)}};
      pixman_add_triangles(outline.get(), 0, 0, 2, triangles);
      if (colour.a != 255) {
        Image fade = solid_image({0, 0, 0, static_cast<uint16_t>(colour.a * 257)});
        pixman_image_composite32(PIXMAN_OP_IN, fade.get(), nullptr, outline.get(), 0, 0, 0, 0, 0, 0,
                                 box.w, box.h);
      }
      pixman_image_composite32(PIXMAN_OP_OVER, src.get(), outline.get(), m_dst.get(), box.x, box.y,
                               0, 0, box.x, box.y, box.w, box.h);
      return;
    }
    // Transformed, the source is addressed in screen coordinates.
    composite(src.get(), colour, opaque && degrees == 0, box, box.x, box.y);
  }

 private:
  // `src` over the target in `box`, starting at (`sx`, `sy`) of the source.
  void composite(pixman_image_t* src, Rgba8 colour, bool covers, const SDL_Rect& box, int sx,
                 int sy) {
    if (colour.white()) {
      Image mask;
      if (colour.a != 255) mask = solid_image({0, 0, 0, static_cast<uint16_t>(colour.a * 257)});
      const pixman_op_t op = covers && colour.a == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
      pixman_image_composite32(op, src, mask.get(), m_dst.get(), sx, sy, 0, 0, box.x, box.y, box.w,
                               box.h);
      return;
    }
    // A colour multiplies each channel on its own: first the target fades by the texels'
    // coverage, then the coloured texels are added.
    Image coverage = solid_image({0, 0, 0, static_cast<uint16_t>(colour.a * 257)});
    pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, src, coverage.get(), m_dst.get(), sx, sy, 0, 0,
                             box.x, box.y, box.w, box.h);
    Image tint = solid_image(premultiplied(colour));
    pixman_image_set_component_alpha(tint.get(), 1);
    pixman_image_composite32(PIXMAN_OP_ADD, src, tint.get(), m_dst.get(), sx, sy, 0, 0, box.x,
                             box.y, box.w, box.h);
  }

  void trim() override { std::vector<uint32_t>().swap(m_scratch); }

  Uint8* target_at(int x, int y) const { return m_pixels + std::ptrdiff_t{y} * m_pitch + x * 4; }
  const Uint8* copied_at(int x, int y) const {
    return m_copied + std::ptrdiff_t{y - m_copied_y} * m_copied_pitch + (x - m_copied_x) * 4;
  }

  // An opaque copy into `box` (whole pixels inside the target) from `texels`, its first texel:
  // made only when something else needs the target's pixels. A blend that follows reads the
  // copy's texels in place of the target's, and the target's pixels are written once, not twice.
  void defer(const Uint8* texels, int pitch, const SDL_Rect& box) {
    finish();
    m_copied = texels;
    m_copied_pitch = pitch;
    m_copied_x = box.x;
    m_copied_y = box.y;
    pixman_box32_t whole{box.x, box.y, box.x + box.w, box.y + box.h};
    pixman_region32_reset(&m_deferred, &whole);
  }

  // Premultiplied `texels` (the first for `box`) over the target in `box`.
  void blend(const Uint8* texels, int pitch, const SDL_Rect& box) {
    auto rows = [&](const pixman_box32_t& b, bool over_copy) {
      const int w = b.x2 - b.x1, h = b.y2 - b.y1;
      if (w <= 0 || h <= 0) return;
      const Uint8* src = texels + std::ptrdiff_t{b.y1 - box.y} * pitch + (b.x1 - box.x) * 4;
      Uint8* dst = target_at(b.x1, b.y1);
      m_blend({src, pitch, over_copy ? copied_at(b.x1, b.y1) : dst,
               over_copy ? m_copied_pitch : m_pitch, dst, m_pitch, w, h});
    };
    const pixman_box32_t whole{box.x, box.y, box.x + box.w, box.y + box.h};
    if (!pixman_region32_not_empty(&m_deferred) ||
        pixman_region32_contains_rectangle(&m_deferred, &whole) == PIXMAN_REGION_OUT) {
      rows(whole, false);
      return;
    }
    pixman_region32_t area, over_copy, rest;
    pixman_region32_init_rect(&area, box.x, box.y, static_cast<unsigned>(box.w),
                              static_cast<unsigned>(box.h));
    pixman_region32_init(&over_copy);
    pixman_region32_init(&rest);
    pixman_region32_intersect(&over_copy, &area, &m_deferred);
    pixman_region32_subtract(&rest, &area, &m_deferred);
    pixman_region32_subtract(&m_deferred, &m_deferred, &area);
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&over_copy, &n);
    for (int i = 0; i < n; ++i) rows(boxes[i], true);
    boxes = pixman_region32_rectangles(&rest, &n);
    for (int i = 0; i < n; ++i) rows(boxes[i], false);
    pixman_region32_fini(&area);
    pixman_region32_fini(&over_copy);
    pixman_region32_fini(&rest);
  }

  int m_w, m_h;
  Uint8* m_pixels;
  int m_pitch;
  BlendRows m_blend = nullptr;  // null: every operation goes through the library at once
  // The opaque copy not made yet: its texels, for the target's pixel (m_copied_x, m_copied_y),
  // and the pixels still waiting for it.
  const Uint8* m_copied = nullptr;
  int m_copied_pitch = 0, m_copied_x = 0, m_copied_y = 0;
  pixman_region32_t m_deferred;
  Image m_dst;
  std::vector<uint32_t> m_scratch;  // a scaled copy about to be turned
  SDL_Rect m_clip;
};

}  // namespace

SurfacePtr turned_picture(SDL_Surface* picture, double degrees, bool mirror) {
  if (!picture || picture->w <= 0 || picture->h <= 0 ||
      picture->format->format != SDL_PIXELFORMAT_ARGB8888)
    return nullptr;
  const double a = degrees * M_PI / 180.0, cs = std::cos(a), sn = std::sin(a);
  const double w = picture->w, h = picture->h;
  // Less a hair, so that a right angle's rounding of its cosine adds no row.
  const int cw = static_cast<int>(std::ceil(std::abs(w * cs) + std::abs(h * sn) - 1e-6)) + 2,
            ch = static_cast<int>(std::ceil(std::abs(w * sn) + std::abs(h * cs) - 1e-6)) + 2;
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, cw, ch, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!out) return nullptr;
  Image src(pixman_image_create_bits(PIXMAN_a8r8g8b8, picture->w, picture->h,
                                     static_cast<uint32_t*>(picture->pixels), picture->pitch));
  Image dst(pixman_image_create_bits(PIXMAN_a8r8g8b8, cw, ch, static_cast<uint32_t*>(out->pixels),
                                     out->pitch));
  if (!src || !dst) return nullptr;
  // Canvas point to texel: back about the centres (the inverse turn), then the mirror.
  const double ccx = cw / 2.0, ccy = ch / 2.0;
  pixman_f_transform f{};
  f.m[0][0] = cs;
  f.m[0][1] = sn;
  f.m[0][2] = w / 2 - cs * ccx - sn * ccy;
  f.m[1][0] = -sn;
  f.m[1][1] = cs;
  f.m[1][2] = h / 2 + sn * ccx - cs * ccy;
  f.m[2][2] = 1;
  if (mirror) {
    for (int i = 0; i < 3; ++i) f.m[0][i] = -f.m[0][i];
    f.m[0][2] += w;
  }
  pixman_transform t;
  if (!pixman_transform_from_pixman_f_transform(&t, &f)) return nullptr;
  pixman_image_set_transform(src.get(), &t);
  pixman_image_set_filter(src.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_composite32(PIXMAN_OP_SRC, src.get(), nullptr, dst.get(), 0, 0, 0, 0, 0, 0, cw, ch);
  return out;
}

std::unique_ptr<Compositor> Compositor::on(SDL_Surface* target) {
  if (!target || !target->pixels || SDL_MUSTLOCK(target)) return nullptr;
  const pixman_format_code_t format = format_of(target->format->format);
  if (!format) return nullptr;
  auto c = std::make_unique<PixmanCompositor>(target, format);
  if (!c->ok()) return nullptr;
  return c;
}

#endif

}  // namespace nb::sdl
