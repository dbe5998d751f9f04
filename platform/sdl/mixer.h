// Sound through SDL_mixer: the music channel is one looping track, the sound channel a group of
// mixer channels so that one-shots overlap. Timing stays with the runtime's channels, in virtual
// time; this only makes the noise.
#pragma once

#include <SDL_mixer.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio.h"

namespace nb::sdl {

class MixerAudio : public AudioBackend {
 public:
  static constexpr int kSoundChannels = 16;
  static constexpr int kSoundGroup = 1;
  // Silence this long on a screen that waits for nothing closes the device, so that its thread
  // goes too; the next clip opens it again.
  static constexpr double kSleepAfterSeconds = 2;

  // Opens the device (false, with the reason in `error`); run on the loader's thread when
  // decoding is off the loop, so it may take as long as the sound server likes.
  using Opener = std::function<bool(std::string& error)>;

  MixerAudio(std::string assets_dir, std::function<void(std::string_view)> log);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  // Opens the audio device; false (with the reason in `error`) when there is none to open.
  bool open(std::string& error);
  bool is_open() const { return m_open; }
  // How the device is opened, at first and on each wake; open_device by default.
  void set_opener(Opener opener) { m_opener = std::move(opener); }
  // The device in the mixer's usual format.
  static bool open_device(std::string& error);

  void play(int channel, const Clip& clip, bool loop) override;
  void stop(int channel) override;
  // Muted music is paused, not mixed at no volume, and resumes where it was.
  void set_muted(int channel, bool muted) override;
  // The music and every mixer channel that plays an effect follow the gain; voices stay full.
  void set_duck_gain(float gain) override;
  // Once a frame, with the front end's clock: while nothing sounds the device is paused, so that
  // no silence is mixed; after kSleepAfterSeconds of it, when the frame loop is `idle` (about to
  // sleep, so the wait for the device's thread stalls nothing), the device is closed. The next
  // clip resumes or reopens it. Pausing after the last clip has ended cannot click.
  void settle(double now_seconds, bool idle);
  bool paused() const { return m_paused; }
  // The device is closed for the silence (or closing); its thread is gone.
  bool asleep() const { return m_state == Device::asleep || m_state == Device::closing; }
  // The device opens on the loader's thread; clips asked for meanwhile wait and then play.
  bool opening() const { return m_state == Device::opening; }
  // Opening or closing: the mixer is the loader's until it is done.
  bool changing() const { return m_state == Device::opening || m_state == Device::closing; }
  // A sound is likely soon (a touch, a drag, a scene on its way): a sleeping device starts to
  // open now, so that the clip finds it open.
  void expect_sound();

  // The scene shown and the one on its way (-1: none), once a frame. What a scene played is
  // remembered; when a scene is on its way its sounds are decoded ahead, off the frame loop, and
  // when it is shown the sounds it did not play before are released (once silent).
  void set_scenes(int shown, int coming);
  // In the window a sound not decoded yet is decoded on the loader's thread and starts once it
  // is, a frame or two later, instead of stalling the frame that asks for it (a voice line costs
  // 5 to 15 ms). `wake` is called from that thread when a sound is done, to wake a sleeping frame
  // loop. The device also opens and closes there, which on a sound server takes tens of ms; the
  // mixer is not touched from the frame loop meanwhile. Off (the default), play() decodes and
  // opens at once and the clip sounds when it returns.
  void decode_off_loop(std::function<void()> wake);
  // Clips asked for and waiting for their sound to be decoded.
  std::size_t waiting() const { return m_waiting.size(); }
  // Decoded sounds held now, and their bytes.
  std::size_t sounds_held() const;
  std::size_t sound_bytes() const;

 private:
  class Loader;

  // The volume a mixer channel plays at, and the music's.
  int sound_volume(int ch) const;
  int music_volume() const;
  void apply_sound_volumes();

  Mix_Chunk* chunk(const std::string& asset);
  Mix_Music* music(const std::string& asset);
  std::string path_of(const std::string& asset) const;
  void report_missing(const std::string& asset, const char* why);
  // Mixer set-up after the device opens, each time.
  void configure();
  void wake();
  void sleep();
  // Opens or closes the device: at once, or as a job on the loader's thread.
  void change_device(bool open);
  // The device's change is done (opened when `ok`, else failed to, with `error`).
  void changed(bool ok, const std::string& error);
  void take_device();
  Loader& loader();
  bool sounding() const;
  // Frees the decoded sounds the shown scene did not play, but none that is sounding.
  void sweep();
  void take_loaded();
  // Starts the waiting clips whose sounds are decoded (or failed: reported, dropped).
  void start_waiting();
  // Plays a decoded sound on a free mixer channel of the sound group.
  void start_clip(Mix_Chunk* c, bool voice, bool loop);
  void keep_loaded(std::vector<std::pair<std::string, Mix_Chunk*>> loaded);
  // Plays the music channel's track, from where it was, paused while muted.
  void start_track();

  std::string m_assets;
  std::function<void(std::string_view)> m_log;
  bool m_open = false;
  bool m_subsystem = false;
  bool m_sound_muted = false;
  bool m_music_muted = false;
  float m_duck_gain = 1;
  std::array<bool, kSoundChannels> m_voice{};  // what each mixer channel plays last
  std::map<std::string, Mix_Chunk*> m_chunks;  // null: known missing
  std::map<std::string, Mix_Music*> m_music;
  SDL_AudioDeviceID m_device = 0;  // the one SDL_mixer opened (0: not known)
  bool m_paused = false;
  // Closing and opening are the loader's until it reports them done.
  enum class Device { awake, closing, asleep, opening };
  Device m_state = Device::awake;
  int m_device_jobs = 0;       // handed to the loader and not yet reported
  bool m_open_failed = false;  // reported once until an open succeeds
  Opener m_opener;
  double m_silent_since = -1;  // front end seconds; -1 while something sounds
  int m_frequency = 0, m_channels = 0;
  Uint16 m_format = 0;
  // The track the music channel plays (empty: none), and where it was when the device slept.
  std::string m_track;
  bool m_track_loops = false;
  double m_track_at = 0;
  // Per scene, the sounds it played.
  std::map<int, std::set<std::string>> m_scene_sounds;
  int m_shown = -1, m_coming = -1;
  bool m_sweep = false;
  std::unique_ptr<Loader> m_loader;
  struct Waiting {
    std::string asset;
    bool voice = false;
    bool loop = false;
  };
  std::vector<Waiting> m_waiting;
  bool m_off_loop = false;
  std::function<void()> m_wake;  // handed to the loader when it starts
};

}  // namespace nb::sdl
