#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/render.h"
#include "platform/sdl/composite.h"
#include "platform/sdl/renderer.h"
#include "tests/platform/sdl/sdl_test_util.h"

namespace nb::sdl {
namespace {

using test::near;
using test::pixel;
using test::Rgb;

struct Canvas {
  SurfacePtr target{SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_RGB888)};
  std::unique_ptr<Compositor> comp = Compositor::on(target.get());
  explicit Canvas(Uint32 rgb) { SDL_FillRect(target.get(), nullptr, rgb); }
};

// A picture of one texel colour: premultiplied 0xAARRGGBB, or 0xRRGGBB for an opaque one.
SurfacePtr picture(int w, int h, Uint32 colour, Uint32 format = SDL_PIXELFORMAT_ARGB8888) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
  SDL_FillRect(s.get(), nullptr, colour);
  return s;
}

TEST(Compositor, FillsCopyAndBlendAsPremultipliedOver) {
  Canvas c(0xffffff);
  if (!c.comp) GTEST_SKIP() << "no compositor in this build";
  // Half-transparent red over white, as a fill and as a picture.
  c.comp->fill({0, 0, 10, 10}, {255, 0, 0, 128});
  SurfacePtr half_red = picture(10, 10, 0x80800000);
  c.comp->draw(half_red.get(), {0, 0, 10, 10}, {10, 0, 10, 10}, 0, {}, false, {});
  // Opaque fills replace; a fade multiplies the picture's alpha.
  c.comp->fill({20, 0, 10, 10}, {0, 0, 255, 255});
  SurfacePtr green = picture(10, 10, 0xff00ff00);
  c.comp->draw(green.get(), {0, 0, 10, 10}, {30, 0, 10, 10}, 0, {}, false, {255, 255, 255, 64});
  EXPECT_TRUE(near(pixel(c.target.get(), 5, 5), {255, 127, 127}, 1));
  EXPECT_TRUE(near(pixel(c.target.get(), 15, 5), {255, 127, 127}, 1));
  EXPECT_TRUE(near(pixel(c.target.get(), 25, 5), {0, 0, 255}, 0));
  EXPECT_TRUE(near(pixel(c.target.get(), 35, 5), {191, 255, 191}, 1));
  // Nothing outside what was drawn.
  EXPECT_TRUE(near(pixel(c.target.get(), 5, 20), {255, 255, 255}, 0));
}

// A copy under a blend may be merged with it: each pixel must still end up as the copy and then
// each blend in turn would leave it, whatever lies partly on the copy, partly beside it, or on a
// blend already made there. Exact values: the premultiplied blend rounds d * (255 - a) / 255.
TEST(Compositor, BlendsOverACopyAsIfTheCopyWereMadeFirst) {
  Canvas c(0x204060);
  if (!c.comp) GTEST_SKIP() << "no compositor in this build";
  SurfacePtr orange = picture(10, 10, 0xff8000, SDL_PIXELFORMAT_RGB888);
  SurfacePtr half = picture(10, 10, 0x80402010);
  c.comp->draw(orange.get(), {0, 0, 10, 10}, {0, 0, 10, 10}, 0, {}, false, {});
  c.comp->draw(half.get(), {0, 0, 10, 10}, {5, 5, 10, 10}, 0, {}, false, {});
  c.comp->draw(half.get(), {0, 0, 10, 10}, {7, 7, 10, 10}, 0, {}, false, {});
  // A fill reads what the copy left.
  c.comp->fill({0, 0, 2, 2}, {0, 0, 255, 128});
  // Cut by the clip, the copy stops at its edge.
  const SDL_Rect clip{20, 0, 20, 40};
  c.comp->set_clip(&clip);
  c.comp->draw(orange.get(), {0, 0, 10, 10}, {15, 0, 10, 10}, 0, {}, false, {});
  c.comp->set_clip(nullptr);
  c.comp->draw(half.get(), {0, 0, 10, 10}, {18, 5, 10, 10}, 0, {}, false, {});
  c.comp->finish();
  const struct {
    int x, y;
    Rgb expected;
  } cases[] = {
      {3, 3, {255, 128, 0}},   // the copy alone
      {6, 6, {191, 96, 16}},   // one blend over the copy
      {8, 8, {159, 80, 24}},   // a second blend over the first
      {12, 6, {80, 64, 64}},   // a blend beside the copy
      {16, 16, {80, 64, 64}},  // the second blend beside the copy
      {1, 1, {127, 64, 128}},  // the fill over the copy
      {17, 2, {32, 64, 96}},   // the copy's part outside the clip: untouched
      {19, 6, {80, 64, 64}},   // a blend where the clip kept the copy out
      {21, 6, {191, 96, 16}},  // and where it let it in
      {30, 30, {32, 64, 96}},  // nothing drawn
  };
  for (const auto& k : cases)
    EXPECT_TRUE(near(pixel(c.target.get(), k.x, k.y), k.expected, 0)) << k.x << "," << k.y;
}

