#include "platform/sdl/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace nb::sdl {

// Sounds decoded ahead of need on a thread of their own, which sleeps while there is nothing to
// do. The frame loop takes what is done; a sound it needs that is still being decoded it waits
// for, and one still in the queue it decodes itself, unless it waits for it off the loop. The
// device opens and closes here too, in turn with the decoding, which needs it open.
class MixerAudio::Loader {
 public:
  // SDL keeps an error text per thread, freed only for threads it started itself.
  explicit Loader(std::function<void()> done)
      : m_done_call(std::move(done)), m_thread([this] {
          work();
          SDL_TLSCleanup();
        }) {}
  ~Loader() {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    for (auto& [asset, c] : m_done)
      if (c) Mix_FreeChunk(c);
  }

  void add(std::string asset, std::string path) {
    {
      std::lock_guard lock(m_mutex);
      if (!m_asked.insert(asset).second) return;
      m_jobs.push_back({std::move(asset), std::move(path), {}});
    }
    m_wake.notify_one();
  }

  // Run after what is queued; its outcome is taken with changes().
  void change(Opener job) {
    {
      std::lock_guard lock(m_mutex);
      m_jobs.push_back({{}, {}, std::move(job)});
    }
    m_wake.notify_one();
  }

  // The outcomes of the device's changes done since the last call, in order.
  std::vector<std::pair<bool, std::string>> changes() {
    std::lock_guard lock(m_mutex);
    auto out = std::move(m_changes);
    m_changes.clear();
    return out;
  }

  // What is done, handed over; with `asset` waited for (or decoded here) first when it was asked.
  std::vector<std::pair<std::string, Mix_Chunk*>> take(const std::string& asset = {}) {
    std::unique_lock lock(m_mutex);
    if (!asset.empty() && m_asked.count(asset)) {
      auto queued = std::find_if(m_jobs.begin(), m_jobs.end(),
                                 [&](const Job& job) { return !job.change && job.asset == asset; });
      if (queued != m_jobs.end()) {
        const std::string path = queued->path;
        m_jobs.erase(queued);
        lock.unlock();
        Mix_Chunk* c = Mix_LoadWAV(path.c_str());
        lock.lock();
        m_done.emplace_back(asset, c);
      } else {
        m_finished.wait(lock, [&] {
          return std::any_of(m_done.begin(), m_done.end(),
                             [&](const auto& d) { return d.first == asset; });
        });
      }
    }
    auto out = std::move(m_done);
    m_done.clear();
    for (const auto& d : out) m_asked.erase(d.first);
    return out;
  }

  // Nothing queued or being decoded: the device may close.
  bool idle() {
    std::lock_guard lock(m_mutex);
    return m_asked.size() == m_done.size();
  }

  // Queued, being decoded, or done and not yet taken.
  bool asked(const std::string& asset) {
    std::lock_guard lock(m_mutex);
    return m_asked.count(asset) > 0;
  }

