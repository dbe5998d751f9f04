#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/renderer.h"
#include "tests/platform/sdl/sdl_test_util.h"

namespace nb::sdl {
namespace {

using test::kBlue;
using test::kGreen;
using test::kRed;
using test::kWhite;
using test::near;
using test::pixel;
using test::Rgb;

const Rgb kBlack{0, 0, 0};

DrawItem image(std::string sprite, Rect rect) {
  DrawItem d;
  d.sprite = std::move(sprite);
  d.rect = rect;
  return d;
}

// Every case runs on both software paths: sprites scaled while drawing, and pre-scaled copies.
class RenderTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    assets.solid("red", 8, 8, kRed);
    assets.solid("white", 8, 8, kWhite);
    // Left half red, right half blue.
    assets.image("halves", 16, 8, [](int x, int) { return x < 8 ? kRed : kBlue; });
    // Top half red, bottom half green.
    assets.image("layers", 8, 16, [](int, int y) { return y < 8 ? kRed : kGreen; });
  }

  SurfacePtr draw(const std::vector<DrawItem>& items, int w = 100, int h = 100) {
    std::string error;
    Renderer::Options options;
    options.prescale = GetParam();
    auto s = render_items(
        items, w, h, assets.dir(), [this](std::string_view l) { logs.emplace_back(l); }, options,
        error);
    EXPECT_TRUE(s) << error;
    return s;
  }

  test::TempAssets assets;
  std::vector<std::string> logs;
};

TEST_P(RenderTest, SpriteFillsItsRectangleToWholePixels) {
  auto s = draw({image("red", {10.4f, 20.2f, 40.3f, 30.6f})});
  // Edges land on the nearest whole pixel: x 10..50, y 20..50 inclusive.
  const Rgb red{255, 0, 0};
  EXPECT_TRUE(near(pixel(s.get(), 10, 20), red));
  EXPECT_TRUE(near(pixel(s.get(), 50, 50), red));
  EXPECT_TRUE(near(pixel(s.get(), 30, 35), red));
  for (auto [x, y] : {std::pair{9, 35}, {51, 35}, {30, 19}, {30, 51}})
    EXPECT_TRUE(near(pixel(s.get(), x, y), kBlack)) << x << "," << y;
  EXPECT_TRUE(logs.empty());
}

TEST_P(RenderTest, ColourTintsAndAlphaBlends) {
  DrawItem tinted = image("white", {0, 0, 50, 100});
  tinted.color = {1, 0.5f, 0.25f, 1};
  DrawItem under;  // a plain blue rectangle under the faded sprite
  under.rect = {50, 0, 50, 100};
  under.color = {0, 0, 1, 1};
  DrawItem faded = image("white", {50, 0, 50, 100});
  faded.color = {1, 0.5f, 0.25f, 0.5f};
  auto s = draw({tinted, under, faded});
  EXPECT_TRUE(near(pixel(s.get(), 25, 50), {255, 128, 64}, 3));
  // Half of the tinted white over blue.
  EXPECT_TRUE(near(pixel(s.get(), 75, 50), {128, 64, 32 + 128}, 4));
}

TEST_P(RenderTest, FlipMirrorsAndRotationTurnsClockwise) {
  DrawItem flipped = image("halves", {0, 0, 100, 20});
  flipped.flip_x = true;
  DrawItem turned = image("halves", {30, 40, 40, 40});  // square, so turning keeps the footprint
  turned.rotation = 90;
  auto s = draw({flipped, turned});
  EXPECT_TRUE(near(pixel(s.get(), 20, 10), {0, 0, 255}));
  EXPECT_TRUE(near(pixel(s.get(), 80, 10), {255, 0, 0}));
  // Turned a quarter clockwise on screen, the left (red) half is on top.
  EXPECT_TRUE(near(pixel(s.get(), 50, 48), {255, 0, 0}));
  EXPECT_TRUE(near(pixel(s.get(), 50, 72), {0, 0, 255}));

  DrawItem back = image("halves", {30, 40, 40, 40});
  back.rotation = -90;
  auto t = draw({back});
  EXPECT_TRUE(near(pixel(t.get(), 50, 48), {0, 0, 255}));
  EXPECT_TRUE(near(pixel(t.get(), 50, 72), {255, 0, 0}));
}