TEST(Compositor, MirrorsScalesColoursAndClips) {
  Canvas c(0x000000);
  if (!c.comp) GTEST_SKIP() << "no compositor in this build";
  // Left half red, right half green, mirrored: green comes first.
  SurfacePtr halves = picture(4, 2, 0xffff0000);
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 4; ++x)
      reinterpret_cast<Uint32*>(static_cast<Uint8*>(halves->pixels) + y * halves->pitch)[x] =
          0xff00ff00;
  c.comp->draw(halves.get(), {0, 0, 4, 2}, {0, 0, 20, 10}, 0, {}, true, {});
  EXPECT_TRUE(near(pixel(c.target.get(), 3, 5), {0, 255, 0}, 2));
  EXPECT_TRUE(near(pixel(c.target.get(), 16, 5), {255, 0, 0}, 2));
  // A colour multiplies each channel.
  SurfacePtr white = picture(5, 5, 0xffffffff);
  c.comp->draw(white.get(), {0, 0, 5, 5}, {0, 20, 5, 5}, 0, {}, false, {255, 128, 0, 255});
  EXPECT_TRUE(near(pixel(c.target.get(), 2, 22), {255, 128, 0}, 1));
  // Everything stays inside the clip.
  const SDL_Rect clip{20, 20, 5, 5};
  c.comp->set_clip(&clip);
  c.comp->fill({0, 0, 40, 40}, {0, 0, 255, 255});
  c.comp->set_clip(nullptr);
  EXPECT_TRUE(near(pixel(c.target.get(), 22, 22), {0, 0, 255}, 0));
  EXPECT_TRUE(near(pixel(c.target.get(), 30, 30), {0, 0, 0}, 0));
  EXPECT_TRUE(near(pixel(c.target.get(), 19, 22), {0, 0, 0}, 0));
}

TEST(Compositor, TurnsAboutThePivotClockwise) {
  Canvas c(0x000000);
  if (!c.comp) GTEST_SKIP() << "no compositor in this build";
  // A 20 x 4 bar across the middle, turned a quarter about its centre, stands upright.
  SurfacePtr bar = picture(20, 4, 0xffffffff);
  c.comp->draw(bar.get(), {0, 0, 20, 4}, {10, 18, 20, 4}, 90, {20, 20}, false, {});
  EXPECT_TRUE(near(pixel(c.target.get(), 20, 12), {255, 255, 255}, 8));
  EXPECT_TRUE(near(pixel(c.target.get(), 20, 28), {255, 255, 255}, 8));
  EXPECT_TRUE(near(pixel(c.target.get(), 12, 20), {0, 0, 0}, 0));
  // Scaled and turned at once (the swim of a fish): the same place, twice the size.
  Canvas d(0x000000);
  SurfacePtr small = picture(10, 2, 0xffffffff);
  d.comp->draw(small.get(), {0, 0, 10, 2}, {10, 18, 20, 4}, 90, {20, 20}, false, {});
  EXPECT_TRUE(near(pixel(d.target.get(), 20, 12), {255, 255, 255}, 8));
  EXPECT_TRUE(near(pixel(d.target.get(), 12, 20), {0, 0, 0}, 0));
  // A turned rectangle of one colour.
  Canvas e(0x000000);
  const SDL_FPoint diamond[4] = {{20, 5}, {35, 20}, {20, 35}, {5, 20}};
  e.comp->fill_quad(diamond, {255, 0, 0, 255});
  EXPECT_TRUE(near(pixel(e.target.get(), 20, 20), {255, 0, 0}, 0));
  EXPECT_TRUE(near(pixel(e.target.get(), 7, 7), {0, 0, 0}, 0));
}

