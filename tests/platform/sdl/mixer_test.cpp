#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime.h"
#include "platform/sdl/mixer.h"
#include "tests/platform/sdl/sdl_test_util.h"

namespace nb::sdl {
namespace {

// A quiet tone as a WAV file; the mixer recognises it by its contents whatever the name says.
void write_tone(const std::string& path, double seconds) {
  const std::uint32_t rate = 22050, samples = static_cast<std::uint32_t>(rate * seconds);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i)
    u16(static_cast<std::uint16_t>((i / 50) % 2 ? 800 : -800));
}

// The state SDL reports for the one device this process has open.
SDL_AudioStatus device_status() {
  for (SDL_AudioDeviceID id = 2; id < 64; ++id)
    if (SDL_AudioStatus s = SDL_GetAudioDeviceStatus(id); s != SDL_AUDIO_STOPPED) return s;
  return SDL_AUDIO_STOPPED;
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A device that plays to nowhere, so this runs on machines without sound.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const char* name : {"a", "b", "c"})
      write_tone((assets.path() / "audio" / name).string() + ".ogg", 2);
    write_tone((assets.path() / "audio" / "tune.ogg").string(), 3);
    std::string error;
    if (!mixer.open(error)) GTEST_SKIP() << "no audio device even with the dummy driver: " << error;
  }
  static Clip clip(const char* asset) { return Clip{asset, asset, 2}; }
  static int sound_volume_max() {
    int v = 0;
    for (int ch = 0; ch < MixerAudio::kSoundChannels; ++ch) v = std::max(v, Mix_Volume(ch, -1));
    return v;
  }
  // The frame loop's settling, a millisecond apart, until `done` (at most a few seconds).
  void settle_until(const std::function<bool()>& done, double now = 0, bool idle = true) {
    for (int i = 0; i < 5000 && !done(); ++i) {
      SDL_Delay(1);
      mixer.settle(now, idle);
    }
  }
  // The silence that closes the device, from `now` on, until it has closed.
  void sleep_device(double now) {
    mixer.settle(now, true);
    mixer.settle(now + MixerAudio::kSleepAfterSeconds + 1, true);
    ASSERT_TRUE(mixer.asleep());
    settle_until([this] { return !mixer.changing(); }, now + 3);
    ASSERT_EQ(device_status(), SDL_AUDIO_STOPPED);
  }

  test::TempAssets assets;
  std::vector<std::string> logs;
  MixerAudio mixer{assets.dir(), [this](std::string_view l) { logs.emplace_back(l); }};
};

TEST_F(MixerTest, SoundsOverlapAndMusicLoopsOnItsOwnChannel) {
  mixer.play(1, clip("a"), false);
  mixer.play(1, clip("b"), false);
  mixer.play(1, clip("a"), false);
  mixer.play(0, clip("tune"), true);
  EXPECT_EQ(Mix_Playing(-1), 3);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  mixer.stop(1);
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  mixer.play(1, clip("c"), false);
  mixer.stop(0);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  EXPECT_EQ(Mix_Playing(-1), 1);
  // More one-shots than channels: the oldest give way, nothing is refused.
  for (int i = 0; i < MixerAudio::kSoundChannels + 5; ++i)
    mixer.play(1, clip(i % 2 ? "a" : "b"), false);
  EXPECT_EQ(Mix_Playing(-1), MixerAudio::kSoundChannels);
  EXPECT_TRUE(logs.empty());
}

TEST_F(MixerTest, TheDeviceSleepsWhileNothingSoundsAndWakesForTheNextClip) {
  mixer.settle(0, false);
  EXPECT_TRUE(mixer.paused());
  EXPECT_EQ(device_status(), SDL_AUDIO_PAUSED);
  // A clip wakes it at once, and it stays awake while anything sounds.
  mixer.play(1, clip("a"), false);
  EXPECT_FALSE(mixer.paused());
  EXPECT_EQ(device_status(), SDL_AUDIO_PLAYING);
  mixer.settle(0, false);
  EXPECT_EQ(device_status(), SDL_AUDIO_PLAYING);
  mixer.stop(1);
  mixer.play(0, clip("tune"), true);
  mixer.settle(0, false);
  EXPECT_EQ(device_status(), SDL_AUDIO_PLAYING);
  mixer.stop(0);
  mixer.settle(0, false);
  EXPECT_EQ(device_status(), SDL_AUDIO_PAUSED);
  // A muted clip still runs its course (the runtime times it), so it wakes the device too.
  mixer.set_muted(1, true);
  mixer.play(1, clip("b"), false);
  EXPECT_EQ(device_status(), SDL_AUDIO_PLAYING);
}

