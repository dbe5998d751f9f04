#include <gtest/gtest.h>

#include <cmath>

#include "platform/sdl/frame_cache.h"
#include "platform/sdl/tiling.h"

namespace nb::sdl {
namespace {

TEST(WrapPieces, HalfOffsetSplitsIntoTwoSwappedHalves) {
  const auto pieces = wrap_pieces({10, 20, 200, 50}, 100, 40, {0.5f, 0}, {1, 1});
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].sx, 50);
  EXPECT_EQ(pieces[0].sw, 50);
  EXPECT_FLOAT_EQ(pieces[0].dst.x, 10);
  EXPECT_FLOAT_EQ(pieces[0].dst.w, 100);
  EXPECT_EQ(pieces[1].sx, 0);
  EXPECT_EQ(pieces[1].sw, 50);
  EXPECT_FLOAT_EQ(pieces[1].dst.x, 110);
  EXPECT_FLOAT_EQ(pieces[1].dst.w, 100);
  for (const auto& p : pieces) {
    EXPECT_EQ(p.sy, 0);
    EXPECT_EQ(p.sh, 40);
    EXPECT_FLOAT_EQ(p.dst.y, 20);
    EXPECT_FLOAT_EQ(p.dst.h, 50);
  }
  const auto plain = wrap_pieces({10, 20, 200, 50}, 100, 40, {0, 0}, {1, 1});
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].sw, 100);
  EXPECT_FLOAT_EQ(plain[0].dst.w, 200);
}

// Whatever the offset and repeat, the pieces cover the rectangle once, without gaps or overlaps,
// and each shows the texels that belong where it lands.
TEST(WrapPieces, CoverTheRectangleWithTheRightTexels) {
  const Rect dst{-30.5f, 7.25f, 333.3f, 91.7f};
  const int tw = 97, th = 41;
  for (float ox : {0.f, 0.3f, 0.999f, -0.4f, 12345.625f}) {
    for (float oy : {0.f, 0.61f}) {
      for (Vec2 rep : {Vec2{1, 1}, Vec2{2.5f, 1}, Vec2{0.37f, 3}, Vec2{7, 0.5f}}) {
        const auto pieces = wrap_pieces(dst, tw, th, {ox, oy}, rep);
        ASSERT_FALSE(pieces.empty());
        double area = 0;
        const double texel_w = dst.w / (rep.x * tw), texel_h = dst.h / (rep.y * th);
        for (const auto& p : pieces) {
          ASSERT_GE(p.sx, 0);
          ASSERT_GE(p.sy, 0);
          ASSERT_LE(p.sx + p.sw, tw);
          ASSERT_LE(p.sy + p.sh, th);
          ASSERT_GT(p.sw, 0);
          // Scale is the same for every piece: source texels times the texel size on screen.
          EXPECT_NEAR(p.dst.w, p.sw * texel_w, 1e-2);
          EXPECT_NEAR(p.dst.h, p.sh * texel_h, 1e-2);
          // The texture coordinate at the piece's left edge is its first texel.
          const double u = ox + (static_cast<double>(p.dst.x) - dst.x) / dst.w * rep.x;
          const double frac = u - std::floor(u);
          EXPECT_NEAR(std::fmod(frac * tw - p.sx + tw + 0.5, tw) - 0.5, 0, 1e-2)
              << ox << " " << rep.x;
          const double x0 = std::max<double>(p.dst.x, dst.x),
                       x1 = std::min<double>(p.dst.x + p.dst.w, dst.x + dst.w);
          const double y0 = std::max<double>(p.dst.y, dst.y),
                       y1 = std::min<double>(p.dst.y + p.dst.h, dst.y + dst.h);
          area += std::max(0.0, x1 - x0) * std::max(0.0, y1 - y0);
          // Overhang past the rectangle is less than a texel.
          EXPECT_GT(p.dst.x, dst.x - texel_w);
          EXPECT_LT(p.dst.x + p.dst.w, dst.x + dst.w + texel_w);
        }
        EXPECT_NEAR(area, static_cast<double>(dst.w) * dst.h, dst.w * dst.h * 1e-4);
      }
    }
  }
}

TEST(WrapPieces, FlipMirrorsThePlacement) {
  const Rect dst{0, 0, 120, 10};
  const auto straight = wrap_pieces(dst, 60, 5, {0.25f, 0}, {1.5f, 1});
  const auto mirrored = wrap_pieces(dst, 60, 5, {0.25f, 0}, {1.5f, 1}, true);
  ASSERT_EQ(straight.size(), mirrored.size());
  for (std::size_t i = 0; i < straight.size(); ++i) {
    EXPECT_EQ(straight[i].sx, mirrored[i].sx);
    EXPECT_NEAR(mirrored[i].dst.x, dst.w - straight[i].dst.x - straight[i].dst.w, 1e-3);
  }
}

TEST(WrapPieces, DegenerateInputsDrawNothingAndHugeRepeatsAreCapped) {
  EXPECT_TRUE(wrap_pieces({0, 0, 10, 10}, 8, 8, {}, {0, 1}).empty());
  EXPECT_TRUE(wrap_pieces({0, 0, 10, 10}, 8, 8, {}, {-1, 1}).empty());
  EXPECT_TRUE(wrap_pieces({0, 0, 0, 10}, 8, 8, {}, {1, 1}).empty());
  EXPECT_TRUE(wrap_pieces({0, 0, 10, 10}, 0, 8, {}, {1, 1}).empty());
  EXPECT_TRUE(wrap_pieces({0, 0, 10, 10}, 8, 8, {NAN, 0}, {1, 1}).empty());
  EXPECT_LE(wrap_pieces({0, 0, 1000, 1000}, 8, 8, {}, {1e6f, 1e6f}).size(),
            static_cast<std::size_t>(kMaxTilesPerAxis * kMaxTilesPerAxis));
}

struct Counted {
  int id = 0;
};

TEST(FrameCache, ReleasesIdleEntriesOnce) {
  std::vector<int> released;
  {
    FrameCache<int, Counted> cache(2, 0, [&](Counted& c) { released.push_back(c.id); });
    cache.insert(1, {1});
    cache.insert(2, {2});
    for (int frame = 0; frame < 5; ++frame) {
      cache.begin_frame();
      ASSERT_NE(cache.find(1), nullptr) << frame;  // used every frame: stays
    }
    EXPECT_EQ(released, std::vector<int>{2});
    EXPECT_EQ(cache.find(2), nullptr);
    // Replacing a key releases what it held.
    cache.insert(1, {10});
    EXPECT_EQ(released, (std::vector<int>{2, 1}));
    cache.insert(3, {3});
  }
  // The rest goes with the cache.
  std::sort(released.begin() + 2, released.end());
  EXPECT_EQ(released, (std::vector<int>{2, 1, 3, 10}));
}

TEST(FrameCache, CostBoundDropsTheLeastRecentlyUsedFirst) {
  std::vector<int> released;
  FrameCache<int, Counted> cache(100, 10, [&](Counted& c) { released.push_back(c.id); });
  cache.insert(1, {1}, 4);
  cache.begin_frame();
  cache.insert(2, {2}, 4);
  cache.begin_frame();
  cache.find(1);
  cache.insert(3, {3}, 4);  // over 10: entry 2 is the one unused the longest
  EXPECT_EQ(released, std::vector<int>{2});
  EXPECT_EQ(cache.cost(), 8u);
  cache.insert(4, {4}, 50);  // alone over the bound: everything else goes, it stays
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_NE(cache.find(4), nullptr);
}

}  // namespace
}  // namespace nb::sdl