// A turned copy (the fish's swim) turns the same way as drawing turned does, mirrored first.
TEST(Compositor, TurnedCopiesTurnClockwiseAfterMirroring) {
  // A 20 x 4 bar, red on its left half and green on its right.
  SurfacePtr bar = picture(20, 4, 0xff00ff00);
  const SDL_Rect left{0, 0, 10, 4};
  SDL_FillRect(bar.get(), &left, 0xffff0000);
  SurfacePtr upright = turned_picture(bar.get(), 90, false);
  if (!upright) GTEST_SKIP() << "no compositor in this build";
  // Held upright with a texel to spare around it, its centre at the canvas's centre.
  ASSERT_EQ(upright->w, 6);
  ASSERT_EQ(upright->h, 22);
  auto alpha = [](const SDL_Surface* s, int x, int y) {
    return static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x] >> 24;
  };
  // A quarter clockwise: the left end points up.
  EXPECT_TRUE(near(pixel(upright.get(), 3, 4), {255, 0, 0}, 8));
  EXPECT_TRUE(near(pixel(upright.get(), 3, 17), {0, 255, 0}, 8));
  EXPECT_EQ(alpha(upright.get(), 0, 11), 0u);
  EXPECT_EQ(alpha(upright.get(), 3, 11), 255u);
  SurfacePtr mirrored = turned_picture(bar.get(), 90, true);
  ASSERT_TRUE(mirrored);
  EXPECT_TRUE(near(pixel(mirrored.get(), 3, 4), {0, 255, 0}, 8));
  EXPECT_TRUE(near(pixel(mirrored.get(), 3, 17), {255, 0, 0}, 8));
}

using test::image;

// A red picture and an opaque cover over the whole screen, in the first scene.
struct CoveredScene : ::testing::Test {
  CoveredScene() {
    assets.solid("red", 8, 8, test::kRed);
    assets.solid("cover", 8, 8, test::kBlue);
    screen = std::make_unique<test::Target>(64, 64, assets.dir());
    screen->renderer->set_scenes(0, -1);
  }
  SDL_Surface* pixels() { return screen->surface.get(); }
  test::TempAssets assets;
  std::unique_ptr<test::Target> screen;
  const DrawItem red = image("red", {8, 8, 20, 20}), cover = image("cover", {0, 0, 64, 64});
};

TEST_F(CoveredScene, WhatACoverHidesIsMadeReadyAndAGoneScenesPicturesAreLetGo) {
  Renderer& r = *screen->renderer;
  // The cover is known to be opaque once drawn; from then on the picture under it is not drawn,
  // but its copy at the size it will be drawn is made off the frame loop.
  r.draw({cover});
  r.draw({red, cover});
  EXPECT_TRUE(near(pixel(pixels(), 15, 15), {0, 0, 255}, 0));
  for (int i = 0; i < 500 && r.cached_scaled() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    r.draw({red, cover});
  }
  EXPECT_EQ(r.cached_scaled(), 2u);
  r.draw({red});
  EXPECT_TRUE(near(pixel(pixels(), 15, 15), {255, 0, 0}, 0));
  EXPECT_TRUE(near(pixel(pixels(), 40, 40), {0, 0, 0}, 0));
  // A new scene that draws only the cover: the red copy goes with the old one, a frame after the
  // change (whose own frame has enough to do).
  r.set_scenes(1, -1);
  r.draw({cover});
  r.draw({cover});
  EXPECT_EQ(r.cached_scaled(), 1u);
}

