/*
 * Checks scaling done while a picture is read against the same work done on a whole picture.
 * LinearRows, fed source rows from the top down, must give the texels SDL_SoftStretchLinear gives.
 * decode_scaled must give the copies that decode_picture followed by scale_picture gives, and must
 * report nothing streamed where only a whole read will do. The DecodeScaled fixture writes its PNG
 * files to a temporary folder before each test, and both ways of reading take them from there.
 * Texels are compared exactly, as 32-bit values, so both sides need the same size and format.
 */
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/sdl/renderer.h"
#include "platform/sdl/rows.h"
#include "tests/platform/sdl/sdl_test_util.h"

namespace nb::sdl {
namespace {

// The pitch counts bytes, not texels, so the offset is added to a byte pointer before the cast. It
// fits only formats of four bytes a texel, and y is not checked.
const Uint32* row_of(const SDL_Surface* s, int y) {
  return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                         static_cast<std::size_t>(y) * s->pitch);
}

// Texels that differ between two surfaces of the same size.
long differing(const SDL_Surface* a, const SDL_Surface* b) {
  // The loops take their bounds from a alone: a smaller b would be read past its end, so sizes
  // have to match before the call.
  long n = 0;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x) n += row_of(a, y)[x] != row_of(b, y)[x];
  return n;
}

SurfacePtr argb(int w, int h) {
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
}

// LinearRows writes through a bare pointer, so out is made first and outlives it. SDL zeroes a new
// surface, so a row never written stays zero and shows up when compared. After exactly source->h
// rows, done() has to hold.
SurfacePtr fed_a_row_at_a_time(const SDL_Surface* source, int w, int h) {
  SurfacePtr out = argb(w, h);
  LinearRows rows(source->w, source->h, out.get());
  for (int y = 0; y < source->h; ++y) rows.add(row_of(source, y));
  EXPECT_TRUE(rows.done());
  return out;
}

TEST(LinearRows, ScalesAsSdlDoesThoughFedARowAtATime) {
  struct Case {
    int sw, sh, dw, dh;
  };
  // The sizes cover sources one texel wide or high, shrinking, growing, one axis each way (5x1 to
  // 9x4 grows both, 64x64 to 4000x1 does not), an unchanged size, and a whole picture brought down
  // to one texel.
  const Case cases[] = {
      {1, 1, 3, 3},         {1, 5, 4, 9},      {5, 1, 9, 4},      {2, 2, 1, 1},
      {3, 3, 2, 2},         {7, 3, 20, 11},    {100, 50, 37, 19}, {100, 50, 333, 177},
      {300, 200, 299, 201}, {2, 9, 2, 9},      {640, 480, 1, 1},  {6400, 30, 5333, 25},
      {384, 384, 700, 700}, {64, 64, 4000, 1},
  };
  // A fixed seed gives the same texels on each run, so a failing size can be run again. All 32
  // bits are random, alpha included.
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SurfacePtr source = argb(c.sw, c.sh);
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x) const_cast<Uint32*>(row_of(source.get(), y))[x] = random();
    SurfacePtr expected = argb(c.dw, c.dh);
    // The null rectangles mean the whole of each surface. Without this reference the comparison
    // says nothing, hence the ASSERT.
    ASSERT_EQ(SDL_SoftStretchLinear(source.get(), nullptr, expected.get(), nullptr), 0);
    SurfacePtr got = fed_a_row_at_a_time(source.get(), c.dw, c.dh);
    EXPECT_EQ(differing(expected.get(), got.get()), 0)
        << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
  }
}

// Texel centres are what is lined up: output x sits at (x + 0.5) * 2 / 4 - 0.5 in the source,
// which is -0.25, 0.25, 0.75 and 1.25. The outer two are held to the edge texels. At 0.25 the
// alpha is 255 / 4 = 63.75, kept as 63 or 0x3f, so fractions are dropped.
TEST(LinearRows, EdgesKeepTheirTexelsAndBetweenTheyMixByDistance) {
  SurfacePtr source = argb(2, 1);
  auto* px = const_cast<Uint32*>(row_of(source.get(), 0));
  px[0] = 0x00000000;
  px[1] = 0xff804020;
  SurfacePtr out = fed_a_row_at_a_time(source.get(), 4, 1);
  const Uint32* got = row_of(out.get(), 0);
  EXPECT_EQ(got[0], 0x00000000u);
  EXPECT_EQ(got[1], 0x3f201008u);  // a quarter of the way
  EXPECT_EQ(got[2], 0xbf603018u);  // three quarters
  EXPECT_EQ(got[3], 0xff804020u);
}

