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
  partial.renderer->draw(before);
  redraw.update(before, {}, {kW, kH});
  const std::vector<Rect> areas = redraw.update(after, {}, {kW, kH});
  ASSERT_FALSE(areas.empty());
  float redrawn = 0;
  for (const Rect& r : areas) redrawn += r.w * r.h;
  EXPECT_LT(redrawn, 0.6f * kW * kH) << "the change should not need a whole frame";
  partial.renderer->draw_areas(after, areas);
  SDL_RenderFlush(partial.sdl);

  whole.renderer->draw(after);
  SDL_RenderFlush(whole.sdl);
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
    partial.renderer->draw(before);
    redraw.update(before, {}, {kW, kH});
    const std::vector<Rect> areas = redraw.update(after, {}, {kW, kH});
    ASSERT_FALSE(areas.empty());
    partial.renderer->draw_areas(after, areas);
    SDL_RenderFlush(partial.sdl);
    whole.renderer->draw(after);
    SDL_RenderFlush(whole.sdl);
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