// Draws `items` frame after frame until `done` (five seconds at most): the workers at their pace.
void draw_until(Renderer& r, const std::vector<DrawItem>& items,
                const std::function<bool()>& done) {
  r.draw(items);
  for (int i = 0; i < 500 && !done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    r.draw(items);
  }
}
// Until a worker has made the item's copy.
void draw_until_copied(Renderer& r, const DrawItem& item) {
  draw_until(r, {item}, [&r] { return !r.preparing() && r.cached_scaled() > 0; });
}

// In the window a frame never waits for a scaled copy: the first is drawn from the source, and
// the copy made on a worker draws the same from then on.
TEST(RendererScenes, AMissingCopyIsDrawnFromItsSourceWhileAWorkerMakesIt) {
  test::TempAssets assets;
  assets.solid("red", 8, 8, test::kRed);
  test::Target screen(64, 64, assets.dir(), true);
  Renderer& r = *screen.renderer;
  r.set_scenes(0, -1);
  const DrawItem red = image("red", {8, 8, 20, 20});
  r.draw({red});
  EXPECT_EQ(r.cached_scaled(), 0u);
  EXPECT_TRUE(near(pixel(screen.surface.get(), 15, 15), {255, 0, 0}, 0));
  EXPECT_TRUE(near(pixel(screen.surface.get(), 40, 40), {0, 0, 0}, 0));
  draw_until(r, {red}, [&r] { return !r.preparing(); });
  r.draw({red});
  EXPECT_EQ(r.cached_scaled(), 1u);
  EXPECT_TRUE(near(pixel(screen.surface.get(), 15, 15), {255, 0, 0}, 0));
  EXPECT_TRUE(near(pixel(screen.surface.get(), 27, 27), {255, 0, 0}, 0));
  EXPECT_TRUE(near(pixel(screen.surface.get(), 29, 29), {0, 0, 0}, 0));
}

// In the window, a picture that first appears after the first frame (a panel popping up) is
// decoded on a worker and shows a few frames later, instead of stalling the frame it comes in.
TEST(RendererScenes, APictureNewToTheWindowShowsOnceAWorkerHasDecodedIt) {
  test::TempAssets assets;
  assets.solid("red", 8, 8, test::kRed);
  assets.solid("blue", 8, 8, test::kBlue);
  test::Target screen(64, 64, assets.dir(), true);
  Renderer& r = *screen.renderer;
  const DrawItem blue = image("blue", {0, 0, 64, 64}), red = image("red", {8, 8, 20, 20});
  r.draw({blue});  // the first frame waits for what it shows
  EXPECT_TRUE(near(pixel(screen.surface.get(), 40, 40), {0, 0, 255}, 0));
  r.draw({blue, red});
  EXPECT_TRUE(near(pixel(screen.surface.get(), 15, 15), {0, 0, 255}, 0));
  draw_until(r, {blue, red}, [&r] { return !r.preparing(); });
  r.draw({blue, red});
  EXPECT_TRUE(near(pixel(screen.surface.get(), 15, 15), {255, 0, 0}, 0));
  EXPECT_TRUE(near(pixel(screen.surface.get(), 40, 40), {0, 0, 255}, 0));
}

