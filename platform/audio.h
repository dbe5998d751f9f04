// Audio: clips and the two channels of the game.
//
// A clip knows its duration from the asset index. A channel is either the music channel (one track
// that loops) or a sound channel (one-shot clips that may overlap). Whether a channel is playing is
// decided in virtual time, so timings are the same with or without a sound card. A muted channel
// keeps running silently: what is played on it while muted is lost, even if it is unmuted later.
// Voices on top: while a spoken line sounds, the music and the effects are ducked a few decibels
// and come back after it, also decided in virtual time.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time.h"

namespace nb {

class Trace;

struct Clip {
  // How the game names this clip (the field that holds it, e.g. "number_sound[3]"); used in traces.
  std::string name;
  // Asset id (file name without extension under audio/).
  std::string asset;
  double seconds = 0;
  // A spoken line: the music and the effects make way for it.
  bool voice = false;

  bool valid() const { return !asset.empty(); }
};

// What actually makes sound; the headless build has none.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void play(int channel, const Clip& clip, bool loop) = 0;
  virtual void stop(int channel) = 0;
  virtual void set_muted(int channel, bool muted) = 0;
  // The level of the music and of every effect, voices excepted: 1 is full, less while ducked.
  virtual void set_duck_gain(float /*gain*/) {}
};

// The ducking level in decibels, moved along in virtual time: down to kDepthDb within kAttack of
// a voice starting, held kHold after the last one ends so that the gap between two lines does not
// pump, then back up to 0 over kRelease.
class Ducker {
 public:
  static constexpr float kDepthDb = -8;
  static constexpr double kAttack = 0.08, kHold = 0.2, kRelease = 0.35;

  // Moves on by `seconds`; `voice` tells whether a voice sounds now.
  void advance(bool voice, double seconds);
  float level_db() const { return m_db; }
  float gain() const;
  // Still moving, or holding before it moves.
  bool settling() const { return m_db < 0; }
  double hold_left() const { return std::max(0.0, kHold - m_quiet_for); }

 private:
  float m_db = 0;
  double m_quiet_for = kHold;
};

// Durations of the asset clips, read from audio/index.tsv ("id<TAB>duration_ms").
class ClipLibrary {
 public:
  // Longest clip the index may give; the music track is the longest by far.
  static constexpr long kMaxClipMs = 5 * 60 * 1000;

  // Returns false, leaving the library empty, when the index cannot be read. A clip whose duration
  // is not a whole number of milliseconds from 0 to kMaxClipMs is left out (it plays as missing)
  // with one line to `log`.
  bool load_index(const std::string& path,
                  const std::function<void(std::string_view)>& log = nullptr);
  void add(std::string asset, double seconds) { m_seconds[std::move(asset)] = seconds; }
  // Clips are spoken lines unless their asset is marked as music or an effect here.
  void mark_unspoken(std::string asset) { m_unspoken.insert(std::move(asset)); }
  bool has(std::string_view asset) const;
  // A clip named `name` for the asset; an unknown asset gives a clip without duration.
  Clip clip(std::string_view asset, std::string name) const;
  const std::string& directory() const { return m_directory; }

 private:
  std::map<std::string, double, std::less<>> m_seconds;
  std::set<std::string, std::less<>> m_unspoken;
  std::string m_directory;
};

class AudioChannel {
 public:
  enum class Kind { Music, Sound };

  AudioChannel(Kind kind, int id, std::string trace_name)
      : m_kind(kind), m_id(id), m_name(std::move(trace_name)) {}

  // Plays a clip once; on the music channel it replaces the track and loops.
  void play(const Clip& clip);
  // Stops everything playing on this channel.
  void stop();
  void set_muted(bool muted);
  bool muted() const { return m_muted; }
  // Sound: some clip is still sounding (or running silently while muted). Music: a track is set.
  bool is_playing() const;
  // A voice line is being heard on this channel (not while muted), until `voice_until`.
  bool voice_sounding() const;
  Tick voice_until() const { return m_voice_until; }

  // Engine wiring.
  void attach(AudioBackend* backend, Trace* trace, const Tick* now) {
    m_backend = backend;
    m_trace = trace;
    m_now = now;
  }

 private:
  Kind m_kind;
  int m_id;
  std::string m_name;
  bool m_muted = false;
  Tick m_busy_until = 0;
  Tick m_voice_until = 0;
  bool m_music_set = false;
  AudioBackend* m_backend = nullptr;
  Trace* m_trace = nullptr;
  const Tick* m_now = nullptr;
};

class Audio {
 public:
  Audio();
  AudioChannel& music() { return m_music; }
  AudioChannel& sound() { return m_sound; }
  ClipLibrary& library() { return m_library; }
  void attach(AudioBackend* backend, Trace* trace, const Tick* now);

  // Ducks the music and the effects under the voices, once a frame; gives the time at which it
  // next wants a frame (kNever when at rest). The trace shows "duck 1" when the ducking begins
  // and "duck 0" once everything is back at full level.
  Tick update(Tick now);
  const Ducker& ducker() const { return m_ducker; }

 private:
  AudioChannel m_music;
  AudioChannel m_sound;
  ClipLibrary m_library;
  Ducker m_ducker;
  Tick m_updated = 0;
  bool m_ducking = false;
  AudioBackend* m_backend = nullptr;
  Trace* m_trace = nullptr;
};

}  // namespace nb
