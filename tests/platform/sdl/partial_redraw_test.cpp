// Drawing only the changed rectangles leaves the same pixels as drawing the whole frame; the
// window picks the software path for software rasterisers; screenshots share one renderer.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/sdl/frontend.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/screen.h"
#include "tests/platform/sdl/sdl_test_util.h"

namespace nb::sdl {
namespace {

constexpr int kW = 640, kH = 360;

struct Target : test::Target {
  explicit Target(const std::string& assets) : test::Target(kW, kH, assets) {}
};
using test::image;

// The pixels where two surfaces differ.
int differences(const SDL_Surface* a, const SDL_Surface* b) {
  int n = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const auto p = test::pixel(a, x, y), q = test::pixel(b, x, y);
      n += p.r != q.r || p.g != q.g || p.b != q.b;
    }
  return n;
}

// `partial` draws `before`, then only the areas the tracker finds changed in `after`; `whole`
// draws `after` in full. Gives the areas redrawn.
std::vector<Rect> redraw_both(Target& partial, Target& whole, RedrawTracker& redraw,
                              const std::vector<DrawItem>& before,
                              const std::vector<DrawItem>& after) {
  partial.renderer->draw(before);
  redraw.update(before, {}, {kW, kH});
  std::vector<Rect> areas = redraw.update(after, {}, {kW, kH});
  if (!areas.empty()) partial.renderer->draw_areas(after, areas);
  SDL_RenderFlush(partial.sdl);
  whole.renderer->draw(after);
  SDL_RenderFlush(whole.sdl);
  return areas;
}

TEST(PartialRedraw, LeavesThePixelsAWholeFrameWould) {
  test::TempAssets assets;
  assets.image("sky", 64, 36, [](int x, int y) { return 0xff000000u | (x * 4) << 16 | (y * 7); });
  // A soft round blob: every alpha from 0 to 255 at its edge.
  assets.image("blob", 32, 32, [](int x, int y) {
    const int d2 = (x - 16) * (x - 16) + (y - 16) * (y - 16);
    const unsigned a = d2 >= 256 ? 0 : 255 - d2;
    return a << 24 | 0x30c050u;
  });
  assets.image("stripes", 16, 16, [](int x, int) { return x < 8 ? 0xc0ffffffu : 0x40ff8000u; });
  const bool text = assets.copy_fonts(NUMBLOOM_ASSETS);

  std::vector<DrawItem> before{image("sky", {0, 0, kW, kH})};
  DrawItem cloud = image("stripes", {0, 40, 640, 60});
  cloud.uv_repeat = {5, 1};
  cloud.color.a = 0.7f;
  before.push_back(cloud);
  DrawItem faded = image("blob", {100, 150, 90, 90});
  faded.color = {1, 0.8f, 0.6f, 0.6f};
  before.push_back(faded);
  DrawItem turned = image("blob", {400, 200, 80, 80});
  turned.rotation = 20;
  before.push_back(turned);
  before.push_back(image("blob", {500, 40, 100, 100}));  // overlaps the drifting strip
  if (text) {
    DrawItem label;
    label.kind = DrawItem::Kind::Text;
    label.rect = {260, 280, 120, 60};
    label.text = "Three";
    label.font_px = 40;
    label.outline = {1, 1, 1, 1};
    before.push_back(label);
  }

  std::vector<DrawItem> after = before;
  after[1].uv_offset = {0.37f, 0};        // the strip drifts
  after[2].rect.x += 13.4f;               // the faded blob moves
  after[3].rotation = 27;                 // the turned one turns on
  if (text) after[5].text = "Seventeen";  // and the label grows past its rectangle

  Target partial(assets.dir()), whole(assets.dir());
  RedrawTracker redraw([&](const DrawItem& item) { return partial.renderer->bounds(item); });
  const std::vector<Rect> areas = redraw_both(partial, whole, redraw, before, after);
  ASSERT_FALSE(areas.empty());
  float redrawn = 0;
  for (const Rect& r : areas) redrawn += r.w * r.h;
  EXPECT_LT(redrawn, 0.6f * kW * kH) << "the change should not need a whole frame";
  EXPECT_EQ(differences(partial.surface.get(), whole.surface.get()), 0);
}

// The tracker's own bounds (no renderer to measure the text) must hold a label's outline too: a
// label whose letters fill its rectangle draws its outline beyond it. Each label moves or changes
// its text, and the areas redrawn must leave what a whole frame leaves.
TEST(PartialRedraw, OutlinedLabelsInTheTrackersOwnBoundsLeaveThePixelsAWholeFrameWould) {
  test::TempAssets assets;
  assets.image("sky", 64, 36, [](int x, int y) { return 0xff000000u | (x * 4) << 16 | (y * 7); });
  if (!assets.copy_fonts(NUMBLOOM_ASSETS)) GTEST_SKIP() << "no fonts in the built assets";
  Target partial(assets.dir()), whole(assets.dir());

  const struct {
    const char* name;
    Align align;
    bool bold;
    float font_px;
    Vec2 moved;
    const char* text_after;
  } cases[] = {
      {"moves right", Align::Center, false, 80, {37, 0}, "Seven"},
      {"moves left and down", Align::Left, true, 64, {-29, 11}, "Seven"},
      {"shorter text, right-aligned", Align::Right, false, 72, {0, 0}, "Six"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrawItem label;
    label.kind = DrawItem::Kind::Text;
    label.text = "Seven";
    label.font_px = c.font_px;
    label.align = c.align;
    label.bold = c.bold;
    label.color = {1, 0.85f, 0.2f, 1};
    label.outline = {0.1f, 0.1f, 0.5f, 1};
    // The rectangle the letters fill, as the plain font measures them.
    const Vec2 ink = partial.renderer->measure_text(label.text, label.font_px, label.bold);
    ASSERT_GT(ink.x, 0);
    label.rect = {220, 140, ink.x, ink.y};
    const std::vector<DrawItem> before{image("sky", {0, 0, kW, kH}), label};
    std::vector<DrawItem> after = before;
    after[1].rect.x += c.moved.x;
    after[1].rect.y += c.moved.y;
    after[1].text = c.text_after;

    RedrawTracker redraw;
    ASSERT_FALSE(redraw_both(partial, whole, redraw, before, after).empty());
    EXPECT_EQ(differences(partial.surface.get(), whole.surface.get()), 0);
  }
}

// Pictures with wide transparent margins: a puff in the middle rows of a wide texture, as the
// clouds are, and a small square off to one side of a larger one.
void margins_assets(const test::TempAssets& assets) {
  assets.image("sky", 64, 36, [](int x, int y) { return 0xff000000u | (x * 4) << 16 | (y * 7); });
  // Visible in x 4..35, y 6..13 of 40 x 20, its alpha rising towards the middle.
  assets.image("puff", 40, 20, [](int x, int y) {
    if (x < 4 || x > 35 || y < 6 || y > 13) return 0u;
    const unsigned a = 60 + 20 * static_cast<unsigned>(std::min(y - 6, 13 - y) + x % 5);
    return a << 24 | 0xf0f4ffu;
  });
  // Visible in x 20..27, y 2..9 of 30 x 30.
  assets.image("corner", 30, 30, [](int x, int y) {
    return x >= 20 && x <= 27 && y >= 2 && y <= 9 ? 0xc0ff6020u : 0u;
  });
  assets.image("nothing", 8, 8, [](int, int) { return 0u; });
}

TEST(PartialRedraw, ThePixelsAPictureMayTouchLeaveOutItsTransparentMargins) {
  test::TempAssets assets;
  margins_assets(assets);
  Target target(assets.dir());
  DrawItem strip = image("puff", {0, 40, 640, 60});
  strip.uv_repeat = {4, 1};
  strip.uv_offset = {0.37f, 0};
  DrawItem flipped = image("corner", {300, 150, 90, 90});
  flipped.flip_x = true;
  DrawItem fitted = image("corner", {0, 0, 180, 90});
  fitted.preserve_aspect = true;
  DrawItem turned = image("corner", {300, 150, 90, 90});
  turned.rotation = 90;
  const struct {
    const char* what;
    DrawItem item;
    Rect expected;
  } cases[] = {
      // Three pixels a texel; a texel more either side for filtering, and a pixel for rounding.
      {"scaled", image("corner", {300, 150, 90, 90}), {356, 152, 32, 32}},
      {"mirrored", flipped, {302, 152, 32, 32}},
      {"fitted in a wider box", fitted, {101, 2, 32, 32}},
      // Along the axis that repeats and drifts any texel may show anywhere.
      {"repeating across", strip, {-1, 54, 642, 32}},
      // Turned, it keeps the circle through the rectangle's corners.
      {"turned", turned, {280.36f, 130.36f, 129.28f, 129.28f}},
      {"nothing visible", image("nothing", {10, 10, 50, 50}), {0, 0, 0, 0}},
      // Not decoded yet: all of its rectangle.
      {"not decoded", image("sky", {10, 10, 50, 50}), {9, 9, 52, 52}},
  };
  std::vector<DrawItem> drawn;
  for (const auto& c : cases)
    if (c.item.sprite != "sky") drawn.push_back(c.item);
  target.renderer->draw(drawn);
  for (const auto& c : cases) {
    const Rect b = target.renderer->bounds(c.item);
    EXPECT_NEAR(b.x, c.expected.x, 0.01f) << c.what;
    EXPECT_NEAR(b.y, c.expected.y, 0.01f) << c.what;
    EXPECT_NEAR(b.w, c.expected.w, 0.01f) << c.what;
    EXPECT_NEAR(b.h, c.expected.h, 0.01f) << c.what;
  }
}

// Each picture moves a little, as drifting and gliding do; the smaller areas the trimmed bounds
// give must still leave what a whole frame leaves, soft and scaled edges included.
TEST(PartialRedraw, AreasTrimmedToWhatIsVisibleLeaveThePixelsAWholeFrameWould) {
  test::TempAssets assets;
  margins_assets(assets);
  DrawItem strip = image("puff", {0, 40, 640, 60});
  strip.uv_repeat = {4, 1};
  strip.color = {1, 1, 1, 0.7f};
  DrawItem flipped = image("corner", {300, 150, 90, 90});
  flipped.flip_x = true;
  DrawItem fitted = image("corner", {40, 200, 180, 90});
  fitted.preserve_aspect = true;
  fitted.color = {0.8f, 1, 0.6f, 0.9f};
  const std::vector<DrawItem> before{image("sky", {0, 0, kW, kH}), strip, flipped, fitted,
                                     image("corner", {450, 180, 180, 180})};
  const struct {
    const char* what;
    std::size_t item;
    Vec2 moved, offset;
  } cases[] = {
      {"the strip drifts a pixel", 1, {}, {1 / 160.f, 0}},
      {"the strip drifts far", 1, {}, {0.371f, 0}},
      {"the mirrored one moves by a fraction", 2, {7.3f, -2.6f}, {}},
      {"the fitted one moves down", 3, {0, 5.6f}, {}},
      {"the large one moves less than a texel", 4, {2.4f, 1.7f}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DrawItem> after = before;
    after[c.item].rect.x += c.moved.x;
    after[c.item].rect.y += c.moved.y;
    after[c.item].uv_offset += c.offset;
    Target partial(assets.dir()), whole(assets.dir());
    RedrawTracker redraw([&](const DrawItem& item) { return partial.renderer->bounds(item); });
    ASSERT_FALSE(redraw_both(partial, whole, redraw, before, after).empty());
    EXPECT_EQ(differences(partial.surface.get(), whole.surface.get()), 0);
  }
}

TEST(Screen, KnowsTheSoftwareRasterisersByTheirNames) {
  const std::pair<const char*, bool> names[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa X11 swrast", true},
      {"SWRAST", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
      {"AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
      {"", false},
  };
  for (auto [name, soft] : names) EXPECT_EQ(software_rasteriser(name), soft) << name;
}

TEST(Screenshots, OneRendererServesEveryShotAndEverySize) {
  test::TempAssets assets;
  assets.solid("red", 8, 8, test::kRed);
  Engine engine;
  engine.scenes().add("Shots", [](Engine&, Object& root) {
    Object& canvas = root.add_child("Canvas");
    canvas.add<Canvas>();
    canvas.add<CanvasScaler>();
    canvas.add_child("red").add<Image>().sprite = "red";
    canvas.add_child("gone").add<Image>().sprite = "nowhere";
  });
  engine.load_scene(0);
  engine.frame(kTicksPerSecond / 60);
  auto* device = dynamic_cast<HeadlessDevice*>(&engine.device());
  ASSERT_NE(device, nullptr);

  Screenshots shots(assets.dir());
  std::string error;
  const std::filesystem::path dir = assets.path();
  ASSERT_TRUE(shots.save(engine, (dir / "a.png").string(), error)) << error;
  ASSERT_TRUE(shots.save(engine, (dir / "b.png").string(), error)) << error;
  device->set_screen_size({800, 600});
  engine.frame(kTicksPerSecond / 60);
  ASSERT_TRUE(shots.save(engine, (dir / "c.png").string(), error)) << error;

  SurfacePtr first(IMG_Load((dir / "a.png").c_str()));
  SurfacePtr last(IMG_Load((dir / "c.png").c_str()));
  ASSERT_TRUE(first && last);
  EXPECT_EQ(first->w, 1920);
  EXPECT_EQ(last->w, 800);
  EXPECT_EQ(last->h, 600);
  EXPECT_TRUE(test::near(test::pixel(last.get(), 400, 300), {255, 0, 0}));
  const auto& logs = engine.trace().log_lines();
  EXPECT_EQ(std::count_if(
                logs.begin(), logs.end(),
                [](const std::string& l) { return l.rfind("Missing image \"nowhere\"", 0) == 0; }),
            1);
}

}  // namespace
}  // namespace nb::sdl