// The window draws only what the tracker finds changed, and sleeps while nothing changes: a panel
// that popped up, left out until decoded, would stay missing on a still screen. A worker that has
// made it wakes the loop, which learns once that the whole screen is to be drawn again.
TEST(RendererScenes, APictureLeftOutOfAStillScreenIsReportedReadyOnceDecoded) {
  test::TempAssets assets;
  assets.solid("red", 8, 8, test::kRed);
  assets.solid("blue", 8, 8, test::kBlue);
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGB888));
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface.get());
  std::atomic<int> wakes = 0;
  Renderer::Options options;
  options.target = surface.get();
  options.copies_off_loop = true;
  options.wake = [&wakes] { ++wakes; };
  {
    Renderer r(sdl, assets.dir(), nullptr, options);
    RedrawTracker redraw([&r](const DrawItem& item) { return r.bounds(item); });
    const std::vector<DrawItem> before{image("blue", {0, 0, 64, 64})};
    const std::vector<DrawItem> popped{before[0], image("red", {8, 8, 20, 20})};
    redraw.update(before, {}, {64, 64});
    r.draw(before);
    EXPECT_FALSE(r.pictures_ready()) << "nothing was left out";
    std::vector<Rect> areas = redraw.update(popped, {}, {64, 64});
    ASSERT_FALSE(areas.empty());
    r.draw_areas(popped, areas);
    EXPECT_TRUE(near(pixel(surface.get(), 15, 15), {0, 0, 255}, 0)) << "left out, not decoded";
    // The screen is still: no frame is drawn until the renderer says so.
    EXPECT_TRUE(redraw.update(popped, {}, {64, 64}).empty());
    bool ready = false;
    for (int i = 0; i < 500 && !ready; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ready = r.pictures_ready();
    }
    ASSERT_TRUE(ready);
    EXPECT_GE(wakes.load(), 1);
    EXPECT_FALSE(r.pictures_ready()) << "reported once";
    redraw.invalidate();
    areas = redraw.update(popped, {}, {64, 64});
    ASSERT_EQ(areas.size(), 1u);
    r.draw(popped);
    EXPECT_TRUE(near(pixel(surface.get(), 15, 15), {255, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(surface.get(), 40, 40), {0, 0, 255}, 0));
  }
  SDL_DestroyRenderer(sdl);
}

// A large picture lets go of its source once its copy is made. When its size then changes by a
// pixel (a landscape layer sliding by fractions of one), the window's frame draws that copy scaled
// instead of decoding the picture again: its file is not read, so even a deleted one still shows.
TEST(RendererScenes, APictureWhoseSourceWasLetGoIsDrawnFromItsCopyWhenItsSizeChanges) {
  test::TempAssets assets;
  assets.solid("wide", 800, 800, test::kRed);  // over the size whose source is let go
  test::Target screen(64, 64, assets.dir(), true);
  Renderer& r = *screen.renderer;
  r.set_scenes(0, -1);
  const DrawItem at_rest = image("wide", {8, 8, 20, 20});
  draw_until_copied(r, at_rest);
  ASSERT_EQ(r.cached_scaled(), 1u);
  std::filesystem::remove(assets.path() / "images" / "wide.png");
  for (const float size : {21.f, 22.f, 21.f}) {
    r.draw({image("wide", {8, 8, size, size})});
    EXPECT_TRUE(near(pixel(screen.surface.get(), 9, 9), {255, 0, 0}, 0)) << size;
    EXPECT_TRUE(near(pixel(screen.surface.get(), 27, 27), {255, 0, 0}, 0)) << size;
    EXPECT_TRUE(near(pixel(screen.surface.get(), 31, 31), {0, 0, 0}, 0)) << size;
  }
}

// In the window a small picture drawn from its copy lets go of its source too, once frames have
// gone by without needing it (the home screen's clouds keep it from ever sleeping); pressed to
// another size, its copy stands in until a worker has decoded it again.
TEST(RendererScenes, ASmallSourceIsLetGoAfterAWhileAndItsCopyStandsInWhenItChangesSize) {
  test::TempAssets assets;
  assets.solid("button", 64, 64, test::kGreen);
  test::Target screen(64, 64, assets.dir(), true);
  Renderer& r = *screen.renderer;
  r.set_scenes(0, -1);
  const DrawItem at_rest = image("button", {8, 8, 20, 20});
  draw_until_copied(r, at_rest);
  ASSERT_EQ(r.cached_scaled(), 1u);
  EXPECT_EQ(r.held().sources, 64u * 64 * 4);
  for (int i = 0; i < 40; ++i) r.draw({at_rest});
  EXPECT_EQ(r.held().sources, 0u);
  const DrawItem pressed = image("button", {9, 9, 18, 18});
  r.draw({pressed});
  EXPECT_TRUE(near(pixel(screen.surface.get(), 9, 9), {0, 255, 0}, 0));
  EXPECT_TRUE(near(pixel(screen.surface.get(), 26, 26), {0, 255, 0}, 0));
  EXPECT_TRUE(near(pixel(screen.surface.get(), 8, 8), {0, 0, 0}, 0));
  EXPECT_TRUE(near(pixel(screen.surface.get(), 27, 27), {0, 0, 0}, 0));
  draw_until(r, {pressed}, [&r] { return r.held().sources > 0; });
  EXPECT_EQ(r.held().sources, 64u * 64 * 4);
}

