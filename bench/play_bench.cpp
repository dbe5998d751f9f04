// The real game through the software path, as the window runs it: frames only while something
// moves or is due, and only the changed rectangles drawn. Reported per second of play: CPU time,
// frames and redraws; the process's peak memory; a whole redraw at 1920 x 1080; and how fast the
// headless runner plays a counting script, with its memory over a long run.
//
//   build/default/bench/numbloom_bench --benchmark_filter='Play|Headless'
//
// Run one benchmark per process (a filter that matches one) to read peak memory for it alone.
#include <SDL.h>
#include <benchmark/benchmark.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/catalogue/catalogue.h"
#include "app/launch.h"
#include "bench/bench_util.h"
#include "core/fish/fish_anim.h"
#include "core/frame/prefs_keys.h"
#include "core/frame/scenes.h"
#include "platform/headless/driver.h"
#include "platform/runtime.h"
#include "platform/sdl/mixer.h"
#include "platform/sdl/renderer.h"

namespace nb {
namespace {

constexpr Tick kRefresh = kTicksPerSecond / 60;
// The window never sleeps longer than this when nothing at all is due.
constexpr Tick kLongestWait = 10 * kTicksPerSecond;

// Resident memory now, in megabytes.
double rss_mb() {
  long pages = 0, resident = 0;
  if (std::ifstream statm{"/proc/self/statm"}; !(statm >> pages >> resident)) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The game on a software-rendered surface of the window's size, stepped the way the window steps
// it: the next frame at the next refresh while anything moves, else when the engine has something
// due. Virtual time stands in for the wall clock, so a run takes only the CPU it costs.
struct Play {
  Engine engine;
  sdl::SurfacePtr surface;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<sdl::Renderer> renderer;
  std::unique_ptr<RedrawTracker> redraw;
  long frames = 0, redraws = 0;
  double pixels_redrawn = 0;
  std::unique_ptr<HeadlessDriver> driver;
  std::unique_ptr<sdl::MixerAudio> audio;
  bool release_sounds = false;

  // `returning`: a family that has played before (the privacy policy accepted), else a first start.
  // `setup` writes more into the store before the first scene.
  Play(int width, int height, int scene, bool returning = true,
       const std::function<void(Engine&)>& setup = {}) {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 << 10);  // as the window sets it
#endif
    engine.audio().library().load_index(bench::assets_dir() + "/audio/index.tsv");
    app::register_scenes(engine);
    // The hint hand would move for ever; a child who has played once no longer sees it.
    engine.prefs().set_int(app::key::Count_hint, 1);
    if (returning) engine.prefs().set_int(app::key::Privacy, 1);
    if (setup) setup(engine);
    if (auto* device = dynamic_cast<HeadlessDevice*>(&engine.device()))
      device->set_screen_size({static_cast<float>(width), static_cast<float>(height)});
    surface.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
    sdl = SDL_CreateSoftwareRenderer(surface.get());
    sdl::Renderer::Options options;
    options.idle_frames = 60;  // as the window has it
    options.target = surface.get();
    options.copies_off_loop = true;  // as the window has it
    renderer = std::make_unique<sdl::Renderer>(sdl, bench::assets_dir(), nullptr, options);
    redraw = std::make_unique<RedrawTracker>(
        [this](const DrawItem& item) { return renderer->bounds(item); });
    // The first scene makes the persistent objects; then straight to the one measured.
    engine.load_scene(0);
    engine.frame(kRefresh);
    engine.load_scene(scene);
    engine.frame(kRefresh);
  }
  // Sound as the window makes it, on a device that plays to nowhere; `release`: each scene's
  // decoded sounds go with it, as in the window (else they are kept, as they once were).
  bool with_sound(bool release) {
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio = std::make_unique<sdl::MixerAudio>(bench::assets_dir(), nullptr);
    std::string error;
    if (!audio->open(error)) {
      audio.reset();
      return false;
    }
    release_sounds = release;
    engine.set_audio_backend(audio.get());
    return true;
  }

  ~Play() {
    engine.set_audio_backend(nullptr);
    audio.reset();
    driver.reset();
    renderer.reset();
    SDL_DestroyRenderer(sdl);
  }

  // One frame the way the window draws it; true if anything was drawn.
  bool frame(Tick dt) {
    engine.frame(dt);
    ++frames;
    if (audio && release_sounds) {
      audio->set_scenes(engine.scene_index(), engine.coming_scene());
      audio->settle(engine.time(), engine.quiet_ticks() > kRefresh);
    }
    const Vec2 size{static_cast<float>(surface->w), static_cast<float>(surface->h)};
    const std::vector<Rect> areas = redraw->update(build_draw_list(engine), {}, size);
    renderer->set_scenes(engine.scene_index(), engine.coming_scene());
    if (areas.empty()) return false;
    ++redraws;
    for (const Rect& a : areas) pixels_redrawn += static_cast<double>(a.w) * a.h;
    if (areas.front() == Rect{0, 0, size.x, size.y})
      renderer->draw(redraw->items());
    else
      renderer->draw_areas(redraw->items(), areas);
    SDL_RenderFlush(sdl);
    return true;
  }

  // The fish transition to `scene`, a frame every refresh in real time as the window paces it
  // (so that work handed off the frame loop gets the time it would have): the longest frame, in
  // seconds, until the fish are gone.
  // Wall time, and the frame loop's own CPU time (the part a busy machine cannot inflate).
  struct Worst {
    double wall = 0, cpu = 0;
  };
  Worst transition(int scene, bool paced = true) {
    auto* fish = app::FishAnim::instance_FishAnim.get();
    if (!fish) return {};
    fish->Next_Scene3(scene);
    const Tick end = engine.now() + ticks_from_seconds(app::kSwimSeconds + 0.5);
    const auto period = std::chrono::microseconds(1'000'000 / 60);
    auto next = std::chrono::steady_clock::now();
    Worst worst;
    while (engine.now() < end) {
      const auto start = std::chrono::steady_clock::now();
      const double cpu0 = thread_cpu_seconds();
      frame(kRefresh);
      worst.cpu = std::max(worst.cpu, thread_cpu_seconds() - cpu0);
      worst.wall =
          std::max(worst.wall,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      next += period;
      if (paced) std::this_thread::sleep_until(next);
    }
    return worst;
  }

  // A finger down and up on the shown object of that name; false when there is none.
  bool tap(const std::string& name) {
    if (!driver) driver = std::make_unique<HeadlessDriver>(engine);
    std::string error;
    Object* object = driver->resolve(name, error);
    if (!object) return false;
    driver->tap(*object);
    return true;
  }

  // Until the workers have handed over what they were making, as they would have long before in
  // the window's real time: frames run far faster than that here.
  void settle() {
    for (int i = 0; i < 100 && renderer->preparing(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      redraw->invalidate();
      frame(kRefresh);
    }
  }

  // `paced`: each frame waits in real time for as long as the window would sleep before it, so
  // that it meets the machine as the window's frames do, caches gone cold after the sleep.
  void play(double seconds, bool paced = false) {
    const Tick end = engine.now() + ticks_from_seconds(seconds);
    Tick dt = kRefresh;
    while (engine.now() < end) {
      if (paced)
        std::this_thread::sleep_for(std::chrono::microseconds(dt * 1'000'000 / kTicksPerSecond));
      frame(dt);
      const Tick quiet = engine.quiet_ticks();
      dt = std::clamp(std::min(quiet, end - engine.now()), kRefresh, kLongestWait);
      if (quiet >= kTicksPerSecond / 2) renderer->let_go();  // as the window does on a still screen
    }
  }
};

bool have_assets(benchmark::State& state) {
  if (std::filesystem::exists(bench::assets_dir() + "/images/land_sky.png")) return true;
  state.SkipWithError(
      ("no built assets in " + bench::assets_dir() + " (set NUMBLOOM_ASSETS)").c_str());
  return false;
}

// Arguments: the scene, the seconds it settles first, the seconds measured.
void play_scene(benchmark::State& state, int scene, double settle, double measured) {
  if (!have_assets(state)) return;
  double cpu = 0, played = 0;
  long frames = 0, redraws = 0;
  double rss = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto play = std::make_unique<Play>(1600, 900, scene);
    play->play(settle);
    const long f0 = play->frames, r0 = play->redraws;
    state.ResumeTiming();
    const double c0 = cpu_seconds();
    play->play(measured);
    cpu += cpu_seconds() - c0;
    played += measured;
    frames += play->frames - f0;
    redraws += play->redraws - r0;
    state.PauseTiming();
    rss = rss_mb();
    play.reset();
    state.ResumeTiming();
  }
  state.counters["cpu_ms_per_s"] = 1000 * cpu / played;
  state.counters["cpu_pct_of_core"] = 100 * cpu / played;
  state.counters["frames_per_s"] = static_cast<double>(frames) / played;
  state.counters["redraws_per_s"] = static_cast<double>(redraws) / played;
  state.counters["rss_MB"] = rss;
  state.counters["peak_rss_MB"] = bench::peak_rss_mb();
}

// The home screen at 1600 x 900 once the intro's transition is over: the clouds drift.
void BM_PlayHome(benchmark::State& state) {
  play_scene(state, app::scene::Home, 4, 60);
}
BENCHMARK(BM_PlayHome)->Unit(benchmark::kMillisecond)->Iterations(1);

// The home screen's drift alone, at 1600 x 900 for a returning family, once the first-visit glide
// is over and the workers have made every copy: per redraw, the frame loop's CPU time and the
// pixels drawn again; per second, what the window's idle costs before presenting. Argument 0:
// frames back to back, caches warm (60 s of play); 1: paced in real time as the window sleeps
// between them (20 s), which costs each redraw about three times as much.
void BM_PlayHomeClouds(benchmark::State& state) {
  if (!have_assets(state)) return;
  const bool paced = state.range(0) != 0;
  double cpu = 0, played = 0, pixels = 0;
  long redraws = 0;
  const double measured = paced ? 20 : 60;
  for (auto _ : state) {
    state.PauseTiming();
    auto play = std::make_unique<Play>(1600, 900, app::scene::Home);
    play->play(8);
    play->settle();
    play->play(2);
    const long r0 = play->redraws;
    const double p0 = play->pixels_redrawn;
    state.ResumeTiming();
    const double c0 = thread_cpu_seconds();
    play->play(measured, paced);
    cpu += thread_cpu_seconds() - c0;
    played += measured;
    redraws += play->redraws - r0;
    pixels += play->pixels_redrawn - p0;
    state.PauseTiming();
    play.reset();
    state.ResumeTiming();
  }
  const double per = static_cast<double>(std::max(1L, redraws));
  state.SetLabel(paced ? "paced as the window" : "back to back");
  state.counters["loop_cpu_pct_of_core"] = 100 * cpu / played;
  state.counters["redraws_per_s"] = static_cast<double>(redraws) / played;
  state.counters["ms_per_redraw"] = 1000 * cpu / per;
  state.counters["kpixels_per_redraw"] = pixels / per / 1000;
}
BENCHMARK(BM_PlayHomeClouds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A counting question after its pictures and pieces are laid out, before the child is prompted
// (13 s without a touch): a still screen.
void BM_PlayCountingStill(benchmark::State& state) {
  play_scene(state, app::scene::Counting, 4, 9);
}
BENCHMARK(BM_PlayCountingStill)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every still screen of the game at 1600 x 900, reached as a child reaches it (the scene opened,
// choices in the store, taps on the way), once its pictures are laid out and before the idle
// prompt: CPU time per second, frames the loop woke for and redraws (presents) per second. A
// still screen wakes only for what is due and draws nothing.
struct StillScreen {
  const char* name;
  int scene;
  std::vector<std::pair<std::string_view, int>> prefs;
  std::vector<const char*> taps;  // each followed by five seconds of play
};

const std::vector<StillScreen>& still_screens() {
  using namespace app::key;
  static const std::vector<StillScreen> screens = {
      {"counting", app::scene::Counting, {}, {}},
      {"compare", app::scene::Compare, {}, {}},
      {"arrangement menu", app::scene::Arrangement, {}, {}},
      {"order up", app::scene::Arrangement, {}, {"AC_Btn"}},
      {"order down", app::scene::Arrangement, {}, {"DC_Btn"}},
      {"add-sub menu", app::scene::AddSubMenu, {}, {}},
      {"add puzzle", app::scene::PuzzleQuiz, {{Addition_bool, 1}, {Puzzle_bool, 1}}, {}},
      {"take-away quiz", app::scene::PuzzleQuiz, {{Subtraction_bool, 1}, {Quiz_bool, 1}}, {}},
      {"add pictures", app::scene::Fun, {{Addition_bool, 1}}, {}},
      {"practice menu", app::scene::PracticeMenu, {}, {}},
      {"counting test", app::scene::PracticeTest, {{Count_pBool, 1}}, {}},
      {"compare test", app::scene::PracticeTest, {{Compare_pBool, 1}}, {}},
      {"order test", app::scene::PracticeTest, {{Arrenge_pBool, 1}}, {}},
      {"sums test", app::scene::PracticeTest, {{Addition_pBool, 1}}, {}},
      {"true-false test", app::scene::PracticeTest, {{T_F_pBool, 1}}, {}},
      {"parent gate", app::scene::Home, {}, {"setting_btn"}},
  };
  return screens;
}

void BM_PlayStill(benchmark::State& state) {
  if (!have_assets(state)) return;
  const StillScreen& still = still_screens()[static_cast<std::size_t>(state.range(0))];
  double cpu = 0, played = 0;
  long frames = 0, redraws = 0;
  constexpr double kMeasured = 6;
  for (auto _ : state) {
    state.PauseTiming();
    auto play = std::make_unique<Play>(1600, 900, still.scene, true, [&](Engine& engine) {
      // Every hint seen: the hand no longer moves over a returning child's screens.
      for (auto key : {app::key::Comp_hint, app::key::AC_hint, app::key::DC_hint, app::key::AP_hint,
                       app::key::SP_hint, app::key::AQ_hint, app::key::SQ_hint, app::key::AF_hint,
                       app::key::SF_hint})
        engine.prefs().set_int(key, 1);
      for (const auto& [key, value] : still.prefs) engine.prefs().set_int(key, value);
    });
    play->play(3);
    for (const char* name : still.taps) {
      if (!play->tap(name)) {
        state.SkipWithError((std::string("no ") + name + " to tap").c_str());
        return;
      }
      play->play(5);
    }
    play->play(1.5);
    const long f0 = play->frames, r0 = play->redraws;
    state.ResumeTiming();
    const double c0 = cpu_seconds();
    play->play(kMeasured);
    cpu += cpu_seconds() - c0;
    played += kMeasured;
    frames += play->frames - f0;
    redraws += play->redraws - r0;
    state.PauseTiming();
    play.reset();
    state.ResumeTiming();
  }
  state.SetLabel(still.name);
  state.counters["cpu_pct_of_core"] = 100 * cpu / played;
  state.counters["frames_per_s"] = static_cast<double>(frames) / played;
  state.counters["redraws_per_s"] = static_cast<double>(redraws) / played;
}
BENCHMARK(BM_PlayStill)
    ->DenseRange(0, static_cast<int>(still_screens().size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// What moving the pixels of a draw list costs at this machine's memory speed: every item's
// visible rectangle blended from a premultiplied source of the same size with a plain vectorised
// loop, no scaling, no caching, no skipping of what is covered.
struct PlainBlend {
  int w, h;
  std::vector<std::uint32_t> target, source;
  PlainBlend(int width, int height)
      : w(width), h(height), target(static_cast<std::size_t>(w) * h), source(target.size()) {
    for (std::size_t i = 0; i < source.size(); ++i) {
      const std::uint32_t a = (i * 7) % 256, c = a * 3 / 4;
      source[i] = a << 24 | c << 16 | c << 8 | c;
    }
  }
  static void blend_row(std::uint32_t* d, const std::uint32_t* s, int n) {
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255),
                  half = _mm_set1_epi16(128);
    auto over = [&](__m128i sp, __m128i dp) {
      // d' = s + d * (255 - alpha) / 255, per 16-bit channel, rounded as x/255 = (x+128)*257>>16.
      __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sp, 0xff), 0xff);
      alpha = _mm_sub_epi16(full, alpha);
      __m128i t = _mm_add_epi16(_mm_mullo_epi16(dp, alpha), half);
      t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
      return _mm_add_epi16(sp, t);
    };
    for (; x + 4 <= n; x += 4) {
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
      const __m128i lo = over(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
      const __m128i hi = over(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < n; ++x) {
      const std::uint32_t sp = s[x], dp = d[x], inv = 255 - (sp >> 24);
      std::uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t t = ((dp >> shift) & 0xff) * inv + 128;
        out |= (((sp >> shift) & 0xff) + ((t + (t >> 8)) >> 8)) << shift;
      }
      d[x] = out;
    }
  }
  void draw(const std::vector<Rect>& boxes) {
    for (const Rect& b : boxes) {
      const int x0 = std::max(0, static_cast<int>(b.x)), y0 = std::max(0, static_cast<int>(b.y));
      const int x1 = std::min(w, static_cast<int>(b.right())),
                y1 = std::min(h, static_cast<int>(b.bottom()));
      for (int y = y0; y < y1; ++y)
        blend_row(&target[static_cast<std::size_t>(y) * w + x0],
                  &source[static_cast<std::size_t>(y) * w + x0], x1 - x0);
    }
  }
};

// One whole redraw of the home screen at 1920 x 1080 on the software path, caches warm, beside
// the plain-blend figure of the same draw list in the same run (plain_blend_ms, and the ratio).
// Argument 0: a first start, the privacy panel open over the landscape; 1: a returning family.
void BM_PlayHomeWholeRedraw1080(benchmark::State& state) {
  if (!have_assets(state)) return;
  Play play(1920, 1080, app::scene::Home, state.range(0) != 0);
  play.play(4);
  const std::vector<DrawItem> items = build_draw_list(play.engine);
  std::vector<Rect> boxes;
  for (const DrawItem& item : items)
    if (item.color.a > 0) boxes.push_back(play.renderer->bounds(item));
  PlainBlend plain(1920, 1080);
  double renderer_s = 0, plain_s = 0;
  long rounds = 0;
  for (auto _ : state) {
    // Interleaved, so that both meet the same machine.
    const double t0 = cpu_seconds();
    play.renderer->draw(items);
    SDL_RenderFlush(play.sdl);
    const double t1 = cpu_seconds();
    state.PauseTiming();
    plain.draw(boxes);
    plain_s += cpu_seconds() - t1;
    state.ResumeTiming();
    renderer_s += t1 - t0;
    ++rounds;
  }
  benchmark::DoNotOptimize(plain.target.data());
  state.SetLabel(state.range(0) ? "returning family" : "first start");
  state.counters["items"] = static_cast<double>(items.size());
  state.counters["plain_blend_ms"] = 1000 * plain_s / static_cast<double>(std::max(1L, rounds));
  state.counters["times_plain_blend"] = renderer_s / std::max(plain_s, 1e-9);
  state.counters["peak_rss_MB"] = bench::peak_rss_mb();
}
BENCHMARK(BM_PlayHomeWholeRedraw1080)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The worst frame of a change of scene on the software path, the fish swimming over it: from the
// home screen into a scene and back, twice (the first visit, then a second round trip, when what
// each scene drew is known); wall time and the frame loop's CPU time. Frames above 33 ms (two
// refreshes) are what a child sees as a stall. Arguments: the scene, the screen size.
void BM_Transition(benchmark::State& state) {
  if (!have_assets(state)) return;
  const int scene = static_cast<int>(state.range(0));
  const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
  Play::Worst first, into, back;
  auto worse = [](Play::Worst& a, Play::Worst b) {
    a.wall = std::max(a.wall, b.wall), a.cpu = std::max(a.cpu, b.cpu);
  };
  for (auto _ : state) {
    state.PauseTiming();
    auto play = std::make_unique<Play>(w, h, app::scene::Home);
    // What the menus before these scenes would have chosen: addition, as a puzzle; the counting
    // test.
    PreferenceStore& prefs = play->engine.prefs();
    prefs.set_int(app::key::Addition_bool, 1);
    prefs.set_int(app::key::Puzzle_bool, 1);
    prefs.set_int(app::key::Count_pBool, 1);
    play->play(4);
    state.ResumeTiming();
    worse(first, play->transition(scene));
    play->play(2);
    worse(back, play->transition(app::scene::Home));
    play->play(2);
    worse(into, play->transition(scene));
    play->play(2);
    worse(back, play->transition(app::scene::Home));
    state.PauseTiming();
    state.SetLabel(play->engine.scenes().name(scene));
    play.reset();
    state.ResumeTiming();
  }
  state.counters["first_into_ms"] = 1000 * first.wall;
  state.counters["first_into_cpu_ms"] = 1000 * first.cpu;
  state.counters["into_ms"] = 1000 * into.wall;
  state.counters["into_cpu_ms"] = 1000 * into.cpu;
  state.counters["back_ms"] = 1000 * back.wall;
  state.counters["back_cpu_ms"] = 1000 * back.cpu;
  state.counters["peak_rss_MB"] = bench::peak_rss_mb();
}
void transition_args(benchmark::internal::Benchmark* b) {
  for (const auto& [w, h] : {std::pair{1600, 900}, std::pair{1920, 1080}})
    for (const int scene : {app::scene::Counting, app::scene::Compare, app::scene::Arrangement,
                            app::scene::AddSubMenu, app::scene::PuzzleQuiz, app::scene::Fun,
                            app::scene::PracticeMenu, app::scene::PracticeTest})
      b->Args({scene, w, h});
}
BENCHMARK(BM_Transition)
    ->Apply(transition_args)
    ->ArgNames({"scene", "w", "h"})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// Resident memory at home on the software path at 1600 x 900: on start, after a tour of every
// activity and 30 round trips to counting (each scene played a few seconds), and the peak.
// Argument: 1 releases each scene's decoded sounds as the window does, 0 keeps every sound once
// decoded (as the game once did); sounds_MB is what the mixer holds at the end.
void BM_MemoryTour(benchmark::State& state) {
  if (!have_assets(state)) return;
  for (auto _ : state) {
    // From the start of a run, as the window meets it: the intro, then the fish to home, which
    // comes 9.5 s in and glides for 4 s.
    auto play = std::make_unique<Play>(1600, 900, app::scene::Intro);
    if (!play->with_sound(state.range(0) != 0)) {
      state.SkipWithError("no audio device, even the dummy one");
      return;
    }
    play->play(15);
    play->settle();
    state.counters["home_start_MB"] = rss_mb();
    const int tour[] = {app::scene::Counting,     app::scene::Compare,     app::scene::Arrangement,
                        app::scene::AddSubMenu,   app::scene::PuzzleQuiz,  app::scene::Fun,
                        app::scene::PracticeMenu, app::scene::PracticeTest};
    for (const int scene : tour) {
      play->transition(scene, false);
      play->play(3);
      play->transition(app::scene::Home, false);
      play->play(1);
    }
    play->settle();
    state.counters["home_after_tour_MB"] = rss_mb();
    for (int i = 0; i < 30; ++i) {
      play->transition(app::scene::Counting, false);
      play->play(2);
      play->transition(app::scene::Home, false);
      play->play(1);
    }
    play->play(2);
    play->settle();
    state.counters["home_after_trips_MB"] = rss_mb();
    // Of which the renderer's pictures and texts.
    const sdl::Renderer::Held held = play->renderer->held();
    state.counters["pixels_MB"] =
        static_cast<double>(held.sources + held.copies + held.texts + held.turned) / (1 << 20);
    state.counters["sounds_MB"] = static_cast<double>(play->audio->sound_bytes()) / (1 << 20);
  }
  state.SetLabel(state.range(0) ? "sounds released" : "sounds kept");
  state.counters["peak_rss_MB"] = bench::peak_rss_mb();
}
BENCHMARK(BM_MemoryTour)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

// The headless runner on a played counting script: each question gets the three pieces dragged to
// the box in turn (the wrong ones go home, the right one wins), then the win panel runs its
// course. Argument: virtual seconds. Peak memory after the longer run shows whether it stays flat.
void BM_HeadlessCountingScript(benchmark::State& state) {
  if (!have_assets(state)) return;
  constexpr double kCycle = 1.5 + 1.5 + 14 + 3 * 9 / 60.0;  // waits and drags of one question
  const long cycles = static_cast<long>(static_cast<double>(state.range(0)) / kCycle);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("numbloom_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream script(dir / "counting.nbs");
    script << "wait 3\n";
    for (long i = 0; i < cycles; ++i)
      script << "drag McqParent/0 to ans_obj\nwait 1.5\ndrag McqParent/1 to ans_obj\nwait 1.5\n"
                "drag McqParent/2 to ans_obj\nwait 14\n";
  }
  app::LaunchOptions options;
  options.headless = true;
  options.scene = "Counting";
  options.script = (dir / "counting.nbs").string();
  options.trace = "/dev/null";
  options.prefs_file = (dir / "prefs.json").string();
  options.assets_dir = bench::assets_dir();
  double virtual_seconds = 0;
  for (auto _ : state) {
    std::ostringstream out, errors;
    if (app::launch(options, out, errors) != 0) {
      state.SkipWithError(("the script failed: " + errors.str()).c_str());
      break;
    }
    virtual_seconds += 3 + static_cast<double>(cycles) * kCycle;
  }
  std::filesystem::remove_all(dir);
  state.counters["virtual_s_per_s"] =
      benchmark::Counter(virtual_seconds, benchmark::Counter::kIsRate);
  state.counters["peak_rss_MB"] = bench::peak_rss_mb();
}
BENCHMARK(BM_HeadlessCountingScript)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace nb
