// Sound through SDL_mixer: the music channel is one looping track, the sound channel a group of
// mixer channels so that one-shots overlap. Timing stays with the runtime's channels, in virtual
// time; this only makes the noise.
#pragma once

#include <SDL_mixer.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/audio.h"

namespace nb::sdl {

class MixerAudio : public AudioBackend {
 public:
  static constexpr int kSoundChannels = 16;
  static constexpr int kSoundGroup = 1;

  MixerAudio(std::string assets_dir, std::function<void(std::string_view)> log);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  // Opens the audio device; false (with the reason in `error`) when there is none to open.
  bool open(std::string& error);
  bool is_open() const { return m_open; }

  void play(int channel, const Clip& clip, bool loop) override;
  void stop(int channel) override;
  void set_muted(int channel, bool muted) override;
  // The music and every mixer channel that plays an effect follow the gain; voices stay full.
  void set_duck_gain(float gain) override;
  // Once a frame: while nothing sounds the device is paused, so that no silence is mixed; the
  // next clip resumes it. Pausing after the last clip has ended cannot click.
  void settle();
  bool paused() const { return m_paused; }

 private:
  // The volume a mixer channel plays at, and the music's.
  int sound_volume(int ch) const;
  int music_volume() const;
  void apply_sound_volumes();

  Mix_Chunk* chunk(const std::string& asset);
  Mix_Music* music(const std::string& asset);
  std::string path_of(const std::string& asset) const;
  void report_missing(const std::string& asset, const char* why);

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
  void wake();
};

}  // namespace nb::sdl