// A large picture made ready under the cover of a change is read straight into its copy: its
// source is never held, not even for the frames of the change, and it draws as when decoded whole.
TEST(RendererScenes, ALargePictureUnderTheCoverBecomesItsCopyWithoutItsSourceBeingHeld) {
  test::TempAssets assets;
  // 2.4 MB decoded: an empty sky, translucent hills, solid ground, as a landscape layer has.
  assets.image("layer", 1024, 600, [](int x, int y) {
    const auto shade = static_cast<Uint32>((x + y) & 255);
    return y < 100 ? 0u : y < 300 ? 0x80004000u | shade << 16 : 0xff20c040u;
  });
  assets.solid("cover", 8, 8, test::kBlue);
  test::Target screen(64, 64, assets.dir(), true);
  Renderer& r = *screen.renderer;
  const DrawItem layer = image("layer", {4, 6, 51.2f, 30}), cover = image("cover", {0, 0, 64, 64});
  r.set_scenes(0, -1);
  r.draw({cover});
  r.set_scenes(0, 1);
  draw_until(r, {layer, cover}, [&r] { return r.cached_scaled() == 2; });
  ASSERT_EQ(r.cached_scaled(), 2u);
  EXPECT_EQ(r.held().sources, 8u * 8 * 4);  // the cover's alone
  r.set_scenes(1, -1);
  r.draw({layer});
  std::string error;
  const SurfacePtr whole = render_items({layer}, 64, 64, assets.dir(), nullptr, {}, error);
  ASSERT_TRUE(whole) << error;
  int differ = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      differ += !near(pixel(screen.surface.get(), x, y), pixel(whole.get(), x, y), 0);
  EXPECT_EQ(differ, 0);
  EXPECT_TRUE(near(pixel(screen.surface.get(), 30, 30), {0x20, 0xc0, 0x40}, 0));
}

// Buttons dim all at once as a change of scene starts. A dimmed picture with no copy in that
// colour yet is drawn from its plain copy, the colour multiplied, instead of from its source: a
// large source let go is not decoded again, so even a deleted file still shows, dimmed.
TEST(RendererScenes, ADimmedPictureIsDrawnFromItsPlainCopyUntilItsOwnIsMade) {
  test::TempAssets assets;
  // Over the size whose source is let go, with an alpha channel (its copy is cut to what shows).
  assets.image("button", 800, 800, [](int x, int y) { return x + y ? test::kRed : 0u; });
  test::Target screen(64, 64, assets.dir(), true);
  Renderer& r = *screen.renderer;
  r.set_scenes(0, -1);
  const DrawItem plain = image("button", {8, 8, 20, 20});
  draw_until_copied(r, plain);
  ASSERT_EQ(r.cached_scaled(), 1u);
  std::filesystem::remove(assets.path() / "images" / "button.png");
  DrawItem dimmed = plain;
  dimmed.color = {0.5f, 0.5f, 0.5f, 0.6f};
  r.draw({dimmed});
  // 255 x 0.5 x 0.6 over black.
  EXPECT_TRUE(near(pixel(screen.surface.get(), 15, 15), {76, 0, 0}, 2));
  EXPECT_TRUE(near(pixel(screen.surface.get(), 27, 27), {76, 0, 0}, 2));
  EXPECT_TRUE(near(pixel(screen.surface.get(), 31, 31), {0, 0, 0}, 0));
}

