/*
 * Plays lists of timed steps on objects. The small builders make the steps, play queues them with
 * an optional callback, and update advances each tween to the given time. Each step captures its
 * start value when update first reaches it, then blends towards its target through apply_ease.
 * Callbacks run at the very end of update, when the lists are settled again.
 */
#include "platform/tween.h"

#include "platform/ui.h"

namespace nb {

float apply_ease(Ease ease, float t) {
  t = std::clamp(t, 0.f, 1.f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      // Two parabolas that meet at 0.5 when t is 0.5.
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      const float u = t - 1;
      // Overshoots the target and comes back: at t = 0.5 the result is already about 1.088, and at
      // t = 1 it is exactly 1.
      return 1 + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

static TweenStep make_step(TweenStep::Property p, Vec2 v, Color c, double s, Ease e) {
  TweenStep t;
  t.property = p;
  t.to_vec = v;
  t.to_color = c;
  t.seconds = s;
  t.ease = e;
  return t;
}

TweenStep move_to(Vec2 p, double s, Ease e) {
  return make_step(TweenStep::Property::WorldPosition, p, {}, s, e);
}
TweenStep move_anchored_to(Vec2 p, double s, Ease e) {
  return make_step(TweenStep::Property::AnchoredPosition, p, {}, s, e);
}
TweenStep scale_to(Vec2 v, double s, Ease e) {
  return make_step(TweenStep::Property::Scale, v, {}, s, e);
}
TweenStep color_to(Color c, double s, Ease e) {
  return make_step(TweenStep::Property::Color, {}, c, s, e);
}
TweenStep pause_for(double s) {
  return make_step(TweenStep::Property::Wait, {}, {}, s, Ease::Linear);
}

// An Image is preferred over a Text when the object has both; with neither, colour steps just let
// their time pass.
static Color* color_of(Object& o) {
  if (auto* image = o.get<Image>()) return &image->color;
  if (auto* text = o.get<Text>()) return &text->color;
  return nullptr;
}

// During update new tweens go to m_added, because growing m_tweens would invalidate the reference
// its loop holds. An empty step list finishes at the next update and still calls done.
void TweenRunner::play(Object& target, std::vector<TweenStep> steps, std::function<void()> done) {
  Running r;
  r.target = &target;
  r.steps = std::move(steps);
  r.step_start = m_now ? *m_now : 0;
  r.done = std::move(done);
  (m_updating ? m_added : m_tweens).push_back(std::move(r));
}

void TweenRunner::update(Tick now) {
  m_updating = true;
  for (auto& r : m_tweens) {
    Object* o = r.target.get();
    // The target is gone: the remaining steps are skipped and done is dropped without being
    // called.
    if (!o) {
      r.step = r.steps.size();
      r.done = nullptr;
      continue;
    }
    while (r.step < r.steps.size()) {
      const TweenStep& s = r.steps[r.step];
      // Captured here and not in play, so a step starts from wherever earlier steps or other code
      // left the object.
      if (!r.captured) {
        r.captured = true;
        switch (s.property) {
          case TweenStep::Property::WorldPosition:
            r.from_vec = o->world_position();
            break;
          case TweenStep::Property::AnchoredPosition:
            r.from_vec = o->anchored_position();
            break;
          case TweenStep::Property::Scale:
            r.from_vec = o->scale();
            break;
          case TweenStep::Property::Color:
            if (Color* c = color_of(*o)) r.from_color = *c;
            break;
          case TweenStep::Property::Wait:
            break;
        }
      }
      const Tick length = ticks_from_seconds(s.seconds);
      const Tick elapsed = now - r.step_start;
      const float t =
          length <= 0 ? 1.f : static_cast<float>(std::min<Tick>(elapsed, length)) / length;
      // Exactly 1 at the end, so no rounding in the easing can leave the object short of its
      // target.
      const float k = t >= 1 ? 1.f : apply_ease(s.ease, t);
      switch (s.property) {
        case TweenStep::Property::WorldPosition:
          o->set_world_position(lerp(r.from_vec, s.to_vec, k));
          break;
        case TweenStep::Property::AnchoredPosition:
          o->set_anchored_position(lerp(r.from_vec, s.to_vec, k));
          break;
        case TweenStep::Property::Scale:
          o->set_scale(lerp(r.from_vec, s.to_vec, k));
          break;
        case TweenStep::Property::Color:
          if (Color* c = color_of(*o)) *c = lerp(r.from_color, s.to_color, k);
          break;
        case TweenStep::Property::Wait:
          break;
      }
      // A finished step falls through to the next in the same update. With two steps of 0.1 s and
      // an update 0.15 s after the start, the first completes and the second is applied at t =
      // 0.5.
      if (elapsed < length) break;
      // The next step starts where this one should have ended, not at this frame.
      r.step_start += length;
      ++r.step;
      r.captured = false;
    }
  }
  // Callbacks are moved out first and called after the lists are final, so they can play new
  // tweens, which then go straight into m_tweens.
  std::vector<std::function<void()>> finished;
  std::erase_if(m_tweens, [&](Running& r) {
    if (r.step < r.steps.size()) return false;
    if (r.done) finished.push_back(std::move(r.done));
    return true;
  });
  m_updating = false;
  // Tweens added during the loop join now and get their first step at the next update.
  for (auto& r : m_added) m_tweens.push_back(std::move(r));
  m_added.clear();
  for (auto& f : finished) f();
}

}  // namespace nb
