// Runtime costs: a frame of a busy scene, delayed calls, sequences, and headless speed.
#include <benchmark/benchmark.h>

#include "app/catalogue/catalogue.h"
#include "core/frame/scenes.h"
#include "platform/headless/driver.h"
#include "platform/runtime.h"

namespace nb {
namespace {

constexpr Tick kFrame = kTicksPerSecond / 60;

class Spinner : public ComponentOf<Spinner> {
 public:
  void on_update(double dt) override {
    Vec2 p = object().local_position();
    p.x += static_cast<float>(dt);
    object().set_local_position(p);
  }
};

class Ticker : public ComponentOf<Ticker> {
 public:
  long calls = 0;
  void tick() { ++calls; }
  const Operations& operations() const override {
    static const Operations ops = Operations::of<Ticker>({{"tick", &Ticker::tick}});
    return ops;
  }
};

void build_busy(Engine&, Object& root) {
  Object& canvas = root.add_child("Canvas");
  canvas.add<Canvas>();
  canvas.add<CanvasScaler>();
  for (int group = 0; group < 50; ++group) {
    Object& g = canvas.add_child("group" + std::to_string(group));
    for (int i = 0; i < 9; ++i) {
      // Appended rather than "o" + ...: GCC 12 reports a false -Wrestrict on that at -O3.
      Object& o = g.add_child(std::string("o").append(std::to_string(i)));
      o.set_local_position({static_cast<float>(i * 30), static_cast<float>(group * 10)});
      o.add<Image>().sprite = "item_2";
      if (i % 3 == 0) o.add<Spinner>();
    }
  }
}

// Frame cost with 500 objects in the scene (50 groups of 9, plus their containers).
void BM_FrameWith500Objects(benchmark::State& state) {
  Engine engine;
  engine.scenes().add("Busy", build_busy);
  engine.load_scene(0);
  engine.frame(kFrame);
  for (auto _ : state) engine.frame(kFrame);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWith500Objects);

// Building the draw list of the same scene, which every rendered frame and every touch needs.
void BM_DrawListWith500Objects(benchmark::State& state) {
  Engine engine;
  engine.scenes().add("Busy", build_busy);
  engine.load_scene(0);
  engine.frame(kFrame);
  for (auto _ : state) benchmark::DoNotOptimize(build_draw_list(engine));
}
BENCHMARK(BM_DrawListWith500Objects);

// Delayed calls scheduled and run, per second.
void BM_DelayedCalls(benchmark::State& state) {
  Engine engine;
  engine.scenes().add("Empty", [](Engine&, Object& root) { root.add_child("t").add<Ticker>(); });
  engine.load_scene(0);
  engine.frame(kFrame);
  auto* ticker = engine.scene_root().child(0)->get<Ticker>();
  const int per_frame = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < per_frame; ++i) ticker->invoke("tick", 0.05 * (i % 4));
    engine.frame(kFrame);
  }
  state.SetItemsProcessed(state.iterations() * per_frame);
}
BENCHMARK(BM_DelayedCalls)->Arg(100)->Arg(1000);

// Timed sequences resumed, per second: each waits a frame, then a short time, in a loop.
void BM_SequenceResumes(benchmark::State& state) {
  Engine engine;
  engine.scenes().add("Empty", [](Engine&, Object& root) { root.add_child("t").add<Ticker>(); });
  engine.load_scene(0);
  engine.frame(kFrame);
  auto* owner = engine.scene_root().child(0)->get<Ticker>();
  long resumes = 0;
  const int count = static_cast<int>(state.range(0));
  auto loop = [&resumes]() -> Sequence {
    for (;;) {
      co_await next_frame();
      ++resumes;
      co_await wait(0.02);
      ++resumes;
    }
  };
  for (int i = 0; i < count; ++i) owner->start_sequence(loop());
  for (auto _ : state) engine.frame(kFrame);
  state.SetItemsProcessed(resumes);
}
BENCHMARK(BM_SequenceResumes)->Arg(100)->Arg(1000);

// Virtual seconds the headless driver runs per wall second on the game's test scene.
void BM_HeadlessVirtualSeconds(benchmark::State& state) {
  Engine engine;
  app::register_scenes(engine);
  engine.load_scene("Playground");
  HeadlessDriver driver(engine);
  driver.step();
  for (auto _ : state) driver.run_for(1);
  state.counters["virtual_s_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessVirtualSeconds);

}  // namespace
}  // namespace nb

BENCHMARK_MAIN();