// A whole frame over kept pixels: what lies under the change is either drawn and handed over to be
// kept, before what lies above it, or taken as already there and not drawn at all.
TEST(RendererScenes, AWholeFrameOverABackdropDrawsOnlyWhatLiesAboveIt) {
  test::TempAssets assets;
  assets.solid("land", 8, 8, test::kBlue);
  assets.solid("red", 8, 8, test::kRed);
  assets.solid("green", 8, 8, test::kGreen);
  assets.solid("cover", 8, 8, test::kWhite);
  test::Target screen(64, 64, assets.dir());
  Renderer& r = *screen.renderer;
  SDL_Surface* s = screen.surface.get();
  const std::vector<DrawItem> items = {image("land", {0, 0, 64, 64}), image("red", {8, 8, 20, 20}),
                                       image("green", {30, 30, 20, 20})};
  int kept = 0;
  test::Rgb under_green, red_at_keep;
  Renderer::Under under;
  under.count = 2;
  under.keep = [&] {
    ++kept;
    under_green = pixel(s, 40, 40);
    red_at_keep = pixel(s, 15, 15);
  };
  r.draw_layered(items, under);
  EXPECT_EQ(kept, 1);
  EXPECT_TRUE(near(under_green, {0, 0, 255}, 0));
  EXPECT_TRUE(near(red_at_keep, {255, 0, 0}, 0));
  EXPECT_TRUE(near(pixel(s, 40, 40), {0, 255, 0}, 0));
  // Restored: the two under the change are not drawn again, not even cleared over.
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 90, 90, 90));
  Renderer::Under restored;
  restored.count = 2;
  restored.restored = true;
  r.draw_layered(items, restored);
  EXPECT_TRUE(near(pixel(s, 15, 15), {90, 90, 90}, 0));
  EXPECT_TRUE(near(pixel(s, 2, 2), {90, 90, 90}, 0));
  EXPECT_TRUE(near(pixel(s, 40, 40), {0, 255, 0}, 0));
  // Restored and mended: only inside the mended part are the two drawn again, then kept.
  Renderer::Under mended = restored;
  mended.mend = {4, 4, 10, 10};
  mended.keep = [&kept] { ++kept; };
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 90, 90, 90));
  r.draw_layered(items, mended);
  EXPECT_EQ(kept, 2);
  EXPECT_TRUE(near(pixel(s, 5, 5), {0, 0, 255}, 0));
  EXPECT_TRUE(near(pixel(s, 12, 12), {255, 0, 0}, 0));
  EXPECT_TRUE(near(pixel(s, 15, 15), {90, 90, 90}, 0));
  EXPECT_TRUE(near(pixel(s, 2, 2), {90, 90, 90}, 0));
  EXPECT_TRUE(near(pixel(s, 40, 40), {0, 255, 0}, 0));
  // A cover over everything: nothing under it is drawn, so nothing is kept, restored or not.
  std::vector<DrawItem> covered = items;
  covered.push_back(image("cover", {0, 0, 64, 64}));
  r.draw(covered);  // known to hide the screen once decoded
  r.draw_layered(covered, under);
  r.draw_layered(covered, mended);
  EXPECT_EQ(kept, 2);
  EXPECT_TRUE(near(pixel(s, 15, 15), {255, 255, 255}, 0));
}

// In the window a picture new after the first frame shows once a worker has decoded it; pixels
// kept without it would keep it missing, so they are not kept in that frame.
TEST(RendererScenes, NothingIsKeptWhileAPictureUnderTheChangeWaitsForAWorker) {
  test::TempAssets assets;
  assets.solid("land", 8, 8, test::kBlue);
  assets.solid("red", 8, 8, test::kRed);
  assets.solid("green", 8, 8, test::kGreen);
  test::Target screen(64, 64, assets.dir(), true);
  Renderer& r = *screen.renderer;
  const DrawItem land = image("land", {0, 0, 64, 64}), green = image("green", {30, 30, 20, 20});
  r.draw({land, green});
  int kept = 0;
  Renderer::Under under;
  under.count = 2;
  under.keep = [&kept] { ++kept; };
  const std::vector<DrawItem> items = {land, image("red", {8, 8, 20, 20}), green};
  r.draw_layered(items, under);
  EXPECT_EQ(kept, 0);
  draw_until(r, items, [&r] { return !r.preparing(); });
  r.draw_layered(items, under);
  EXPECT_EQ(kept, 1);
}

