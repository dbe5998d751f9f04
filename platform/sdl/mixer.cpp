#include "platform/sdl/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace nb::sdl {

MixerAudio::MixerAudio(std::string assets_dir, std::function<void(std::string_view)> log)
    : m_assets(std::move(assets_dir)), m_log(std::move(log)) {}

MixerAudio::~MixerAudio() {
  if (m_open) {
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [asset, m] : m_music)
      if (m) Mix_FreeMusic(m);
    for (auto& [asset, c] : m_chunks)
      if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
  }
  if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::open(std::string& error) {
  if (m_open) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  m_subsystem = true;
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_subsystem = false;
    return false;
  }
  m_open = true;
  // SDL_mixer does not say which device it opened; it is the one of this process that plays.
  for (SDL_AudioDeviceID id = 2; id < 64 && !m_device; ++id)
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) m_device = id;
  Mix_AllocateChannels(kSoundChannels);
  Mix_GroupChannels(0, kSoundChannels - 1, kSoundGroup);
  return true;
}

std::string MixerAudio::path_of(const std::string& asset) const {
  return m_assets + "/audio/" + asset + ".ogg";
}

void MixerAudio::report_missing(const std::string& asset, const char* why) {
  if (m_log) m_log("Missing sound \"" + asset + "\" (" + path_of(asset) + "), silent: " + why);
}

Mix_Chunk* MixerAudio::chunk(const std::string& asset) {
  if (auto it = m_chunks.find(asset); it != m_chunks.end()) return it->second;
  Mix_Chunk* c = Mix_LoadWAV(path_of(asset).c_str());
  if (!c) report_missing(asset, Mix_GetError());
  return m_chunks[asset] = c;
}

Mix_Music* MixerAudio::music(const std::string& asset) {
  if (auto it = m_music.find(asset); it != m_music.end()) return it->second;
  // Told apart by content, not by name, like the one-shots.
  SDL_RWops* file = SDL_RWFromFile(path_of(asset).c_str(), "rb");
  Mix_Music* m = file ? Mix_LoadMUS_RW(file, 1) : nullptr;
  if (!m) report_missing(asset, Mix_GetError());
  return m_music[asset] = m;
}

void MixerAudio::settle() {
  if (!m_open || !m_device || m_paused || Mix_Playing(-1) > 0 || Mix_PlayingMusic()) return;
  SDL_PauseAudioDevice(m_device, 1);
  m_paused = true;
}

void MixerAudio::wake() {
  if (!m_paused) return;
  SDL_PauseAudioDevice(m_device, 0);
  m_paused = false;
}

void MixerAudio::play(int channel, const Clip& clip, bool loop) {
  if (!m_open || !clip.valid()) return;
  if (channel == 0) {
    Mix_Music* m = music(clip.asset);
    if (!m) return;
    wake();
    Mix_VolumeMusic(music_volume());
    Mix_PlayMusic(m, loop ? -1 : 1);
    return;
  }
  Mix_Chunk* c = chunk(clip.asset);
  if (!c) return;
  int ch = Mix_GroupAvailable(kSoundGroup);
  // All busy: the oldest clip gives way, as a new voice line matters more than the tail of one.
  if (ch < 0) ch = Mix_GroupOldest(kSoundGroup);
  if (ch < 0) return;
  wake();
  m_voice[static_cast<std::size_t>(ch)] = clip.voice;
  Mix_Volume(ch, sound_volume(ch));
  Mix_PlayChannel(ch, c, loop ? -1 : 0);
}

void MixerAudio::stop(int channel) {
  if (!m_open) return;
  if (channel == 0)
    Mix_HaltMusic();
  else
    Mix_HaltGroup(kSoundGroup);
}

void MixerAudio::set_muted(int channel, bool muted) {
  if (channel == 0) {
    m_music_muted = muted;
    if (m_open) Mix_VolumeMusic(music_volume());
    return;
  }
  m_sound_muted = muted;
  apply_sound_volumes();
}

void MixerAudio::set_duck_gain(float gain) {
  m_duck_gain = std::clamp(gain, 0.f, 1.f);
  if (!m_open) return;
  Mix_VolumeMusic(music_volume());
  apply_sound_volumes();
}

int MixerAudio::sound_volume(int ch) const {
  if (m_sound_muted) return 0;
  if (m_voice[static_cast<std::size_t>(ch)]) return MIX_MAX_VOLUME;
  return static_cast<int>(std::lround(MIX_MAX_VOLUME * m_duck_gain));
}

int MixerAudio::music_volume() const {
  return m_music_muted ? 0 : static_cast<int>(std::lround(MIX_MAX_VOLUME * m_duck_gain));
}

void MixerAudio::apply_sound_volumes() {
  if (m_open)
    for (int ch = 0; ch < kSoundChannels; ++ch) Mix_Volume(ch, sound_volume(ch));
}

}  // namespace nb::sdl
