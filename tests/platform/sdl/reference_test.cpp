#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/catalogue/catalogue.h"
#include "core/frame/scenes.h"
#include "platform/headless/driver.h"
#include "platform/runtime.h"
#include "platform/sdl/frontend.h"
#include "platform/sdl/renderer.h"
#include "tests/platform/sdl/sdl_test_util.h"

namespace nb::sdl {
namespace {

namespace fs = std::filesystem;

const std::string kAssets = NUMBLOOM_ASSETS;
const std::string kReference = std::string(NUMBLOOM_TEST_DATA) + "/sdl/playground_ref.png";

bool have_assets() {
  return fs::exists(kAssets + "/images/index.tsv") && fs::exists(kAssets + "/fonts");
}

// Loose enough for filtering and glyph rasterising to differ a little between library versions;
// tight enough that a lost title (under 1% of the pixels) or mirrored tiles fail.
constexpr double kMaxMean = 1.0, kMaxFarFraction = 0.002;

struct Difference {
  double mean = 0;          // mean absolute difference per channel
  double far_fraction = 0;  // share of pixels with some channel off by more than 40
};

Difference compare(const SDL_Surface* a, const SDL_Surface* b) {
  double total = 0;
  long far = 0;
  for (int y = 0; y < a->h; ++y) {
    for (int x = 0; x < a->w; ++x) {
      const test::Rgb p = test::pixel(a, x, y), q = test::pixel(b, x, y);
      const int dr = std::abs(p.r - q.r), dg = std::abs(p.g - q.g), db = std::abs(p.b - q.b);
      total += dr + dg + db;
      if (std::max({dr, dg, db}) > 40) ++far;
    }
  }
  const double n = static_cast<double>(a->w) * a->h;
  return {total / (3 * n), far / n};
}

// The playground scene as the game shows it, half a second in, on a 1280 x 720 screen.
SurfacePtr render_playground(std::string& error, std::vector<std::string>* logs = nullptr) {
  Engine engine;
  if (auto* device = dynamic_cast<HeadlessDevice*>(&engine.device()))
    device->set_screen_size({1280, 720});
  engine.audio().library().load_index(kAssets + "/audio/index.tsv");
  app::register_scenes(engine);
  const int index = engine.scenes().index_of("Playground");
  if (index < 0) {
    error = "no Playground scene";
    return nullptr;
  }
  engine.load_scene(index);
  HeadlessDriver driver(engine);
  driver.run_for(0.5);
  SurfacePtr frame = render_frame(engine, kAssets, error);
  if (logs) *logs = engine.trace().log_lines();
  return frame;
}

TEST(Reference, PlaygroundLooksAsRecorded) {
  if (!have_assets()) GTEST_SKIP() << "needs the built assets in " << kAssets;
  std::string error;
  std::vector<std::string> logs;
  SurfacePtr frame = render_playground(error, &logs);
  ASSERT_TRUE(frame) << error;
  for (const auto& line : logs) EXPECT_EQ(line.find("Missing"), std::string::npos) << line;
  if (std::getenv("NUMBLOOM_UPDATE_REFERENCE")) {
    // Rewrites the stored picture: only after looking at it and finding it right.
    SurfacePtr rgb(SDL_ConvertSurfaceFormat(frame.get(), SDL_PIXELFORMAT_RGB24, 0));
    ASSERT_EQ(IMG_SavePNG(rgb.get(), kReference.c_str()), 0) << IMG_GetError();
  }
  SurfacePtr reference(IMG_Load(kReference.c_str()));
  ASSERT_TRUE(reference) << "cannot read " << kReference << ": " << IMG_GetError();
  ASSERT_EQ(reference->w, frame->w);
  ASSERT_EQ(reference->h, frame->h);
  const Difference d = compare(frame.get(), reference.get());
  EXPECT_LT(d.mean, kMaxMean);
  EXPECT_LT(d.far_fraction, kMaxFarFraction);
}

// The comparison is only worth something if plausible faults break it: tiles drawn a few pixels
// off or mirrored, a tint lost, or the text missing.
TEST(Reference, ComparisonNoticesSmallFaults) {
  if (!have_assets()) GTEST_SKIP() << "needs the built assets in " << kAssets;
  std::string error;
  SurfacePtr reference(IMG_Load(kReference.c_str()));
  ASSERT_TRUE(reference) << IMG_GetError();
  Engine engine;
  if (auto* device = dynamic_cast<HeadlessDevice*>(&engine.device()))
    device->set_screen_size({1280, 720});
  app::register_scenes(engine);
  engine.load_scene(engine.scenes().index_of("Playground"));
  HeadlessDriver driver(engine);
  driver.run_for(0.5);
  const auto items = build_draw_list(engine);
  auto faulty = [&items](auto&& change) {
    auto copy = items;
    for (auto& item : copy) change(item);
    return copy;
  };
  auto is_tile = [](const DrawItem& item) { return item.sprite.rfind("tile_", 0) == 0; };
  const std::vector<std::pair<const char*, std::vector<DrawItem>>> faults = {
      {"tiles 12 px off", faulty([&](DrawItem& d) {
         if (is_tile(d)) d.rect.x += 12;
       })},
      {"tiles mirrored", faulty([&](DrawItem& d) {
         if (is_tile(d)) d.flip_x = !d.flip_x;
       })},
      {"tiles a shade dark", faulty([&](DrawItem& d) {
         if (is_tile(d)) d.color = d.color.times({0.8f, 0.8f, 0.8f, 1});
       })},
      {"text lost", faulty([](DrawItem& d) {
         if (d.kind == DrawItem::Kind::Text) d.color.a = 0;
       })},
  };
  for (const auto& [what, fault] : faults) {
    SurfacePtr frame = render_items(fault, 1280, 720, kAssets, nullptr, Renderer::Options{}, error);
    ASSERT_TRUE(frame) << error;
    const Difference d = compare(frame.get(), reference.get());
    EXPECT_TRUE(d.mean >= kMaxMean || d.far_fraction >= kMaxFarFraction)
        << what << ": mean " << d.mean << ", far " << d.far_fraction;
  }
}

// The headless runner's "screenshot" command writes the frame at the screen size it was given.
TEST(Screenshot, HeadlessRunnerSavesAPictureOfTheScreen) {
  if (!have_assets()) GTEST_SKIP() << "needs the built assets in " << kAssets;
  const fs::path dir = fs::temp_directory_path() / ("numbloom_shot_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "shot.nbs", picture = dir / "frame.png";
  std::ofstream(script) << "wait 0.5\nscreenshot " << picture.string() << "\n";
  const std::string command = std::string(NUMBLOOM_EXE) +
                              " --headless --screen 1000x600 --assets " + kAssets + " --script " +
                              script.string() + " > " + (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  SurfacePtr saved(IMG_Load(picture.c_str()));
  ASSERT_TRUE(saved) << IMG_GetError();
  EXPECT_EQ(saved->w, 1000);
  EXPECT_EQ(saved->h, 600);
  // Not a blank picture: the sky's blue dominates the top.
  const test::Rgb top = test::pixel(saved.get(), 500, 20);
  EXPECT_GT(top.b, top.r);
  fs::remove_all(dir);
}

TEST(Screenshot, NoWritableFileIsAnError) {
  Engine engine;
  std::string error;
  EXPECT_FALSE(save_screenshot(engine, "", "/nonexistent-folder/frame.png", error));
  EXPECT_NE(error.find("/nonexistent-folder/frame.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace nb::sdl