// A landscape layer glides by fractions of a pixel, so its snapped width changes from frame to
// frame. It keeps to one copy, its large source is not decoded again, and its edges still meet
// the picture beside it and below it whichever way the pixel falls.
TEST(RendererScenes, APictureSlidingByFractionsKeepsOneCopyAndStillMeetsItsNeighbours) {
  test::TempAssets assets;
  assets.solid("wide", 1024, 600, test::kRed);  // a source of 2.4 MB, let go once copied
  assets.solid("next", 8, 8, test::kGreen);
  // Every texel shows but one: art with an alpha channel, whose copy is cut to what shows.
  assets.image("under", 8, 8, [](int x, int y) { return x + y ? test::kBlue : 0u; });
  test::Target screen(64, 40, assets.dir());
  Renderer& r = *screen.renderer;
  r.set_scenes(0, -1);
  const DrawItem wide = image("wide", {3, 2, 20.4f, 10.4f}),
                 next = image("next", {23.4f, 2, 20.4f, 10.4f}),
                 under = image("under", {3, 12.4f, 20.4f, 10.4f});
  // Offset: the first column of red, of green, past green; the first row of red, of blue, past.
  struct Case {
    float offset;
    int red_x, green_x, end_x, red_y, blue_y, end_y;
  };
  const Case cases[] = {{0.0f, 3, 23, 44, 2, 12, 23},
                        {0.3f, 3, 24, 44, 2, 13, 23},
                        {0.5f, 4, 24, 44, 3, 13, 23},
                        {0.7f, 4, 24, 45, 3, 13, 24}};
  r.draw({wide, next, under});
  const std::size_t copies = r.cached_scaled();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    r.draw({wide, next, under}, {c.offset, c.offset});
    SDL_Surface* s = screen.surface.get();
    const int mid_y = c.red_y + 4;
    EXPECT_TRUE(near(pixel(s, c.red_x - 1, mid_y), {0, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(s, c.red_x, mid_y), {255, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(s, c.green_x - 1, mid_y), {255, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(s, c.green_x, mid_y), {0, 255, 0}, 0));
    EXPECT_TRUE(near(pixel(s, c.end_x - 1, mid_y), {0, 255, 0}, 0));
    EXPECT_TRUE(near(pixel(s, c.end_x, mid_y), {0, 0, 0}, 0));
    const int mid_x = c.red_x + 10;
    EXPECT_TRUE(near(pixel(s, mid_x, c.red_y - 1), {0, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(s, mid_x, c.blue_y - 1), {255, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(s, mid_x, c.blue_y), {0, 0, 255}, 0));
    EXPECT_TRUE(near(pixel(s, mid_x, c.end_y - 1), {0, 0, 255}, 0));
    EXPECT_TRUE(near(pixel(s, mid_x, c.end_y), {0, 0, 0}, 0));
    // The corners that a copy a pixel short makes up.
    EXPECT_TRUE(near(pixel(s, c.green_x - 1, c.blue_y - 1), {255, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(s, c.end_x - 1, c.blue_y - 1), {0, 255, 0}, 0));
    EXPECT_TRUE(near(pixel(s, c.green_x - 1, c.end_y - 1), {0, 0, 255}, 0));
  }
  EXPECT_EQ(r.cached_scaled(), copies);
  EXPECT_EQ(r.held().sources, 8u * 8 * 4 * 2);  // the small ones only
}

TEST_F(CoveredScene, AStillScreenTakesWhatTheWorkersMadeAndLetsGoOfWhatItNoLongerDraws) {
  Renderer& r = *screen->renderer;
  r.draw({cover});
  r.draw({red, cover});
  // Nothing more is drawn: the copy made off the loop for the hidden picture arrives anyway.
  for (int i = 0; i < 500 && r.cached_scaled() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    r.let_go();
  }
  EXPECT_EQ(r.cached_scaled(), 2u);
  // The hidden picture leaves the screen; the loop sleeps at once, with no frame to age it out.
  r.draw({cover});
  r.let_go();
  EXPECT_EQ(r.cached_scaled(), 1u);
  // What is on screen stays, and it is drawn the same.
  r.draw({red});
  EXPECT_TRUE(near(pixel(pixels(), 15, 15), {255, 0, 0}, 0));
}

}  // namespace
}  // namespace nb::sdl