TEST_F(MixerTest, ALongSilenceOnAStillScreenClosesTheDeviceAndTheNextClipOpensIt) {
  mixer.play(0, clip("tune"), true);
  // Muted music is paused, so nothing at all is mixed.
  mixer.set_muted(0, true);
  EXPECT_EQ(Mix_PausedMusic(), 1);
  mixer.settle(10, true);
  EXPECT_TRUE(mixer.paused());
  // Not before the silence has lasted, and not while the frame loop has work to show.
  mixer.settle(11.9, true);
  EXPECT_FALSE(mixer.asleep());
  mixer.settle(13, false);
  EXPECT_FALSE(mixer.asleep());
  mixer.settle(13, true);
  EXPECT_TRUE(mixer.asleep());
  EXPECT_EQ(device_status(), SDL_AUDIO_STOPPED);
  // The next clip opens it again and plays, the muted track underneath, paused.
  mixer.play(1, clip("a"), false);
  EXPECT_FALSE(mixer.asleep());
  EXPECT_EQ(device_status(), SDL_AUDIO_PLAYING);
  EXPECT_EQ(Mix_Playing(-1), 1);
  EXPECT_EQ(Mix_PausedMusic(), 1);
  mixer.set_muted(0, false);
  EXPECT_EQ(Mix_PausedMusic(), 0);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  // Asleep again, unmuting alone brings the music back.
  mixer.stop(1);
  mixer.set_muted(0, true);
  mixer.settle(20, true);
  mixer.settle(23, true);
  ASSERT_TRUE(mixer.asleep());
  mixer.set_muted(0, false);
  EXPECT_FALSE(mixer.asleep());
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_PausedMusic(), 0);
  EXPECT_TRUE(logs.empty());
}

TEST_F(MixerTest, AScenesSoundsGoWithItUnlessTheNextPlaysThemAndComeBackAhead) {
  mixer.set_scenes(1, -1);
  mixer.play(1, clip("a"), false);
  mixer.play(1, clip("b"), false);
  mixer.stop(1);
  EXPECT_EQ(mixer.sounds_held(), 2u);
  // Scene 2 plays b too: a goes, b stays.
  mixer.set_scenes(2, -1);
  mixer.play(1, clip("b"), false);
  mixer.stop(1);
  mixer.settle(0, false);
  EXPECT_EQ(mixer.sounds_held(), 1u);
  // What still sounds at a change waits until it has ended.
  mixer.play(1, clip("c"), false);
  mixer.set_scenes(3, -1);
  mixer.settle(0, false);
  EXPECT_EQ(mixer.sounds_held(), 1u);
  EXPECT_EQ(Mix_Playing(-1), 1);
  mixer.stop(1);
  mixer.settle(0, false);
  EXPECT_EQ(mixer.sounds_held(), 0u);
  EXPECT_EQ(mixer.sound_bytes(), 0u);
  // Scene 1 on its way: its sounds are decoded off the frame loop, ready when it shows.
  mixer.set_scenes(3, 1);
  for (int i = 0; i < 5000 && mixer.sounds_held() < 2; ++i) {
    SDL_Delay(1);
    mixer.settle(0, false);
  }
  EXPECT_EQ(mixer.sounds_held(), 2u);
  mixer.set_scenes(1, -1);
  mixer.settle(0, false);
  EXPECT_EQ(mixer.sounds_held(), 2u);
  // A sound released earlier plays again when asked, with nothing reported missing.
  mixer.play(1, clip("c"), false);
  EXPECT_EQ(Mix_Playing(-1), 1);
  EXPECT_TRUE(logs.empty());
}

