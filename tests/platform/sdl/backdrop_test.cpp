#include "platform/sdl/backdrop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/sdl/sdl_test_util.h"

namespace nb::sdl {
namespace {

using test::image;
using test::near;
using test::pixel;
using test::Rgb;

SurfacePtr screen(int w, int h) {
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
}

void fill(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b) {
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
}

// A landscape, a cloud that steps now and then, and two fish that move every frame.
std::vector<DrawItem> frame(float cloud_x, float fish_x, float dusk = 0) {
  std::vector<DrawItem> items = {image("sky", {0, 0, 64, 64}), image("cloud", {cloud_x, 4, 20, 8}),
                                 image("hills", {0, 40, 64, 24}),
                                 image("fish_a", {fish_x, 10, 16, 16}),
                                 image("fish_b", {60 - fish_x, 30, 16, 16})};
  items[0].color = {1 - dusk, 1 - dusk, 1, 1};
  return items;
}

TEST(Backdrop, FirstDifference) {
  const std::vector<DrawItem> a = frame(0, 0);
  struct Case {
    std::vector<DrawItem> b;
    std::size_t expected;
  };
  const Case cases[] = {
      {frame(0, 0), 5},                                   // the same
      {frame(0, 1), 3},                                   // the fish moved
      {frame(1, 0), 1},                                   // the cloud moved
      {{a.begin(), a.begin() + 2}, 2},                    // one begins the other
      {{}, 0},                                            // nothing drawn before
      {{image("cover", {0, 0, 64, 64}), a[1], a[2]}, 0},  // all anew
  };
  for (const Case& c : cases) EXPECT_EQ(Backdrop::first_difference(a, c.b), c.expected);
}

constexpr Vec2 kScreen{64, 64};

// Frame by frame through a swim: kept where the fish begin, copied back while only they move; a
// cloud's step under them is mended where the cloud was and is, and a change under them too large
// to mend keeps the pixels at the fish again rather than under the change.
TEST(Backdrop, ServesWhileOnlyWhatLiesAboveItMoves) {
  SurfacePtr s = screen(8, 8);
  Backdrop b;
  struct Step {
    float cloud, fish, dusk;
    std::size_t under;
    bool restore, keep;
    Rect mend;
  };
  const Step steps[] = {
      {0, 0, 0, 3, false, true, {}},  // first whole frame: kept under the fish
      {0, 1, 0, 3, true, false, {}},  // the fish move: copied back
      {0, 2, 0, 3, true, false, {}},
      // The cloud steps a pixel: both places, a pixel to spare around each, inside the screen.
      {1, 3, 0, 3, true, true, {0, 3, 22, 10}},
      {1, 4, 0, 3, true, false, {}},
      {1, 5, 0.2f, 3, false, true, {}},  // the whole sky darkens: drawn whole, kept again
      {1, 6, 0.2f, 3, true, false, {}},
  };
  std::vector<DrawItem> last;
  int i = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << "frame " << i++);
    const std::vector<DrawItem> items = frame(step.cloud, step.fish, step.dusk);
    // The very first frame changes from the start; from then on, from what moved.
    const std::size_t changed = last.empty() ? 3 : Backdrop::first_difference(items, last);
    const Backdrop::Plan plan = b.plan(items, changed, item_bounds, kScreen);
    EXPECT_EQ(plan.under, step.under);
    EXPECT_EQ(plan.restore, step.restore);
    EXPECT_EQ(plan.keep, step.keep);
    EXPECT_EQ(plan.mend, step.mend);
    if (plan.keep) b.keep(s.get(), items, plan.under);
    last = items;
  }
}

// The fish swimming in are drawn in parts; the first whole frame, a cloud's step among them, is
// kept where the parts began, not under the cloud.
TEST(Backdrop, AWholeFrameAfterFramesDrawnInPartsKeepsWhereTheyChanged) {
  Backdrop b;
  b.note(3);
  const Backdrop::Plan plan = b.plan(frame(1, 1), 1, item_bounds, kScreen);
  EXPECT_EQ(plan.under, 3u);
  EXPECT_TRUE(plan.keep);
  EXPECT_FALSE(plan.restore);
}

TEST(Backdrop, KeepsNothingWithNothingUnderOrOverTheChange) {
  SurfacePtr s = screen(8, 8);
  const std::vector<DrawItem> items = frame(0, 0);
  for (const std::size_t changed : {std::size_t{0}, items.size(), items.size() + 3}) {
    Backdrop b;
    const Backdrop::Plan plan = b.plan(items, changed, item_bounds, kScreen);
    EXPECT_FALSE(plan.keep) << changed;
    EXPECT_FALSE(plan.restore) << changed;
  }
  // Kept pixels of items that are no longer at the start of the list do not serve.
  Backdrop b;
  b.keep(s.get(), items, 3);
  std::vector<DrawItem> other = items;
  other[0].color = {0.5f, 0.5f, 0.5f, 1};
  EXPECT_FALSE(b.plan(other, 3, item_bounds, kScreen).restore);
  // Nor those that hold the whole list: nothing is drawn over them.
  Backdrop whole;
  whole.keep(s.get(), items, items.size());
  EXPECT_FALSE(whole.plan(items, items.size(), item_bounds, kScreen).restore);
}

