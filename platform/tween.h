// Tweens: glides of position, scale or colour over a duration, alone or in sequences. A tween ends
// with its object; a new tween of the same property on the same object does not stop an older one
// (the later one simply wins each frame).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/time.h"

namespace nb {

enum class Ease { Linear, OutQuad, InOutQuad, OutBack };

float apply_ease(Ease ease, float t);

struct TweenStep {
  enum class Property { WorldPosition, AnchoredPosition, Scale, Color, Wait };
  Property property = Property::Wait;
  Vec2 to_vec;
  Color to_color;
  double seconds = 0;
  Ease ease = Ease::OutQuad;
};

// Builders for one step of a tween sequence.
TweenStep move_to(Vec2 world_position, double seconds, Ease ease = Ease::OutQuad);
TweenStep move_anchored_to(Vec2 anchored_position, double seconds, Ease ease = Ease::OutQuad);
TweenStep scale_to(Vec2 scale, double seconds, Ease ease = Ease::OutQuad);
// Colour of the object's Image, or of its Text when it has no Image.
TweenStep color_to(Color color, double seconds, Ease ease = Ease::OutQuad);
TweenStep pause_for(double seconds);

class TweenRunner {
 public:
  // Plays the steps one after another on `target`, starting now. Each step starts from wherever
  // the property stands when the step begins. `done` runs after the last step.
  void play(Object& target, std::vector<TweenStep> steps, std::function<void()> done = {});
  // Advances every tween to `now`; finished steps land exactly on their end value.
  void update(Tick now);
  void set_clock(const Tick* now) { m_now = now; }
  std::size_t active_count() const { return m_tweens.size(); }

 private:
  struct Running {
    ObjRef target;
    std::vector<TweenStep> steps;
    std::size_t step = 0;
    Tick step_start = 0;
    bool captured = false;
    Vec2 from_vec;
    Color from_color;
    std::function<void()> done;
  };
  const Tick* m_now = nullptr;
  std::vector<Running> m_tweens;
  std::vector<Running> m_added;
  bool m_updating = false;
};

}  // namespace nb