TEST_F(MixerTest, MutingSilencesWithoutStopping) {
  mixer.play(0, clip("tune"), true);
  mixer.play(1, clip("a"), false);
  mixer.set_muted(0, true);
  mixer.set_muted(1, true);
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  EXPECT_EQ(sound_volume_max(), 0);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_Playing(-1), 1);
  // A new track while muted stays silent; unmuting brings both back.
  mixer.play(0, clip("tune"), true);
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  mixer.set_muted(0, false);
  mixer.set_muted(1, false);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
  EXPECT_EQ(sound_volume_max(), MIX_MAX_VOLUME);
}

TEST_F(MixerTest, DuckingLowersTheMusicAndEffectsButNeverAVoiceOrAMutedChannel) {
  Clip line = clip("a");
  line.voice = true;
  mixer.play(0, clip("tune"), true);
  mixer.play(1, line, false);
  mixer.play(1, clip("b"), false);
  // The volumes of the playing channels, in channel order.
  auto volumes = [] {
    std::vector<int> v;
    for (int ch = 0; ch < MixerAudio::kSoundChannels; ++ch)
      if (Mix_Playing(ch)) v.push_back(Mix_Volume(ch, -1));
    return v;
  };
  mixer.set_duck_gain(0.398f);
  EXPECT_EQ(Mix_VolumeMusic(-1), 51);
  EXPECT_EQ(volumes(), (std::vector<int>{MIX_MAX_VOLUME, 51}));
  // An effect that starts while ducked starts low; muting and unmuting keep the ducking.
  mixer.play(1, clip("c"), false);
  EXPECT_EQ(volumes(), (std::vector<int>{MIX_MAX_VOLUME, 51, 51}));
  mixer.set_muted(0, true);
  mixer.set_muted(1, true);
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  EXPECT_EQ(sound_volume_max(), 0);
  mixer.set_muted(0, false);
  mixer.set_muted(1, false);
  EXPECT_EQ(Mix_VolumeMusic(-1), 51);
  mixer.set_duck_gain(1);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
  EXPECT_EQ(volumes(), (std::vector<int>(3, MIX_MAX_VOLUME)));
}

TEST_F(MixerTest, MissingSoundsAreReportedOnceEach) {
  for (int i = 0; i < 3; ++i) {
    mixer.play(1, clip("nope"), false);
    mixer.play(0, clip("gone"), true);
  }
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_NE(logs[0].find("\"nope\""), std::string::npos) << logs[0];
  EXPECT_NE(logs[1].find("\"gone\""), std::string::npos) << logs[1];
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}

// In the window a sound not decoded yet does not stall the frame that asks for it: the loader's
// thread decodes it and wakes the frame loop, whose next settle starts the clip.
TEST_F(MixerTest, OffTheLoopAClipStartsOnceItsSoundIsDecoded) {
  std::atomic<int> wakes{0};
  mixer.decode_off_loop([&wakes] { ++wakes; });
  Clip line = clip("a");
  line.voice = true;
  mixer.set_duck_gain(0.398f);
  mixer.play(1, line, false);
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_EQ(mixer.waiting(), 1u);
  settle_until([this] { return mixer.waiting() == 0; });
  ASSERT_EQ(Mix_Playing(-1), 1);
  EXPECT_GE(wakes.load(), 1);
  EXPECT_EQ(device_status(), SDL_AUDIO_PLAYING);
  EXPECT_EQ(sound_volume_max(), MIX_MAX_VOLUME);  // a voice, at full volume though ducked
  // Decoded now, it plays at once.
  mixer.play(1, clip("a"), false);
  EXPECT_EQ(Mix_Playing(-1), 2);
  EXPECT_EQ(mixer.waiting(), 0u);
  // Stopped before its sound is ready, a clip never starts.
  mixer.stop(1);
  mixer.play(1, clip("b"), false);
  mixer.stop(1);
  settle_until([this] { return mixer.sounds_held() == 2; });
  EXPECT_EQ(mixer.sounds_held(), 2u);
  mixer.settle(0, true);
  EXPECT_EQ(Mix_Playing(-1), 0);
  // A missing sound is reported once, and nothing plays.
  mixer.play(1, clip("nope"), false);
  mixer.play(1, clip("nope"), false);
  settle_until([this] { return mixer.waiting() == 0; });
  EXPECT_EQ(Mix_Playing(-1), 0);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("\"nope\""), std::string::npos) << logs[0];
}