TEST(Backdrop, PutsBackThePixelsItKeptOnlyOnAScreenOfTheSameSize) {
  SurfacePtr s = screen(6, 4);
  fill(s.get(), 10, 200, 30);
  Backdrop b;
  const std::vector<DrawItem> items = frame(0, 0);
  b.keep(s.get(), items, 3);
  ASSERT_TRUE(b.held());
  fill(s.get(), 255, 255, 255);
  ASSERT_TRUE(b.restore(s.get()));
  EXPECT_TRUE(near(pixel(s.get(), 0, 0), {10, 200, 30}, 0));
  EXPECT_TRUE(near(pixel(s.get(), 5, 3), {10, 200, 30}, 0));
  SurfacePtr other = screen(7, 4);
  fill(other.get(), 1, 2, 3);
  EXPECT_FALSE(b.restore(other.get()));
  EXPECT_TRUE(near(pixel(other.get(), 0, 0), {1, 2, 3}, 0));
  b.drop();
  EXPECT_FALSE(b.held());
  EXPECT_FALSE(b.restore(s.get()));
  EXPECT_FALSE(b.plan(items, 3, item_bounds, kScreen).restore);
}

// After a mend only the mended pixels are copied into those kept: what lies outside them on the
// screen then (the fish, drawn over the restored pixels) stays out of the kept copy.
TEST(Backdrop, AMendedKeepCopiesOnlyTheMendedPixels) {
  SurfacePtr s = screen(8, 6);
  const std::vector<DrawItem> items = frame(0, 0);
  Backdrop b;
  fill(s.get(), 10, 200, 30);
  b.keep(s.get(), items, 3);
  fill(s.get(), 250, 5, 90);  // the fish, everywhere
  const SDL_Rect cloud{2, 1, 3, 2};
  SDL_FillRect(s.get(), &cloud, SDL_MapRGB(s->format, 1, 2, 3));
  b.keep(s.get(), items, 3, {2, 1, 3, 2});
  fill(s.get(), 255, 255, 255);
  ASSERT_TRUE(b.restore(s.get()));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool mended = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_TRUE(near(pixel(s.get(), x, y), mended ? Rgb{1, 2, 3} : Rgb{10, 200, 30}, 0))
          << x << "," << y;
    }
  }
}

// Memory made ahead off the frame loop serves the next keep when it fits the screen; on a
// screen of another size or form the keep makes its own. Rows of three-byte pixels are padded in
// the window surface and not necessarily the same way in the kept copy.
TEST(Backdrop, KeepsIntoMemoryMadeAheadOrItsOwnWhenThatDoesNotFit) {
  struct Case {
    const char* what;
    int ahead_w, ahead_h;  // the screen prepare() saw; 0: not called
    int w, h;
    Uint32 format;
  };
  const Case cases[] = {
      {"made ahead", 6, 4, 6, 4, SDL_PIXELFORMAT_RGB888},
      {"made ahead, rows padded", 5, 3, 5, 3, SDL_PIXELFORMAT_RGB24},
      {"the screen grew since", 6, 4, 9, 5, SDL_PIXELFORMAT_RGB888},
      {"none made ahead", 0, 0, 5, 3, SDL_PIXELFORMAT_RGB24},
  };
  const std::vector<DrawItem> items = frame(0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, c.format));
    ASSERT_TRUE(s);
    Backdrop b;
    if (c.ahead_w > 0) {
      SurfacePtr ahead(SDL_CreateRGBSurfaceWithFormat(0, c.ahead_w, c.ahead_h, 32, c.format));
      b.prepare(ahead.get());
      EXPECT_TRUE(b.prepared());
      EXPECT_FALSE(b.held());
    }
    fill(s.get(), 10, 200, 30);
    SDL_Rect corner{c.w - 1, c.h - 1, 1, 1};
    SDL_FillRect(s.get(), &corner, SDL_MapRGB(s->format, 250, 5, 90));
    b.keep(s.get(), items, 3);
    ASSERT_TRUE(b.held());
    fill(s.get(), 255, 255, 255);
    ASSERT_TRUE(b.restore(s.get()));
    EXPECT_TRUE(near(pixel(s.get(), 0, 0), {10, 200, 30}, 0));
    EXPECT_TRUE(near(pixel(s.get(), c.w - 2, c.h - 1), {10, 200, 30}, 0));
    EXPECT_TRUE(near(pixel(s.get(), c.w - 1, c.h - 1), {250, 5, 90}, 0));
    // Going to sleep lets go of it all, and of what a new prepare() is still making.
    b.prepare(s.get());
    b.drop();
    EXPECT_FALSE(b.held());
    EXPECT_FALSE(b.prepared());
    b.prepare(s.get());
    b.drop();
    EXPECT_FALSE(b.prepared());
  }
}

}  // namespace
}  // namespace nb::sdl
