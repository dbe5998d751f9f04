/*
 * Draws text items into a surface and judges them by the pixels that come out. label() builds an
 * item, a renderer draws it, and ink() counts the pixels a colour test accepts and finds their
 * bounding box, from which place, size, weight and outline are checked. Later tests keep one
 * renderer across frames and read its cache counts to see when texts are made and let go. Tests on
 * TextTest need the built fonts and are skipped without them; the two plain tests at the end run
 * either way.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/renderer.h"
#include "tests/platform/sdl/sdl_test_util.h"

namespace nb::sdl {
namespace {

using test::pixel;
using test::Rgb;

// The starting values are inside out, so the first pixel sets all four sides: after add(7, 3)
// alone, min_x and max_x are both 7. With no ink, min stays above max, so check count before using
// the box. The max sides are inclusive.
struct Ink {
  int count = 0, min_x = 1 << 30, max_x = -1, min_y = 1 << 30, max_y = -1;
  void add(int x, int y) {
    ++count;
    min_x = std::min(min_x, x), max_x = std::max(max_x, x);
    min_y = std::min(min_y, y), max_y = std::max(max_y, y);
  }
};

// Pixels for which `is_ink` holds, with their bounding box.
template <class F>
Ink ink(const SDL_Surface* s, F is_ink) {
  Ink k;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      if (is_ink(pixel(s, x, y))) k.add(x, y);
  return k;
}

// Where white letters meet a red outline the edge pixels are mixtures. One such as (255, 110, 110)
// is neither whitish nor reddish, so the two counts never share a pixel.
bool whitish(Rgb p) {
  return p.r > 128 && p.g > 128 && p.b > 128;
}
bool reddish(Rgb p) {
  return p.r > 128 && p.g < 100 && p.b < 100;
}

// White, so that whitish() finds it. The bold flag keeps its default, which the tests below rely
// on being on; they clear it for regular text.
DrawItem label(std::string text, Rect rect, float px, Align align = Align::Center) {
  DrawItem d;
  d.kind = DrawItem::Kind::Text;
  d.text = std::move(text);
  d.rect = rect;
  d.font_px = px;
  d.align = align;
  d.color = {1, 1, 1, 1};
  return d;
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!assets.copy_fonts(NUMBLOOM_ASSETS))
      GTEST_SKIP() << "the built fonts are needed (run the asset build)";
  }
  // Messages gather in logs over all calls in a test, so one check at the end covers each drawing.
  SurfacePtr draw(const std::vector<DrawItem>& items, int w = 300, int h = 100) {
    std::string error;
    auto s = render_items(
        items, w, h, assets.dir(), [this](std::string_view l) { logs.emplace_back(l); },
        Renderer::Options{}, error);
    EXPECT_TRUE(s) << error;
    return s;
  }
  test::TempAssets assets;
  std::vector<std::string> logs;
};

TEST_F(TextTest, AlignsInItsRectangleAndCentresVertically) {
  const Rect box{20, 20, 260, 60};
  // The surface is a temporary that lives to the end of the full expression, so the pointer from
  // get() stays valid while ink() reads it.
  const Ink left = ink(draw({label("Hello", box, 30, Align::Left)}).get(), whitish);
  const Ink centre = ink(draw({label("Hello", box, 30, Align::Center)}).get(), whitish);
  const Ink right = ink(draw({label("Hello", box, 30, Align::Right)}).get(), whitish);
  // An empty box would make the position checks meaningless, so there must be real ink first.
  ASSERT_GT(left.count, 100);
  // The box spans x from 20 to 280. The few pixels of slack at either side are for the blank
  // margin a letter carries within its own width.
  EXPECT_GE(left.min_x, 20);
  EXPECT_LE(left.min_x, 26);
  EXPECT_LE(right.max_x, 280);
  EXPECT_GE(right.max_x, 272);
  EXPECT_NEAR((centre.min_x + centre.max_x) / 2.0, 150, 3);
  // Same letters, only moved.
  EXPECT_EQ(left.max_x - left.min_x, right.max_x - right.min_x);
  for (const Ink& k : {left, centre, right}) {
    EXPECT_GE(k.min_y, 20);
    EXPECT_LE(k.max_y, 80);
    // The middle of the box is 20 + 60 / 2 = 50. The slack is a fifth of the font size, 6 pixels,
    // as the ink of a word need not be centred in its line: "Hello" has tall letters but none that
    // hang below.
    EXPECT_NEAR((k.min_y + k.max_y) / 2.0, 50, 30 * 0.2);
  }
  EXPECT_TRUE(logs.empty());
}

TEST_F(TextTest, SizeBoldAndOutlineShowInTheInk) {
  DrawItem regular = label("Numbers 123", {0, 0, 300, 100}, 32);
  regular.bold = false;
  DrawItem bold = label("Numbers 123", {0, 0, 300, 100}, 32);
  DrawItem big = label("Numbers 123", {0, 0, 300, 100}, 48);
  DrawItem outlined = bold;
  outlined.outline = {1, 0, 0, 1};
  const Ink r = ink(draw({regular}).get(), whitish);
  const Ink b = ink(draw({bold}).get(), whitish);
  const Ink g = ink(draw({big}).get(), whitish);
  auto with_outline = draw({outlined});
  const Ink o = ink(with_outline.get(), reddish);
  const Ink inside = ink(with_outline.get(), whitish);
  EXPECT_GT(b.count, r.count * 11 / 10);
  // Width should follow font size: 48 / 32 = 1.5.
  EXPECT_NEAR(static_cast<double>(g.max_x - g.min_x) / (b.max_x - b.min_x), 1.5, 0.1);
  EXPECT_EQ(ink(draw({bold}).get(), reddish).count, 0);
  ASSERT_GT(o.count, 100);
  // The outline rings the letters, which stay where they were.
  EXPECT_LT(o.min_x, inside.min_x);
  EXPECT_GT(o.max_x, inside.max_x);
  // The white inside is compared with the bold text drawn without an outline: an outline that
  // shifted the letters or ate into them would fail here.
  EXPECT_NEAR(inside.min_x, b.min_x, 1);
  EXPECT_NEAR(inside.count, b.count, b.count / 10);
}

TEST_F(TextTest, FadingUsesTheSameLetters) {
  DrawItem half = label("Fade", {0, 0, 300, 100}, 40);
  half.color = {1, 1, 1, 0.5f};
  // Only pixels almost fully covered pass 250. At half alpha over black those come out near 128,
  // so they pass 100 but not 140, and dim must count at least as many as full.
  const Ink full =
      ink(draw({label("Fade", {0, 0, 300, 100}, 40)}).get(), [](Rgb p) { return p.r > 250; });
  auto faded = draw({half});
  const Ink dim = ink(faded.get(), [](Rgb p) { return p.r > 100; });
  EXPECT_EQ(ink(faded.get(), [](Rgb p) { return p.r > 140; }).count, 0);
  EXPECT_GE(dim.count, full.count);
}

// In the window a text not made yet is measured instead: what the measure says it reaches holds
// every pixel it draws once made, and it is not far off the reach of the made text.
TEST_F(TextTest, AnUnmadeTextIsMeasuredWithoutBeingMadeAndReachesNoFurther) {
  DrawItem bold_left = label("Numbers 123", {10, 10, 280, 80}, 32, Align::Left);
  DrawItem regular = label("Hello there", {10, 10, 280, 80}, 28);
  regular.bold = false;
  DrawItem outlined = label("Wide Words", {10, 10, 280, 80}, 44, Align::Right);
  outlined.outline = {1, 0, 0, 1};
  for (const DrawItem& item : {bold_left, regular, outlined}) {
    // A new target for each item starts with an empty text cache, which the counts of 0 and then 1
    // depend on.
    test::Target screen(300, 100, assets.dir(), true);
    Renderer& r = *screen.renderer;
    // Asked before any draw, so this is the measured reach. The same call after the draw gives the
    // reach of the made text, and the order of the two must stay.
    const Rect measured = r.bounds(item);
    EXPECT_EQ(r.cached_texts(), 0u) << item.text;
    r.draw({item});
    ASSERT_EQ(r.cached_texts(), 1u) << item.text;
    // Any pixel that is not black counts, even the faintest edge or the outline, because the
    // measure must hold them all. right() and bottom() lie one past the last pixel, hence LT there
    // and GE on the near sides.
    const Ink k = ink(screen.surface.get(), [](Rgb p) { return p.r > 0 || p.g > 0 || p.b > 0; });
    ASSERT_GT(k.count, 100) << item.text;
    EXPECT_GE(k.min_x, measured.x) << item.text;
    EXPECT_GE(k.min_y, measured.y) << item.text;
    EXPECT_LT(k.max_x, measured.right()) << item.text;
    EXPECT_LT(k.max_y, measured.bottom()) << item.text;
    const Rect made = r.bounds(item);
    EXPECT_LE(measured.x, made.x) << item.text;
    EXPECT_GE(measured.right(), made.right()) << item.text;
    EXPECT_LE(made.x - measured.x, 3) << item.text;
    EXPECT_LE(made.y - measured.y, 3) << item.text;
    EXPECT_LE(measured.right() - made.right(), 3) << item.text;
    EXPECT_LE(measured.bottom() - made.bottom(), 3) << item.text;
  }
}

// Texts a full-screen cover hides (a new scene arriving under it) cost nothing in the frame they
// come in: they are made one a frame behind the cover, and all are ready when it goes.
TEST_F(TextTest, TextsUnderTheCoverAreMadeOneAFrame) {
  assets.solid("cover", 8, 8, test::kBlue);
  test::Target screen(300, 100, assets.dir(), true);
  Renderer& r = *screen.renderer;
  const DrawItem cover = test::image("cover", {0, 0, 300, 100});
  const std::vector<DrawItem> texts{label("One", {0, 0, 100, 100}, 30),
                                    label("Two", {100, 0, 100, 100}, 30),
                                    label("Three", {200, 0, 100, 100}, 30)};
  // The cover is on screen by itself first, so the texts arrive under one already drawn. It comes
  // last in the covered list to lie over them.
  r.draw({cover});
  std::vector<DrawItem> covered = texts;
  covered.push_back(cover);
  std::vector<std::size_t> made;
  for (int frame = 0; frame < 5; ++frame) {
    for (const DrawItem& t : texts) r.bounds(t);  // as the redraw tracker measures them
    r.draw(covered);
    made.push_back(r.cached_texts());
  }
  // Nothing is made in the frame the texts arrive, then one a frame until all three are there. The
  // fifth frame shows that the count then holds still.
  EXPECT_EQ(made, (std::vector<std::size_t>{0, 1, 2, 3, 3}));
  r.draw(texts);
  EXPECT_EQ(r.cached_texts(), 3u);
  EXPECT_GT(ink(screen.surface.get(), whitish).count, 100);
}

// Not on the TextTest fixture, which would skip without fonts. Two bold labels of different sizes
// share one message, so three items give two, in drawing order.
TEST(TextFonts, MissingFontIsReportedOnceAndDrawsNothing) {
  test::TempAssets assets;  // no fonts
  std::vector<std::string> logs;
  DrawItem bold = label("One", {0, 0, 100, 50}, 20);
  DrawItem again = label("Two", {0, 50, 100, 50}, 24);
  DrawItem regular = label("Three", {0, 0, 100, 100}, 20);
  regular.bold = false;
  std::string error;
  auto s = render_items(
      {bold, again, regular}, 100, 100, assets.dir(),
      [&logs](std::string_view l) { logs.emplace_back(l); }, Renderer::Options{}, error);
  ASSERT_TRUE(s) << error;
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_NE(logs[0].find("Andika-Bold.ttf"), std::string::npos) << logs[0];
  EXPECT_NE(logs[1].find("Andika-Regular.ttf"), std::string::npos) << logs[1];
  EXPECT_EQ(ink(s.get(), [](Rgb p) { return p.r || p.g || p.b; }).count, 0);
}

// Texts and scaled sprites that leave the screen are let go after a few frames.
TEST(RendererCaches, UnusedEntriesAreReleased) {
  test::TempAssets assets;
  assets.copy_fonts(NUMBLOOM_ASSETS);
  assets.solid("red", 8, 8, test::kRed);
  const bool fonts = std::filesystem::exists(assets.path() / "fonts" / "Andika-Bold.ttf");
  SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_RGB888));
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target.get());
  ASSERT_NE(sdl, nullptr) << SDL_GetError();
  {
    // The inner block ends the Renderer before the SDL_Renderer it draws with is destroyed.
    Renderer::Options options;
    options.idle_frames = 3;
    Renderer renderer(sdl, assets.dir(), nullptr, options);
    DrawItem still = label("Score", {0, 0, 100, 50}, 20);
    DrawItem sprite;
    sprite.sprite = "red";
    for (int frame = 0; frame < 30; ++frame) {
      // A counter that changes every frame, and a sprite growing every frame.
      DrawItem counter = label(std::to_string(frame), {100, 0, 100, 50}, 20);
      sprite.rect = {0, 50, 10.f + static_cast<float>(frame), 40};
      // Only the alpha alternates, and the text must keep a single entry. One entry per alpha
      // would break the bound of 1 + 4 below.
      still.color.a = frame % 2 ? 1.f : 0.6f;
      renderer.draw({still, counter, sprite});
      if (fonts) {
        EXPECT_LE(renderer.cached_texts(), 1u + 4u);
      }
      // A new width each frame needs a new copy. With three idle frames allowed, that leaves the
      // current copy and the three before it.
      EXPECT_LE(renderer.cached_scaled(), 4u);
    }
    if (fonts) {
      EXPECT_GE(renderer.cached_texts(), 2u);
    }
    // Five empty frames exceed the three idle ones allowed, so both caches must end up empty.
    for (int frame = 0; frame < 5; ++frame) renderer.draw({});
    EXPECT_EQ(renderer.cached_texts(), 0u);
    EXPECT_EQ(renderer.cached_scaled(), 0u);
  }
  SDL_DestroyRenderer(sdl);
}

}  // namespace
}  // namespace nb::sdl