// The volumes of the playing channels, in channel order.
std::vector<int> playing_volumes() {
  std::vector<int> v;
  for (int ch = 0; ch < MixerAudio::kSoundChannels; ++ch)
    if (Mix_Playing(ch)) v.push_back(Mix_Volume(ch, -1));
  return v;
}

// Holds the device's opening until released. It gives up after a few seconds, so that a frame
// loop that waited for it fails the test instead of hanging it.
struct HeldOpener {
  std::mutex mutex;
  std::condition_variable cv;
  bool released = false;
  bool gave_up = false;
  std::thread::id thread;

  bool entered() {
    std::lock_guard lock(mutex);
    return thread != std::thread::id{};
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      released = true;
    }
    cv.notify_all();
  }
  static MixerAudio::Opener on(const std::shared_ptr<HeldOpener>& held) {
    return [held](std::string& error) {
      {
        std::unique_lock lock(held->mutex);
        held->thread = std::this_thread::get_id();
        held->gave_up =
            !held->cv.wait_for(lock, std::chrono::seconds(3), [&] { return held->released; });
      }
      return MixerAudio::open_device(error);
    };
  }
};

TEST_F(MixerTest, OffTheLoopTheDeviceOpensWithoutHoldingTheFrameLoop) {
  std::atomic<int> wakes{0};
  mixer.decode_off_loop([&wakes] { ++wakes; });
  // The game's own track: a real stream, which knows where it is.
  std::filesystem::copy_file(NUMBLOOM_ASSETS "/audio/music.ogg",
                             assets.path() / "audio" / "song.ogg");
  mixer.play(0, clip("song"), true);
  mixer.play(1, clip("b"), false);
  settle_until([this] { return mixer.waiting() == 0; });
  ASSERT_EQ(Mix_Playing(-1), 1);
  mixer.stop(1);
  SDL_Delay(300);
  mixer.set_muted(0, true);
  const double at_sleep = Mix_GetMusicPosition(nullptr);
  ASSERT_GT(at_sleep, 0.1);
  mixer.settle(10, true);
  mixer.settle(13, true);
  ASSERT_TRUE(mixer.asleep());

  // Asked for while the device closes, the opening follows the closing on the loader's thread.
  auto held = std::make_shared<HeldOpener>();
  mixer.set_opener(HeldOpener::on(held));
  Clip line = clip("a");
  line.voice = true;
  mixer.play(1, line, false);
  EXPECT_TRUE(mixer.opening());
  // Meanwhile the frame loop goes on: every call returns, and the clips wait.
  mixer.set_duck_gain(0.398f);
  mixer.play(1, clip("b"), false);
  mixer.set_muted(0, false);
  mixer.set_scenes(1, 2);
  settle_until([&held] { return held->entered(); }, 20);
  ASSERT_TRUE(held->entered());
  for (int i = 0; i < 20; ++i) mixer.settle(20 + i, true);
  EXPECT_TRUE(mixer.opening());
  EXPECT_EQ(mixer.waiting(), 2u);
  EXPECT_EQ(device_status(), SDL_AUDIO_STOPPED);

  const int wakes_before = wakes.load();
  held->release();
  settle_until([this] { return !mixer.opening() && mixer.waiting() == 0; }, 40);
  EXPECT_FALSE(held->gave_up) << "the frame loop waited for the device to open";
  EXPECT_NE(held->thread, std::this_thread::get_id());
  EXPECT_GT(wakes.load(), wakes_before);
  EXPECT_EQ(device_status(), SDL_AUDIO_PLAYING);
  // Both clips play once it is open, the voice still on top of the ducked effect, and the music
  // goes on from where it was.
  std::vector<int> volumes = playing_volumes();
  std::sort(volumes.begin(), volumes.end());
  EXPECT_EQ(volumes, (std::vector<int>{51, MIX_MAX_VOLUME}));
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_PausedMusic(), 0);
  EXPECT_EQ(Mix_VolumeMusic(-1), 51);
  EXPECT_GE(Mix_GetMusicPosition(nullptr), at_sleep - 0.05);
  EXPECT_TRUE(logs.empty());
}