// A picture made into its copies as it is read, against it decoded whole and then scaled.
class DecodeScaled : public ::testing::Test {
 protected:
  void SetUp() override {
    // A landscape layer in small: empty sky, translucent hills with noise, solid ground. Only
    // columns 5 to 295 and rows from 20 show anything.
    std::mt19937 random(3);
    // Hill alpha runs from 40 to 239, so it is never fully clear or fully opaque, while the ground
    // is 255 throughout. The picture thus has clear, translucent and solid rows.
    assets.image("land", 301, 83, [&](int x, int y) -> Uint32 {
      const Uint32 noise = random() & 0x3f3f3f;
      if (y < 20 || x < 5 || x > 295) return 0;
      if (y < 50) return static_cast<Uint32>(40 + (x + y) % 200) << 24 | 0x204080 | noise;
      return 0xff000000u | 0x406020 | noise;
    });
    // Three bytes a texel and no alpha, so this picture must be found opaque. Rows are stepped by
    // pitch, since SDL may pad them beyond 200 * 3 bytes.
    SurfacePtr sky(SDL_CreateRGBSurfaceWithFormat(0, 200, 90, 24, SDL_PIXELFORMAT_RGB24));
    for (int y = 0; y < sky->h; ++y)
      for (int x = 0; x < sky->w; ++x) {
        Uint8* p = static_cast<Uint8*>(sky->pixels) + y * sky->pitch + x * 3;
        p[0] = static_cast<Uint8>(x);
        p[1] = static_cast<Uint8>(y * 2);
        p[2] = static_cast<Uint8>(200 - x / 2);
      }
    IMG_SavePNG(sky.get(), path("sky").c_str());
  }
  std::string path(const std::string& name) const {
    return (assets.path() / "images" / (name + ".png")).string();
  }

  test::TempAssets assets;
  const PictureForm form{true, true, 0, 0};  // the window's: compositing
};

TEST_F(DecodeScaled, MakesEveryCopyAsDecodingWholeAndScalingWouldWithoutKeepingTheSource) {
  struct Picture {
    const char* name;
    bool opaque;
    SDL_Rect visible;
    std::vector<ScaledShape> shapes;
  };
  // Several copies of one picture are made in the same read, as long as together they are no
  // larger than its source and the largest of them, which a whole read holds at once.
  const SDL_Rect land{5, 20, 291, 63};
  // By full size, the first five shapes come to 24983 + 6000 + 12000 + 97 + 600 = 43680 texels,
  // under the 24983 + 24983 allowed. A single shape, such as 600x40, fits by itself. The visible
  // part of land is columns 5 to 295, 291 of them, and rows 20 to 82, 63 of them.
  const Picture pictures[] = {
      {"land",
       false,
       land,
       {{301, 83, false, true, Renderer::kUntinted},
        {150, 40, false, true, Renderer::kUntinted},
        {200, 60, true, true, 0x80ff40c0},
        {97, 1, false, true, Renderer::kUntinted},
        {3, 200, true, false, 0x40404040}}},
      {"land", false, land, {{301, 83, false, false, 0xffffffff}}},
      {"land", false, land, {{600, 40, false, true, 0xffffffff}}},
      {"sky",
       true,
       {0, 0, 200, 90},
       {{160, 72, false, false, 0xffffffff}, {40, 91, true, false, 0xff8080ff}}},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    const Decoded whole = decode_picture(p.name, path(p.name), form);
    ASSERT_TRUE(whole.surface) << whole.note;
    int asked = 0;
    // The shapes are asked for through the callback, once the size and opacity of the source are
    // known, and it must be called exactly once per picture.
    const DecodedCopies made =
        decode_scaled(p.name, path(p.name), form, [&](int w, int h, bool opaque) {
          ++asked;
          EXPECT_EQ(w, whole.w);
          EXPECT_EQ(h, whole.h);
          EXPECT_EQ(opaque, p.opaque);
          return p.shapes;
        });
    ASSERT_TRUE(made.streamed);
    EXPECT_EQ(asked, 1);
    // No source surface is left behind, yet its size, opacity and visible part must still be
    // reported as the whole read would.
    EXPECT_FALSE(made.decoded.surface);
    EXPECT_EQ(made.decoded.w, whole.w);
    EXPECT_EQ(made.decoded.h, whole.h);
    EXPECT_EQ(made.decoded.opaque, p.opaque);
    const SDL_Rect& v = made.decoded.visible;
    EXPECT_TRUE(v.x == p.visible.x && v.y == p.visible.y && v.w == p.visible.w &&
                v.h == p.visible.h)
        << v.x << "," << v.y << " " << v.w << "x" << v.h;
    ASSERT_EQ(made.copies.size(), p.shapes.size());
    for (std::size_t i = 0; i < p.shapes.size(); ++i) {
      const ScaledShape& shape = p.shapes[i];
      SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
      // The reference is made one shape at a time from the whole surface. Copies come back in the
      // order the shapes were given, so index i pairs them.
      const ScaledPicture expected = scale_picture(whole.surface.get(), shape);
      const ScaledPicture& got = made.copies[i];
      ASSERT_TRUE(expected.made && got.made && expected.pixels && got.pixels);
      EXPECT_EQ(got.pixels->format->format, expected.pixels->format->format);
      EXPECT_TRUE(got.crop.x == expected.crop.x && got.crop.y == expected.crop.y &&
                  got.crop.w == expected.crop.w && got.crop.h == expected.crop.h);
      EXPECT_EQ(got.tinted, expected.tinted);
      EXPECT_EQ(got.solid_y, expected.solid_y);
      EXPECT_EQ(got.solid_h, expected.solid_h);
      // differing() walks both surfaces by the size of the first, so unequal sizes must end the
      // test here.
      ASSERT_TRUE(got.pixels->w == expected.pixels->w && got.pixels->h == expected.pixels->h);
      EXPECT_EQ(differing(got.pixels.get(), expected.pixels.get()), 0);
    }
  }
}