 private:
  void work() {
    for (;;) {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
      if (m_stop) return;
      Job job = std::move(m_jobs.front());
      m_jobs.pop_front();
      lock.unlock();
      if (job.change) {
        std::string error;
        const bool ok = job.change(error);
        lock.lock();
        m_changes.emplace_back(ok, std::move(error));
      } else {
        Mix_Chunk* c = Mix_LoadWAV(job.path.c_str());
        lock.lock();
        m_done.emplace_back(std::move(job.asset), c);
      }
      lock.unlock();
      m_finished.notify_all();
      if (m_done_call) m_done_call();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake, m_finished;
  struct Job {
    std::string asset, path;
    Opener change;  // set: the device's, not a decoding
  };
  std::deque<Job> m_jobs;
  std::vector<std::pair<std::string, Mix_Chunk*>> m_done;
  std::vector<std::pair<bool, std::string>> m_changes;
  std::set<std::string> m_asked;  // queued, being decoded or done, and not yet taken
  bool m_stop = false;
  std::function<void()> m_done_call;
  std::thread m_thread;  // last: it starts when constructed, with the rest in place
};

bool MixerAudio::open_device(std::string& error) {
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
  error = Mix_GetError();
  return false;
}

namespace {

bool close_device(std::string&) {
  Mix_CloseAudio();
  return true;
}

}  // namespace

MixerAudio::MixerAudio(std::string assets_dir, std::function<void(std::string_view)> log)
    : m_assets(std::move(assets_dir)), m_log(std::move(log)), m_opener(open_device) {}

MixerAudio::~MixerAudio() {
  m_loader.reset();
  if (m_open) {
    // A change of the device's still queued when the loader stopped never ran: ask the mixer.
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    const bool device = Mix_QuerySpec(&frequency, &format, &channels) > 0;
    if (device) {
      Mix_HaltMusic();
      Mix_HaltChannel(-1);
    }
    for (auto& [asset, m] : m_music)
      if (m) Mix_FreeMusic(m);
    for (auto& [asset, c] : m_chunks)
      if (c) Mix_FreeChunk(c);
    if (device) Mix_CloseAudio();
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
  if (!m_opener(error)) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_subsystem = false;
    return false;
  }
  m_open = true;
  configure();
  return true;
}

void MixerAudio::configure() {
  // SDL_mixer does not say which device it opened; it is the one of this process that plays.
  m_device = 0;
  for (SDL_AudioDeviceID id = 2; id < 64 && !m_device; ++id)
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) m_device = id;
  m_paused = false;
  Mix_AllocateChannels(kSoundChannels);
  Mix_GroupChannels(0, kSoundChannels - 1, kSoundGroup);
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  // Decoded sounds are in the device's format: another one makes them noise.
  if (m_frequency && (frequency != m_frequency || format != m_format || channels != m_channels)) {
    for (auto& [asset, c] : m_chunks)
      if (c) Mix_FreeChunk(c);
    m_chunks.clear();
  }
  m_frequency = frequency, m_format = format, m_channels = channels;
  Mix_VolumeMusic(music_volume());
  apply_sound_volumes();
}

void MixerAudio::decode_off_loop(std::function<void()> wake) {
  m_off_loop = true;
  m_wake = std::move(wake);
}

std::string MixerAudio::path_of(const std::string& asset) const {
  return m_assets + "/audio/" + asset + ".ogg";
}

void MixerAudio::report_missing(const std::string& asset, const char* why) {
  if (m_log) m_log("Missing sound \"" + asset + "\" (" + path_of(asset) + "), silent: " + why);
}

MixerAudio::Loader& MixerAudio::loader() {
  if (!m_loader) m_loader = std::make_unique<Loader>(m_wake);
  return *m_loader;
}

void MixerAudio::take_loaded() {
  if (!m_loader) return;
  keep_loaded(m_loader->take());
}

void MixerAudio::keep_loaded(std::vector<std::pair<std::string, Mix_Chunk*>> loaded) {
  // A sound that failed ahead is tried again when played, and reported then.
  for (auto& [asset, c] : loaded)
    if (c && !m_chunks.try_emplace(asset, c).second) Mix_FreeChunk(c);
}

Mix_Chunk* MixerAudio::chunk(const std::string& asset) {
  m_scene_sounds[m_shown].insert(asset);
  if (auto it = m_chunks.find(asset); it != m_chunks.end()) return it->second;
  if (m_loader) {
    keep_loaded(m_loader->take(asset));
    if (auto it = m_chunks.find(asset); it != m_chunks.end()) return it->second;
  }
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

bool MixerAudio::sounding() const {
  return Mix_Playing(-1) > 0 || (Mix_PlayingMusic() && !Mix_PausedMusic());
}

void MixerAudio::settle(double now_seconds, bool idle) {
  if (!m_open) return;
  take_device();
  if (m_state != Device::awake) return;
  take_loaded();
  start_waiting();
  if (sounding() || !m_waiting.empty()) {
    m_silent_since = -1;
    if (m_sweep) sweep();
    return;
  }
  if (m_sweep) sweep();
  if (m_device && !m_paused) {
    SDL_PauseAudioDevice(m_device, 1);
    m_paused = true;
  }
  if (m_silent_since < 0) m_silent_since = now_seconds;
#ifndef __EMSCRIPTEN__
  // A page's audio may restart only at a touch, so there it stays open, paused.
  if (idle && now_seconds - m_silent_since >= kSleepAfterSeconds && (!m_loader || m_loader->idle()))
    sleep();
#else
  (void)idle;
#endif
}

void MixerAudio::sleep() {
  if (!m_track.empty())
    if (auto it = m_music.find(m_track); it != m_music.end() && it->second)
      m_track_at = std::max(0.0, Mix_GetMusicPosition(it->second));
  Mix_HaltMusic();
  // Streamed tracks hold decoder state tied to the open device; they are opened again.
  for (auto& [asset, m] : m_music)
    if (m) Mix_FreeMusic(m);
  m_music.clear();
  m_device = 0;
  m_paused = false;
  change_device(false);
}

void MixerAudio::wake() {
  m_silent_since = -1;
  if (asleep()) change_device(true);
  if (m_state != Device::awake || !m_paused) return;
  SDL_PauseAudioDevice(m_device, 0);
  m_paused = false;
}

void MixerAudio::expect_sound() {
  if (m_open && asleep()) change_device(true);
}

void MixerAudio::change_device(bool open) {
  m_state = open ? Device::opening : Device::closing;
  Opener job = open ? m_opener : Opener(close_device);
  if (!m_off_loop) {
    std::string error;
    const bool ok = job(error);
    changed(ok, error);
    return;
  }
  // Queued behind a close still under way, an open follows it.
  ++m_device_jobs;
  loader().change(std::move(job));
}

void MixerAudio::take_device() {
  if (!m_loader || m_device_jobs == 0) return;
  // Only the last change queued tells how the device is now.
  for (const auto& [ok, error] : m_loader->changes())
    if (--m_device_jobs == 0) changed(ok, error);
}

void MixerAudio::changed(bool ok, const std::string& error) {
  if (m_state == Device::closing) {
    m_state = Device::asleep;
    return;
  }
  if (!ok) {
    // Silent until a later clip tries again; what waited is dropped, not reported missing.
    m_state = Device::asleep;
    m_waiting.clear();
    if (!m_open_failed && m_log) m_log("The audio device did not open again: " + error);
    m_open_failed = true;
    return;
  }
  m_open_failed = false;
  m_state = Device::awake;
  m_silent_since = -1;
  configure();
  start_track();
  take_loaded();
  start_waiting();
}

void MixerAudio::start_track() {
  Mix_Music* m = m_track.empty() ? nullptr : music(m_track);
  if (!m) return;
  Mix_VolumeMusic(music_volume());
  Mix_PlayMusic(m, m_track_loops ? -1 : 1);
  if (m_track_at > 0) Mix_SetMusicPosition(m_track_at);
  if (m_music_muted) Mix_PauseMusic();
}

void MixerAudio::play(int channel, const Clip& clip, bool loop) {
  if (!m_open || !clip.valid()) return;
  if (channel == 0) {
    m_track = clip.asset;
    m_track_loops = loop;
    m_track_at = 0;
    if (m_state != Device::awake) {
      // Muted music waits for the unmuting, with no device awake for it; else it starts once
      // the device is open.
      if (!m_music_muted) wake();
      return;
    }
    wake();
    start_track();
    return;
  }
  wake();
  // Closed: the device failed to open, and the game is silent.
  if (asleep()) return;
  const bool awake = m_state == Device::awake;
  if (awake && m_off_loop && !m_chunks.count(clip.asset)) take_loaded();
  if (!awake || (m_off_loop && !m_chunks.count(clip.asset))) {
    if (!m_chunks.count(clip.asset)) {
      m_scene_sounds[m_shown].insert(clip.asset);
      loader().add(clip.asset, path_of(clip.asset));
    }
    m_waiting.push_back({clip.asset, clip.voice, loop});
    return;
  }
  if (Mix_Chunk* c = chunk(clip.asset)) start_clip(c, clip.voice, loop);
}

void MixerAudio::start_clip(Mix_Chunk* c, bool voice, bool loop) {
  int ch = Mix_GroupAvailable(kSoundGroup);
  // All busy: the oldest clip gives way, as a new voice line matters more than the tail of one.
  if (ch < 0) ch = Mix_GroupOldest(kSoundGroup);
  if (ch < 0) return;
  m_voice[static_cast<std::size_t>(ch)] = voice;
  Mix_Volume(ch, sound_volume(ch));
  Mix_PlayChannel(ch, c, loop ? -1 : 0);
}

void MixerAudio::start_waiting() {
  if (m_waiting.empty()) return;
  std::vector<Waiting> still;
  for (Waiting& w : m_waiting) {
    const bool decoded = m_chunks.count(w.asset) > 0;
    if (!decoded && m_loader && m_loader->asked(w.asset)) {
      still.push_back(std::move(w));
      continue;
    }
    // Failed on the loader's thread: tried once more here, which reports it.
    if (Mix_Chunk* c = chunk(w.asset)) {
      wake();
      start_clip(c, w.voice, w.loop);
    }
  }
  m_waiting = std::move(still);
}

void MixerAudio::stop(int channel) {
  if (!m_open) return;
  if (channel == 0) {
    m_track.clear();
    if (m_state == Device::awake) Mix_HaltMusic();
  } else {
    m_waiting.clear();
    if (m_state == Device::awake) Mix_HaltGroup(kSoundGroup);
  }
}

void MixerAudio::set_muted(int channel, bool muted) {
  if (channel == 0) {
    m_music_muted = muted;
    if (!m_open) return;
    if (m_state != Device::awake) {
      if (!muted && !m_track.empty()) wake();  // which starts the track where it was
      return;
    }
    Mix_VolumeMusic(music_volume());
    if (muted) {
      Mix_PauseMusic();
    } else if (Mix_PausedMusic()) {
      wake();
      Mix_ResumeMusic();
    } else if (!Mix_PlayingMusic() && !m_track.empty()) {
      wake();
      start_track();
    }
    return;
  }
  m_sound_muted = muted;
  apply_sound_volumes();
}

void MixerAudio::set_duck_gain(float gain) {
  m_duck_gain = std::clamp(gain, 0.f, 1.f);
  if (!m_open || m_state != Device::awake) return;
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
  if (m_open && m_state == Device::awake)
    for (int ch = 0; ch < kSoundChannels; ++ch) Mix_Volume(ch, sound_volume(ch));
}

void MixerAudio::set_scenes(int shown, int coming) {
  if (shown != m_shown) {
    // The first scene seen has nothing to give back yet.
    m_sweep = m_shown >= 0 || !m_chunks.empty();
    m_shown = shown;
  }
  if (coming == m_coming) return;
  m_coming = coming;
#ifndef __EMSCRIPTEN__
  if (coming < 0 || coming == shown || !m_open) return;
  // A new scene most often speaks or plays as it shows. Decoding needs the device's format, so
  // what is decoded ahead waits behind its opening.
  expect_sound();
  if (asleep()) return;  // it failed to
  auto it = m_scene_sounds.find(coming);
  if (it == m_scene_sounds.end()) return;
  for (const std::string& asset : it->second)
    if (!m_chunks.count(asset)) loader().add(asset, path_of(asset));
#endif
}

void MixerAudio::sweep() {
  const auto& keep = m_scene_sounds[m_shown];
  std::set<const Mix_Chunk*> busy;
  if (m_state == Device::awake)
    for (int ch = 0; ch < kSoundChannels; ++ch)
      if (Mix_Playing(ch)) busy.insert(Mix_GetChunk(ch));
  bool left = false;
  for (auto it = m_chunks.begin(); it != m_chunks.end();) {
    // Known-missing sounds stay known, so that each is reported once.
    if (!it->second || keep.count(it->first)) {
      ++it;
    } else if (busy.count(it->second)) {
      left = true;
      ++it;
    } else {
      Mix_FreeChunk(it->second);
      it = m_chunks.erase(it);
    }
  }
  m_sweep = left;
}

std::size_t MixerAudio::sounds_held() const {
  return static_cast<std::size_t>(
      std::count_if(m_chunks.begin(), m_chunks.end(), [](const auto& c) { return c.second; }));
}

std::size_t MixerAudio::sound_bytes() const {
  std::size_t bytes = 0;
  for (const auto& [asset, c] : m_chunks)
    if (c) bytes += c->alen;
  return bytes;
}

}  // namespace nb::sdl