TEST_P(RenderTest, PreserveAspectFitsTheSpriteCentred) {
  DrawItem wide = image("halves", {30, 30, 40, 40});  // 2:1 sprite in a square: 40 x 20, centred
  wide.preserve_aspect = true;
  DrawItem tall = image("layers", {0, 0, 100, 20});  // 1:2 sprite in a wide box: 10 x 20, centred
  tall.preserve_aspect = true;
  auto s = draw({wide, tall});
  EXPECT_TRUE(near(pixel(s.get(), 40, 35), kBlack));
  EXPECT_TRUE(near(pixel(s.get(), 40, 45), {255, 0, 0}));
  EXPECT_TRUE(near(pixel(s.get(), 60, 55), {0, 0, 255}));
  EXPECT_TRUE(near(pixel(s.get(), 40, 65), kBlack));
  EXPECT_TRUE(near(pixel(s.get(), 44, 10), kBlack));
  EXPECT_TRUE(near(pixel(s.get(), 50, 4), {255, 0, 0}));
  EXPECT_TRUE(near(pixel(s.get(), 50, 16), {0, 255, 0}));
  EXPECT_TRUE(near(pixel(s.get(), 56, 10), kBlack));
}

TEST_P(RenderTest, RepeatAndOffsetWrapTheTexture) {
  DrawItem twice = image("halves", {0, 0, 80, 20});
  twice.uv_repeat = {2, 1};
  DrawItem shifted = image("halves", {0, 30, 80, 20});
  shifted.uv_offset = {0.25f, 0};  // u 0.25..1.25: red, blue, then red again from the next copy
  DrawItem far = image("halves", {0, 60, 80, 20});
  far.uv_offset = {1000.5f, 0};  // far along a drifting layer: same as half a texture
  DrawItem down = image("layers", {85, 0, 15, 40});
  down.uv_offset = {0, 0.5f};
  DrawItem mirrored = image("halves", {0, 85, 80, 15});
  mirrored.uv_offset = {0.125f, 0};  // red 0..30, blue 30..70, red 70..80, then mirrored
  mirrored.flip_x = true;
  auto s = draw({twice, shifted, far, down, mirrored});
  const Rgb red{255, 0, 0}, blue{0, 0, 255};
  const Rgb twice_expected[] = {red, blue, red, blue};
  for (int q = 0; q < 4; ++q)
    EXPECT_TRUE(near(pixel(s.get(), 10 + 20 * q, 10), twice_expected[q])) << q;
  EXPECT_TRUE(near(pixel(s.get(), 10, 40), red));
  EXPECT_TRUE(near(pixel(s.get(), 25, 40), blue));
  EXPECT_TRUE(near(pixel(s.get(), 55, 40), blue));
  EXPECT_TRUE(near(pixel(s.get(), 70, 40), red));
  EXPECT_TRUE(near(pixel(s.get(), 20, 70), blue));
  EXPECT_TRUE(near(pixel(s.get(), 60, 70), red));
  EXPECT_TRUE(near(pixel(s.get(), 92, 10), {0, 255, 0}));
  EXPECT_TRUE(near(pixel(s.get(), 92, 30), red));
  EXPECT_TRUE(near(pixel(s.get(), 5, 92), red));
  EXPECT_TRUE(near(pixel(s.get(), 15, 92), blue));
  EXPECT_TRUE(near(pixel(s.get(), 45, 92), blue));
  EXPECT_TRUE(near(pixel(s.get(), 55, 92), red));
  // Nothing spills past the rectangles.
  for (int y : {21, 29, 51, 59, 81}) EXPECT_TRUE(near(pixel(s.get(), 40, y), kBlack)) << y;
  EXPECT_TRUE(near(pixel(s.get(), 92, 41), kBlack));
}

