/*
 * Decides what counts as playing by comparing end times in ticks with a shared clock, not by
 * asking the backend. The library turns an asset id into a clip with a duration; playing it on the
 * sound channel pushes that channel's end times forward, and the once-a-frame update reads the
 * voice end time to move the ducking level and hand the gain to the backend. Backend, trace and
 * clock are borrowed pointers that may be null, and without a clock a channel takes the time as 0.
 */
#include "platform/audio.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "platform/trace.h"

namespace nb {

bool ClipLibrary::load_index(const std::string& path,
                             const std::function<void(std::string_view)>& log) {
  std::ifstream in(path);
  if (!in) return false;
  const auto slash = path.find_last_of('/');
  m_directory = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (header) {
      header = false;
      if (line.rfind("id\t", 0) == 0) continue;
    }
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string id = line.substr(0, tab);
    std::string field = line.substr(tab + 1);
    if (!field.empty() && field.back() == '\r') field.pop_back();
    long ms = -1;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), ms);
    // from_chars stops at the first character that does not fit a number, so the end check is what
    // refuses "120ms"; an empty field fails with an error. A good row such as 1500 is stored as
    // 1.5 seconds.
    if (error == std::errc{} && end == field.data() + field.size() && ms >= 0 && ms <= kMaxClipMs) {
      m_seconds[id] = ms / 1000.0;
    } else if (log) {
      // A clip that claimed days would hold every sequence that waits for the sound.
      log("Clip \"" + id + "\" in " + path + " has a bad duration \"" + field + "\" (want 0 to " +
          std::to_string(kMaxClipMs) + " ms); it plays as missing");
    }
  }
  return true;
}

bool ClipLibrary::has(std::string_view asset) const {
  return m_seconds.find(asset) != m_seconds.end();
}

Clip ClipLibrary::clip(std::string_view asset, std::string name) const {
  Clip c;
  c.name = std::move(name);
  if (auto it = m_seconds.find(asset); it != m_seconds.end()) {
    c.asset = std::string(asset);
    c.seconds = it->second;
    c.voice = m_unspoken.find(asset) == m_unspoken.end();
  }
  return c;
}

void AudioChannel::play(const Clip& clip) {
  if (m_trace) {
    std::string text = m_name + " " + (clip.name.empty() ? clip.asset : clip.name);
    if (!clip.valid())
      text += " missing";
    else if (m_muted)
      text += " muted";
    m_trace->emit("sound", text);
  }
  if (!clip.valid()) return;
  const Tick now = m_now ? *m_now : 0;
  if (m_kind == Kind::Music) {
    m_music_set = true;
  } else {
    // The later end wins: with one clip ending at tick 500, a shorter one that would end at 300
    // leaves the channel busy until 500.
    m_busy_until = std::max(m_busy_until, now + ticks_from_seconds(clip.seconds));
    if (clip.voice && !m_muted)
      m_voice_until = std::max(m_voice_until, now + ticks_from_seconds(clip.seconds));
  }
  // A muted channel runs silently: a one-shot still takes its time but is never heard; the music
  // keeps looping underneath so that unmuting brings it back.
  if (m_backend && (m_kind == Kind::Music || !m_muted))
    m_backend->play(m_id, clip, m_kind == Kind::Music);
}

void AudioChannel::stop() {
  m_busy_until = 0;
  m_voice_until = 0;
  m_music_set = false;
  if (m_backend) m_backend->stop(m_id);
}

void AudioChannel::set_muted(bool muted) {
  if (m_muted == muted) return;
  m_muted = muted;
  // A muted voice is not heard, so nothing needs to make way for it.
  if (muted) m_voice_until = 0;
  if (m_trace) m_trace->emit("mute", m_name + (muted ? " 1" : " 0"));
  if (m_backend) m_backend->set_muted(m_id, muted);
}

bool AudioChannel::is_playing() const {
  if (m_kind == Kind::Music) return m_music_set;
  return (m_now ? *m_now : 0) < m_busy_until;
}

bool AudioChannel::voice_sounding() const {
  return m_kind == Kind::Sound && (m_now ? *m_now : 0) < m_voice_until;
}

void Ducker::advance(bool voice, double seconds) {
  if (voice) {
    m_quiet_for = 0;
    // -8 dB over 0.08 s is -100 dB a second, so a step of 0.016 s lowers the level by 1.6 dB, and
    // max stops it at kDepthDb.
    m_db = std::max(kDepthDb, m_db + static_cast<float>(kDepthDb / kAttack * seconds));
    return;
  }
  // Only the part of the step beyond the hold raises the level. With 0.15 s of quiet behind it and
  // a step of 0.1 s, 0.05 s is still held and the other 0.05 s gives back about 1.1 dB.
  const double held = std::min(seconds, std::max(0.0, kHold - m_quiet_for));
  m_quiet_for += seconds;
  m_db = std::min(0.f, m_db - static_cast<float>(kDepthDb / kRelease * (seconds - held)));
}

float Ducker::gain() const {
  // Decibels to an amplitude factor: -8 dB gives about 0.4.
  return std::pow(10.f, m_db / 20);
}

Audio::Audio()
    : m_music(AudioChannel::Kind::Music, 0, "music"),
      m_sound(AudioChannel::Kind::Sound, 1, "sound") {}

void Audio::attach(AudioBackend* backend, Trace* trace, const Tick* now) {
  m_music.attach(backend, trace, now);
  m_sound.attach(backend, trace, now);
  m_backend = backend;
  m_trace = trace;
  // update() sends the gain only when the level changes, so a backend attached in mid-duck has to
  // be told here.
  if (m_backend) m_backend->set_duck_gain(m_ducker.gain());
}

Tick Audio::update(Tick now) {
  const Tick elapsed = std::max<Tick>(now - m_updated, 0);
  m_updated = now;
  const bool voice = m_sound.voice_sounding();
  const float before = m_ducker.level_db();
  m_ducker.advance(voice, seconds_from_ticks(elapsed));
  if (m_ducker.level_db() != before && m_backend) m_backend->set_duck_gain(m_ducker.gain());
  if (voice && !m_ducking) {
    m_ducking = true;
    if (m_trace) m_trace->emit("duck", "1");
  } else if (!m_ducker.settling() && m_ducking) {
    m_ducking = false;
    if (m_trace) m_trace->emit("duck", "0");
  }
  // A frame for each step of a ramp; while the level rests, one when the voice ends or the hold.
  const Tick step = now + kTicksPerSecond / 60;
  if (voice) return m_ducker.level_db() > Ducker::kDepthDb ? step : m_sound.voice_until();
  if (!m_ducker.settling()) return kNever;
  return std::max(step, now + ticks_from_seconds(m_ducker.hold_left()));
}

}  // namespace nb
