/*
 * Samples keyframed clips onto objects and sends their timed events, counting time in engine
 * ticks. Animation plays one clip from its start, while Animator picks a clip from its boolean
 * flags and returns the object to a remembered pose afterwards. Both write through
 * Animation::apply(), and both request another frame only while something is still moving.
 */
#include "platform/animation.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/ui.h"

namespace nb {

// Keys must be in ascending time. Before the first key and after the last, the end values hold;
// between keys at 0 and 2 seconds with values 0 and 10, t = 0.5 gives 2.5. Returns false and
// leaves `out` alone for an empty track.
template <class V>
static bool sample(const std::vector<AnimationClip::Key<V>>& keys, double t, V& out) {
  if (keys.empty()) return false;
  if (t <= keys.front().time) {
    out = keys.front().value;
    return true;
  }
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const auto& a = keys[i - 1];
      const auto& b = keys[i];
      const double span = b.time - a.time;
      const float k = span <= 0 ? 1.f : static_cast<float>((t - a.time) / span);
      out = lerp(a.value, b.value, k);
      return true;
    }
  }
  out = keys.back().value;
  return true;
}

void Animation::apply(const AnimationClip& clip, double t, Object& target, float* rotation) {
  Vec2 v;
  if (sample(clip.anchored_position, t, v)) target.set_anchored_position(v);
  if (sample(clip.scale, t, v)) target.set_scale(v);
  float f;
  if (rotation && sample(clip.rotation, t, f)) *rotation = f;
  if (auto* image = target.get<Image>()) {
    if (sample(clip.alpha, t, f)) image->color.a = f;
    // Sprite keys are steps: the last key at or before t holds.
    for (auto it = clip.sprite.rbegin(); it != clip.sprite.rend(); ++it)
      if (it->time <= t) {
        image->sprite = it->value;
        break;
      }
  }
}

// Sends the clip's events whose moments fall in (from, to]. Ticks, so that a moment on a frame
// boundary fires on exactly that frame.
static void fire_events(const AnimationClip& clip, Tick from, Tick to, Object& target) {
  // Leaving out `from` and including `to` lets successive frames share a boundary without sending
  // an event twice.
  for (auto& e : clip.events) {
    const Tick at = ticks_from_seconds(e.time);
    if (at > from && at <= to) target.send(e.operation);
  }
}

void Animation::play() {
  m_ticks = 0;
  m_playing = true;
  apply(clip, 0, object(), &m_rotation);
  // Events at moment 0 belong to the start.
  for (auto& e : clip.events)
    if (e.time <= 0) object().send(e.operation);
}

void Animation::on_update(double) {
  if (!m_playing) return;
  const Tick from = m_ticks;
  const Tick length = ticks_from_seconds(clip.length);
  m_ticks += engine().frame_ticks();
  if (clip.loop && length > 0 && m_ticks >= length) {
    // A wrap is split in two: with a length of 100, going from 95 to 105 covers (95, 100] and then
    // (-1, 5]. The -1 lets events at moment 0 fire again on each new round.
    fire_events(clip, from, length, object());
    m_ticks %= length;
    fire_events(clip, -1, m_ticks, object());
  } else {
    if (m_ticks >= length) {
      // Clamping makes the last sample land exactly on the clip's end pose.
      m_ticks = length;
      m_playing = false;
    }
    fire_events(clip, from, m_ticks, object());
  }
  // An operation sent above may have removed this component, so the object is touched only if it
  // is still there.
  if (!removed()) apply(clip, seconds_from_ticks(m_ticks), object(), &m_rotation);
  if (m_playing) engine().request_frame();
}

bool Animator::get_bool(const std::string& name) const {
  auto it = m_flags.find(name);
  return it != m_flags.end() && it->second;
}

// Remembers the pose that rest() returns to; until this has run, rest() does nothing.
void Animator::on_create() {
  m_rest_position = object().anchored_position();
  m_rest_scale = object().scale();
  if (auto* image = object().get<Image>()) m_rest_alpha = image->color.a;
  m_have_rest = true;
}

void Animator::rest() {
  if (!m_have_rest) return;
  object().set_anchored_position(m_rest_position);
  object().set_scale(m_rest_scale);
  m_rotation = 0;
  if (auto* image = object().get<Image>(); image && !rest_sprite.empty())
    image->sprite = rest_sprite;
}

void Animator::set_bool(const std::string& name, bool value) {
  const bool was = get_bool(name);
  m_flags[name] = value;
  // An unset flag reads as false, so clearing it for the first time is no change and is not
  // traced.
  if (was == value) return;
  if (has_object())
    engine().trace().emit("anim", object().name() + " " + name + (value ? " 1" : " 0"));
  if (value && on_rise.count(name)) {
    // Returning to rest first keeps a reaction that interrupts another from inheriting its
    // half-finished pose. Clearing the flag later does not stop the reaction.
    rest();
    m_playing = name;
    m_ticks = 0;
    if (has_object()) Animation::apply(on_rise[name], 0, object(), &m_rotation);
  }
}

void Animator::on_update(double) {
  const Tick dt = engine().frame_ticks();
  if (!m_playing.empty()) {
    const AnimationClip& clip = on_rise[m_playing];
    const Tick from = m_ticks;
    const Tick length = ticks_from_seconds(clip.length);
    m_ticks += dt;
    fire_events(clip, from, std::min(m_ticks, length), object());
    if (m_ticks >= length) {
      m_playing.clear();
      rest();
    } else {
      Animation::apply(clip, seconds_from_ticks(m_ticks), object(), &m_rotation);
      engine().request_frame();
    }
    // A running reaction holds back the looping clips until it has ended.
    return;
  }
  // One loop plays at a time: of the flags that are set, the first in name order wins.
  for (auto& [flag, clip] : while_set) {
    if (!get_bool(flag)) continue;
    m_ticks += dt;
    m_looping = true;
    const Tick length = ticks_from_seconds(clip.length);
    Animation::apply(clip, seconds_from_ticks(length > 0 ? m_ticks % length : 0), object(),
                     &m_rotation);
    engine().request_frame();
    return;
  }
  // Runs once after the last looping flag drops, so later moves by other code are not undone every
  // frame.
  if (m_looping) {
    m_looping = false;
    m_ticks = 0;
    rest();
  }
}

}  // namespace nb
