// Animation: boolean flags that a scene's animation reacts to, and timed animation clips that move
// an object and call named operations at set moments.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/time.h"

namespace nb {

// A clip of keyframed properties and events. Tracks are sampled linearly between keys; a track
// with no keys leaves its property alone.
struct AnimationClip {
  template <class V>
  struct Key {
    double time;
    V value;
  };
  struct Event {
    double time;
    std::string operation;  // sent to every component of the animated object
  };
  double length = 1;
  bool loop = false;
  std::vector<Key<Vec2>> anchored_position;
  std::vector<Key<Vec2>> scale;
  std::vector<Key<float>> rotation;      // degrees, drawn only
  std::vector<Key<float>> alpha;         // of the object's Image
  std::vector<Key<std::string>> sprite;  // step keys, of the object's Image
  std::vector<Event> events;
};

// Plays a clip from its start every time its object is switched on (and when created shown).
class Animation : public ComponentOf<Animation> {
 public:
  AnimationClip clip;

  void play();  // from the start
  bool playing() const { return m_playing; }
  double time() const { return seconds_from_ticks(m_ticks); }
  float rotation() const { return m_rotation; }
  void on_enable() override { play(); }
  void on_update(double dt) override;
  std::string_view type_name() const override { return "Animation"; }

  // Samples `clip` at `time` onto `target`. Shared by Animator's reactions.
  static void apply(const AnimationClip& clip, double time, Object& target, float* rotation);

 private:
  Tick m_ticks = 0;
  bool m_playing = false;
  float m_rotation = 0;
};

// Per-object boolean parameters ("wait", "right", "wrong1", "Drop", "backAnim"). A reaction clip
// plays on a flag's rising edge; `while_set` clips loop while a flag holds. Every change is traced
// ("anim <object> <flag> 0|1").
class Animator : public ComponentOf<Animator> {
 public:
  std::map<std::string, AnimationClip> on_rise;
  std::map<std::string, AnimationClip> while_set;
  // Sprite of the object's Image while nothing plays (restored after each reaction).
  std::string rest_sprite;

  bool get_bool(const std::string& name) const;
  void set_bool(const std::string& name, bool value);
  // The reaction playing now, or empty.
  const std::string& playing() const { return m_playing; }
  float rotation() const { return m_rotation; }
  void on_create() override;
  void on_update(double dt) override;
  std::string_view type_name() const override { return "Animator"; }

 private:
  void rest();
  std::map<std::string, bool> m_flags;
  std::string m_playing;
  Tick m_ticks = 0;
  Vec2 m_rest_position;
  Vec2 m_rest_scale{1, 1};
  float m_rest_alpha = 1;
  bool m_have_rest = false;
  bool m_looping = false;
  float m_rotation = 0;
};

}  // namespace nb