TEST_F(MixerTest, AClipOrASceneOnItsWayOpensTheDeviceAheadOfItsSound) {
  mixer.decode_off_loop([] {});
  mixer.set_scenes(1, -1);
  mixer.play(1, clip("a"), false);
  settle_until([this] { return mixer.waiting() == 0; });
  mixer.stop(1);
  mixer.set_scenes(2, -1);
  mixer.settle(0, true);
  ASSERT_EQ(mixer.sounds_held(), 0u);
  sleep_device(0);

  // A touch: the device opens, and a clip asked for once it is open sounds at once.
  mixer.expect_sound();
  EXPECT_TRUE(mixer.opening());
  settle_until([this] { return !mixer.opening(); }, 10, false);
  EXPECT_FALSE(mixer.asleep());
  EXPECT_EQ(device_status(), SDL_AUDIO_PAUSED);  // nothing sounds yet
  mixer.play(1, clip("b"), false);
  mixer.play(1, clip("b"), false);
  settle_until([this] { return mixer.waiting() == 0; }, 10, false);
  mixer.play(1, clip("b"), false);
  EXPECT_EQ(mixer.waiting(), 0u);
  EXPECT_EQ(Mix_Playing(-1), 3);
  mixer.stop(1);

  // Scene 1 on its way while the device sleeps: it opens, and scene 1's sound is decoded after.
  sleep_device(20);
  mixer.set_scenes(2, 1);
  EXPECT_TRUE(mixer.opening());
  settle_until([this] { return mixer.sounds_held() == 2; }, 30, false);
  EXPECT_EQ(mixer.sounds_held(), 2u);
  EXPECT_FALSE(mixer.asleep());
  EXPECT_TRUE(logs.empty());
}

TEST_F(MixerTest, ADeviceThatFailsToOpenLeavesTheGameSilentWithOneMessage) {
  mixer.decode_off_loop([] {});
  mixer.play(0, clip("tune"), true);
  mixer.set_muted(0, true);
  sleep_device(0);
  // A real refusal: no device has 99 channels.
  mixer.set_opener([](std::string& error) {
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 99, 1024) == 0) return true;
    error = Mix_GetError();
    return false;
  });
  for (int round = 0; round < 3; ++round) {
    mixer.play(1, clip("a"), false);
    mixer.set_muted(0, false);
    mixer.set_muted(0, true);
    settle_until([this] { return !mixer.opening(); }, 10 + round);
    EXPECT_TRUE(mixer.asleep());
    EXPECT_EQ(mixer.waiting(), 0u);
    EXPECT_EQ(device_status(), SDL_AUDIO_STOPPED);
  }
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].rfind("The audio device did not open again: ", 0), 0u) << logs[0];
  EXPECT_EQ(logs[0].find('\n'), std::string::npos);
  // The device back, the next clip opens it and plays; nothing was reported missing.
  mixer.set_opener(MixerAudio::open_device);
  mixer.play(1, clip("a"), false);
  mixer.set_muted(0, false);
  settle_until([this] { return !mixer.opening() && mixer.waiting() == 0; }, 20);
  EXPECT_EQ(Mix_Playing(-1), 1);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(logs.size(), 1u);
}

TEST_F(MixerTest, TheEngineChannelsDriveTheMixer) {
  Engine engine;
  engine.audio().library().add("a", 2);
  engine.audio().library().add("tune", 3);
  engine.set_audio_backend(&mixer);
  engine.audio().music().play(engine.audio().library().clip("tune", "music"));
  engine.audio().sound().play(engine.audio().library().clip("a", "hello"));
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_Playing(-1), 1);
  engine.audio().sound().set_muted(true);
  EXPECT_EQ(sound_volume_max(), 0);
  engine.audio().sound().stop();
  EXPECT_EQ(Mix_Playing(-1), 0);
  engine.set_audio_backend(nullptr);
}

}  // namespace
}  // namespace nb::sdl