TEST_F(DecodeScaled, WhatOnlyAWholeDecodingServesIsLeftToIt) {
  // Opaque throughout, though its file has an alpha channel: its source is what draws it.
  assets.solid("solid", 64, 32, test::kRed);
  // A palette: a kind of file read only whole.
  SurfacePtr few(SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 8, SDL_PIXELFORMAT_INDEX8));
  IMG_SavePNG(few.get(), path("few").c_str());
  // Cut off in its pixel data.
  const auto land = std::filesystem::path(path("land"));
  // The damage is done to a copy, because cases below still read land undamaged.
  std::filesystem::copy_file(land, assets.path() / "images" / "cut.png");
  std::filesystem::resize_file(assets.path() / "images" / "cut.png",
                               std::filesystem::file_size(land) / 2);
  const std::vector<ScaledShape> half{{32, 16, false, true, Renderer::kUntinted}};
  struct Case {
    const char* why;
    const char* name;
    PictureForm form;
    std::vector<ScaledShape> shapes;
  };
  // In the case of three 400x83 copies, they total 99600 texels against 24983 + 33200 = 58183
  // allowed. In the last case the form's 256 is less than land's width of 301.
  const Case cases[] = {
      {"opaque throughout", "solid", form, half},
      {"a palette", "few", form, half},
      {"damaged", "cut", form, half},
      {"no such file", "nothing", form, half},
      {"its source drawn at its own size", "land", form, {}},
      {"copies larger together than the source and one of them",
       "land",
       form,
       {{400, 83, false, true, Renderer::kUntinted},
        {400, 83, true, true, Renderer::kUntinted},
        {400, 83, false, true, 0x80808080}}},
      {"not premultiplied: its edges are bled", "land", PictureForm{true, false, 0, 0}, half},
      {"too large for this renderer", "land", PictureForm{true, true, 256, 0}, half},
  };
  for (const Case& c : cases) {
    // Being left to the whole read is a plain result, not an error: streamed is false and there
    // are no copies, whichever reason applies.
    const DecodedCopies made =
        decode_scaled(c.name, path(c.name), c.form, [&](int, int, bool) { return c.shapes; });
    EXPECT_FALSE(made.streamed) << c.why;
    EXPECT_TRUE(made.copies.empty()) << c.why;
  }
  // The whole read still tells what is wrong with the damaged one.
  EXPECT_NE(decode_picture("cut", path("cut"), form).note.find("Missing image \"cut\""),
            std::string::npos);
}

}  // namespace
}  // namespace nb::sdl
