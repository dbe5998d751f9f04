// Drawing costs: a busy frame at 1920 x 1080 on the software renderer (with and without pre-scaled
// sprites) and on the accelerated one when a display is there, and the process's peak memory.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_util.h"
#include "core/frame/scene_parts.h"
#include "platform/runtime.h"
#include "platform/sdl/renderer.h"

namespace nb {
namespace {

constexpr Tick kFrame = kTicksPerSecond / 60;
using bench::assets_dir;
using bench::peak_rss_mb;

// Keeps the scene moving the way play does: tiles bob, clouds drift, one label counts.
class Bob : public ComponentOf<Bob> {
 public:
  Vec2 home;
  float phase = 0;
  void on_start() override { home = object().local_position(); }
  void on_update(double) override {
    const float t = static_cast<float>(engine().time()) + phase;
    object().set_local_position({home.x, home.y + 12 * std::sin(t * 3)});
  }
};

class Drift : public ComponentOf<Drift> {
 public:
  void on_update(double dt) override {
    if (auto* image = object().get<Image>()) image->uv_offset.x += static_cast<float>(dt * 0.02);
  }
};

// A sky, a drifting cloud layer, 60 sprites and 10 labels (two outlined, one counting).
void build_busy(Engine&, Object& root) {
  Object& canvas = app::add_canvas(root, "Canvas");
  app::add_backdrop(canvas, "Sky", "land_sky");
  Object& clouds = canvas.add_child("Clouds");
  clouds.set_local_position({0, -300});
  clouds.set_size({1920, 300});
  auto& cloud_image = clouds.add<Image>();
  cloud_image.sprite = "cloud";
  cloud_image.uv_repeat = {3, 1};
  clouds.add<Drift>();

  const char* sprites[] = {"tile_1", "tile_2", "tile_3",    "tile_4", "tile_5", "item_0",
                           "item_3", "item_6", "bubble",    "fish_a", "fish_b", "bee",
                           "snail",  "heart",  "star_rate", "sparkle"};
  for (int i = 0; i < 60; ++i) {
    Object& o = canvas.add_child("Sprite" + std::to_string(i));
    o.set_local_position(
        {-840.f + 150.f * static_cast<float>(i % 12), -330.f + 160.f * static_cast<float>(i / 12)});
    const float size = 110.f + 15.f * static_cast<float>(i % 5);
    o.set_size({size, size});
    auto& image = o.add<Image>();
    image.sprite = sprites[i % 16];
    image.flip_x = i % 7 == 3;
    image.preserve_aspect = i % 5 == 1;
    if (i % 3 == 0) o.add<Bob>().phase = static_cast<float>(i);
  }
  for (int i = 0; i < 10; ++i) {
    Object& o = canvas.add_child("Label" + std::to_string(i));
    o.set_local_position({-600.f + 300.f * static_cast<float>(i % 5), i < 5 ? -460.f : 470.f});
    o.set_size({300, 90});
    auto& text = o.add<Text>(i == 0 ? "0" : "Count " + std::to_string(i * 7));
    text.font_size = 40.f + 6.f * static_cast<float>(i % 4);
    if (i % 5 == 2) text.outline = {1, 1, 1, 1};
  }
}

struct BusyScene {
  Engine engine;
  explicit BusyScene() {
    engine.scenes().add("Busy", build_busy);
    engine.load_scene(0);
    engine.frame(kFrame);
  }
  void advance() {
    engine.frame(kFrame);
    if (Object* counter = engine.find("Label0"))
      counter->get<Text>()->set_text(std::to_string(engine.frame_count()));
  }
};

bool have_assets(benchmark::State& state) {
  if (std::filesystem::exists(assets_dir() + "/images/land_sky.png")) return true;
  state.SkipWithError(("no built assets in " + assets_dir() + " (set NUMBLOOM_ASSETS)").c_str());
  return false;
}

// One scene and renderer per variant for the whole run: the harness runs a benchmark several
// times, and setting up anew each time would measure the allocator's leftovers as peak memory.
struct SoftwareBench {
  BusyScene scene;
  sdl::SurfacePtr target{SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_RGB888)};
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target.get());
  std::unique_ptr<sdl::Renderer> renderer;
  explicit SoftwareBench(bool prescale) {
    sdl::Renderer::Options options;
    options.prescale = prescale;
    options.target = target.get();
    renderer = std::make_unique<sdl::Renderer>(sdl, assets_dir(), nullptr, options);
  }
  ~SoftwareBench() {
    renderer.reset();
    SDL_DestroyRenderer(sdl);
  }
};

// Arg 1: sprites pre-scaled to the size they are drawn at; arg 0: scaled while drawing.
void BM_BusyFrameSoftware(benchmark::State& state) {
  if (!have_assets(state)) return;
  static std::unique_ptr<SoftwareBench> variants[2];
  auto& made = variants[state.range(0) != 0];
  if (!made) made = std::make_unique<SoftwareBench>(state.range(0) != 0);
  SoftwareBench& bench = *made;
  for (auto _ : state) {
    bench.scene.advance();
    bench.renderer->draw(build_draw_list(bench.scene.engine));
    SDL_RenderFlush(bench.sdl);
  }
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_BusyFrameSoftware)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The renderer the window prefers, on a hidden window; skipped where there is no display.
void BM_BusyFrameAccelerated(benchmark::State& state) {
  if (!have_assets(state)) return;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError((std::string("no display: ") + SDL_GetError()).c_str());
    return;
  }
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    state.SkipWithError("no display, only SDL's offscreen driver");
    return;
  }
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1920, 1080, SDL_WINDOW_HIDDEN);
  SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!sdl) {
    state.SkipWithError((std::string("no accelerated renderer: ") + SDL_GetError()).c_str());
  } else {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    state.SetLabel(driver + " " + info.name);
    BusyScene scene;
    {
      sdl::Renderer renderer(sdl, assets_dir(), nullptr);
      for (auto _ : state) {
        scene.advance();
        renderer.draw(build_draw_list(scene.engine));
        SDL_RenderPresent(sdl);
      }
    }
    SDL_DestroyRenderer(sdl);
    state.counters["peak_rss_MB"] = peak_rss_mb();
  }
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
// The GPU works beside the CPU, so wall time is what counts.
BENCHMARK(BM_BusyFrameAccelerated)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace nb