TEST_P(RenderTest, ARepeatingTranslucentLayerKeepsItsColourAndFade) {
  // Half-transparent white texels, drawn orange at half strength over blue: a quarter of the
  // orange over three quarters of the blue, whether the fade is applied while drawing or held in
  // a copy of the repeating texture.
  assets.solid("veil", 8, 8, 0x80ffffff);
  DrawItem under;
  under.rect = {0, 0, 100, 100};
  under.color = {0, 0, 1, 1};
  DrawItem layer = image("veil", {0, 0, 100, 100});
  layer.uv_repeat = {3, 1};
  layer.uv_offset = {0.4f, 0};
  layer.color = {1, 0.5f, 0.25f, 0.5f};
  auto s = draw({under, layer});
  for (auto [x, y] : {std::pair{5, 50}, {50, 50}, {95, 50}})
    EXPECT_TRUE(near(pixel(s.get(), x, y), {64, 32, 207}, 3)) << x << "," << y;
}

TEST_P(RenderTest, PlainRectanglesBlendAndTurn) {
  DrawItem red;
  red.rect = {0, 0, 100, 50};
  red.color = {1, 0, 0, 1};
  DrawItem veil;
  veil.rect = {0, 0, 100, 50};
  veil.color = {0, 0, 1, 0.5f};
  DrawItem diamond;
  diamond.rect = {30, 55, 40, 40};
  diamond.color = {0, 1, 0, 1};
  diamond.rotation = 45;
  auto s = draw({red, veil, diamond});
  EXPECT_TRUE(near(pixel(s.get(), 50, 25), {128, 0, 127}, 3));
  EXPECT_TRUE(near(pixel(s.get(), 50, 75), {0, 255, 0}));
  // A square turned 45 degrees leaves its old corners empty.
  EXPECT_TRUE(near(pixel(s.get(), 32, 57), kBlack));
  EXPECT_TRUE(near(pixel(s.get(), 67, 92), kBlack));
  EXPECT_TRUE(near(pixel(s.get(), 50, 57), {0, 255, 0}));
}

TEST_P(RenderTest, MissingImageIsReportedOnceAndDrawsNothing) {
  DrawItem plain;
  plain.rect = {0, 0, 100, 100};
  plain.color = {0, 0, 1, 1};
  auto s = draw({plain, image("nope", {0, 0, 50, 50}), image("nope", {50, 50, 50, 50}),
                 image("gone", {0, 50, 50, 50}), image("red", {50, 0, 50, 50})});
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_NE(logs[0].find("\"nope\""), std::string::npos) << logs[0];
  EXPECT_NE(logs[1].find("\"gone\""), std::string::npos) << logs[1];
  EXPECT_TRUE(near(pixel(s.get(), 25, 25), {0, 0, 255}));
  EXPECT_TRUE(near(pixel(s.get(), 75, 75), {0, 0, 255}));
  EXPECT_TRUE(near(pixel(s.get(), 75, 25), {255, 0, 0}));
}

// Pictures are read as PNG; a file of another kind under the same name is still read.
TEST_P(RenderTest, APictureInAnotherFormatIsStillDrawn) {
  SurfacePtr bmp(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888));
  SDL_FillRect(bmp.get(), nullptr, test::kGreen);
  ASSERT_EQ(SDL_SaveBMP(bmp.get(), (assets.path() / "images" / "bitmap.png").c_str()), 0);
  auto s = draw({image("bitmap", {10, 10, 20, 20})});
  EXPECT_TRUE(near(pixel(s.get(), 20, 20), {0, 255, 0}));
  EXPECT_TRUE(near(pixel(s.get(), 35, 20), kBlack));
  EXPECT_TRUE(logs.empty());
}

