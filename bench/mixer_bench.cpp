// How long waking the sound device holds the frame loop: a clip asked for after the device has
// slept, with the device opened on the frame loop (argument 0, as the game once did) or on the
// loader's thread (1). Reported in ms, per wake: the play() call that wakes it, the longest
// settle() call until the clip sounds, the close that put it to sleep, and when the clip sounds;
// and the first open, at start, which is on the frame loop either way.
// The driver is SDL's choice unless SDL_AUDIODRIVER says (dummy when unset):
//
//   build/default/bench/numbloom_bench --benchmark_filter=MixerWake
//   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/nb.raw build/default/bench/numbloom_bench ...
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/bench_util.h"
#include "platform/audio.h"
#include "platform/sdl/mixer.h"

namespace nb {
namespace {

double now_ms() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void BM_MixerWake(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const bool off_loop = state.range(0) != 0;
  sdl::MixerAudio mixer(bench::assets_dir(), nullptr);
  std::string error;
  const double opening = now_ms();
  const bool opened = mixer.open(error);
  state.counters["first_open_ms"] = now_ms() - opening;
  if (!opened) {
    state.SkipWithError(("no audio device: " + error).c_str());
    return;
  }
  if (off_loop) mixer.decode_off_loop([] {});
  const Clip clip{"bench", "ac_clip", 1};
  double clock = 0;  // the front end's seconds, as settle() sees them
  // Settles as the frame loop would, a millisecond apart, until `done`; the longest call, in ms.
  auto settle_until = [&](auto done) {
    double longest = 0;
    for (int i = 0; i < 5000 && !done(); ++i) {
      SDL_Delay(1);
      const double t = now_ms();
      mixer.settle(clock, true);
      longest = std::max(longest, now_ms() - t);
    }
    return longest;
  };
  // Decoded once, so that only the device's wake is measured.
  mixer.play(1, clip, false);
  settle_until([&] { return mixer.waiting() == 0; });
  if (Mix_Playing(-1) == 0) {
    state.SkipWithError("the clip did not play (are the assets built?)");
    return;
  }
  double play_ms = 0, play_max = 0, settle_max = 0, close_ms = 0, sound_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mixer.stop(1);
    mixer.settle(clock, true);
    clock += sdl::MixerAudio::kSleepAfterSeconds + 1;
    const double closing = now_ms();
    mixer.settle(clock, true);
    close_ms += now_ms() - closing;
    // Closed, its thread gone, before the next wake.
    settle_until([&] { return !mixer.changing(); });
    state.ResumeTiming();
    const double asked = now_ms();
    mixer.play(1, clip, false);
    const double held = now_ms() - asked;
    state.PauseTiming();
    play_ms += held;
    play_max = std::max(play_max, held);
    // The mixer is the loader's while it opens: asked only once it is done.
    settle_max = std::max(settle_max,
                          settle_until([&] { return !mixer.changing() && Mix_Playing(-1) > 0; }));
    sound_ms += now_ms() - asked;
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["play_ms"] = play_ms / n;
  state.counters["play_max_ms"] = play_max;
  state.counters["settle_max_ms"] = settle_max;
  state.counters["close_ms"] = close_ms / n;
  state.counters["sounds_after_ms"] = sound_ms / n;
  const char* driver = SDL_GetCurrentAudioDriver();
  state.SetLabel(std::string(off_loop ? "off the loop, " : "on the loop, ") +
                 (driver ? driver : "?"));
}
BENCHMARK(BM_MixerWake)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nb