TEST_P(RenderTest, AnImageOfMoreThanSixteenMillionPixelsIsRefusedWithOneLine) {
  // 8192 x 8192 white, one bit a pixel: 18 KB on disk, 256 MB once decoded for drawing.
  std::filesystem::copy_file(std::string(NUMBLOOM_TEST_DATA) + "/sdl/white_8192.png",
                             assets.path() / "images" / "huge.png");
  DrawItem plain;
  plain.rect = {0, 0, 100, 100};
  plain.color = {0, 0, 1, 1};
  auto s = draw({plain, image("huge", {0, 0, 100, 100}), image("huge", {0, 0, 50, 50}),
                 image("red", {50, 50, 50, 50})});
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("\"huge\" is 8192x8192, more than 16777216 pixels"), std::string::npos)
      << logs[0];
  EXPECT_TRUE(near(pixel(s.get(), 25, 25), {0, 0, 255}));
  EXPECT_TRUE(near(pixel(s.get(), 75, 75), {255, 0, 0}));
}

TEST_P(RenderTest, ImagesReachingInFromOffScreenAreDrawn) {
  DrawItem edge = image("red", {-40, 10, 50, 20});
  // Wholly left of the screen until turned a quarter: then it reaches 20 pixels in.
  DrawItem turned = image("red", {-30, 10, 20, 80});
  turned.rotation = 90;
  auto s = draw({edge, turned});
  EXPECT_TRUE(near(pixel(s.get(), 5, 20), {255, 0, 0}));
  EXPECT_TRUE(near(pixel(s.get(), 15, 50), {255, 0, 0}));
  EXPECT_TRUE(near(pixel(s.get(), 25, 50), kBlack));
}

INSTANTIATE_TEST_SUITE_P(ScaledOrPrescaled, RenderTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? "Prescaled" : "ScaledWhileDrawing";
});

// A scene of many sizes, turns and flips must come out the same with and without pre-scaled copies.
TEST(Prescale, MatchesScalingWhileDrawing) {
  test::TempAssets assets;
  assets.image("ball", 64, 64, [](int x, int y) {
    const int dx = x - 32, dy = y - 32;
    if (dx * dx + dy * dy > 30 * 30) return 0u;
    return 0xff000000u | static_cast<Uint32>(x * 4) << 16 | static_cast<Uint32>(y * 4) << 8 | 0x80u;
  });
  assets.image("bar", 32, 8,
               [](int x, int) { return 0xff000000u | static_cast<Uint32>(x * 8) << 8; });
  std::vector<DrawItem> items;
  for (int i = 0; i < 40; ++i) {
    DrawItem d =
        image(i % 3 ? "ball" : "bar",
              {static_cast<float>((i * 37) % 300), static_cast<float>((i * 53) % 200),
               30.f + static_cast<float>((i * 17) % 90), 20.f + static_cast<float>((i * 29) % 70)});
    d.flip_x = i % 4 == 1;
    d.preserve_aspect = i % 5 == 2;
    d.rotation = i % 7 == 3 ? 30.f : 0.f;
    if (i % 6 == 5) d.uv_repeat = {2, 1};
    items.push_back(d);
  }
  std::string error;
  Renderer::Options on, off;
  off.prescale = false;
  auto a = render_items(items, 400, 300, assets.dir(), nullptr, on, error);
  auto b = render_items(items, 400, 300, assets.dir(), nullptr, off, error);
  ASSERT_TRUE(a && b) << error;
  long total = 0, far = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      const Rgb p = pixel(a.get(), x, y), q = pixel(b.get(), x, y);
      const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      total += d;
      if (d > 40) ++far;
    }
  }
  EXPECT_LT(static_cast<double>(total) / (400 * 300), 2.0);
  EXPECT_LT(far, 400 * 300 / 100);
}

}  // namespace
}  // namespace nb::sdl
