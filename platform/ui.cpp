/*
 * Fits the UI tree to the screen and turns touches and frame ticks into clicks, scrolling, slider
 * values and trail dots. Canvas::fit() sets the scale that ScrollView later uses to convert finger
 * movement from pixels to canvas units. Code, drags and flings all move the scroll content through
 * place(), which clamps it and tells listeners only when position() has changed; set_value() plays
 * the same part for the scrollbar. Drags also leave a velocity, which ScrollView::on_update()
 * spends once the finger lifts.
 */
#include "platform/ui.h"

#include <cmath>

#include "platform/engine.h"

namespace nb {

// Log space gives doubling and halving equal weight. A 3840x1080 screen against 1920x1080 gives
// logs of 1 and 0; match 0.5 blends them to 0.5, and 2^0.5 is about 1.41. Sizes of zero or less
// have no usable logarithm and yield 1.
float CanvasScaler::scale_factor_for(Vec2 screen) const {
  if (reference_resolution.x <= 0 || reference_resolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return 1;
  const float fit_width = std::log2(screen.x / reference_resolution.x);
  const float fit_height = std::log2(screen.y / reference_resolution.y);
  return std::exp2(lerp(fit_width, fit_height, match));
}

void Canvas::fit(Vec2 screen) {
  auto* scaler = object().get<CanvasScaler>();
  m_scale_factor = scaler ? scaler->scale_factor_for(screen) : 1.f;
  Object& o = object();
  o.set_scale(m_scale_factor);
  // Size times scale must give back the screen: 3840x2160 at factor 2 becomes 1920x1080 canvas
  // units.
  o.set_size(screen / m_scale_factor);
  o.set_world_position(screen / 2);
}

Canvas* Canvas::of(const Object& object) {
  Canvas* found = nullptr;
  for (const Object* o = &object; o; o = o->parent())
    if (auto* c = o->get<Canvas>()) found = c;  // the outermost canvas scales everything below
  return found;
}

void Text::set_text(std::string text) {
  if (text == m_text) return;
  m_text = std::move(text);
  if (has_object()) engine().trace().emit("text", object().name() + " " + m_text);
}

// Walks up the tree without allocating: this runs for every object of every drawn frame.
template <class F>
static void for_each_group_above(const Object& object, F&& visit) {
  for (const Object* o = &object; o; o = o->parent())
    for (auto& c : o->components())
      if (auto* g = Object::as<TouchGroup>(c.get()); g && g->enabled() && !g->removed()) visit(*g);
}

bool TouchGroup::receives_touches(const Object& object) {
  bool receives = true;
  // One active group with blocks_touches off decides for everything below it; a group nearer the
  // object cannot switch touches back on.
  for_each_group_above(object,
                       [&](const TouchGroup& g) { receives = receives && g.blocks_touches; });
  return receives;
}

float TouchGroup::alpha_of(const Object& object) {
  float alpha = 1;
  for_each_group_above(object, [&](const TouchGroup& g) { alpha *= g.alpha; });
  return alpha;
}

Button::Button(const Button& other)
    : ComponentOf<Button>(other), interactable(other.interactable) {}

void Button::on_click(PointerEvent&) {
  if (!interactable) return;
  // Copy: a handler may change the listeners (or the scene).
  auto handlers = on_click_handlers;
  for (auto& h : handlers) h();
}

void Button::on_pointer_down(PointerEvent&) {
  m_pressed = interactable;
}
// Clears the pressed look even when interactable was switched off while the finger was down.
void Button::on_pointer_up(PointerEvent&) {
  m_pressed = false;
}

// --- ScrollView ------------------------------------------------------------------------------

float ScrollView::travel() const {
  Object* c = content.get();
  if (!c) return 0;
  return std::max(0.f, c->size().x * c->scale().x - object().size().x);
}

float ScrollView::position() const {
  Object* c = content.get();
  const float range = travel();
  if (!c || range <= 0) return 0;
  // Content's left edge sits at the viewport's left edge at 0.
  const float left = c->local_position().x - c->size().x * c->scale().x / 2;
  const float viewport_left = -object().size().x / 2;
  // Content 3000 wide, centred at 0 in a 1920 viewport: left is -1500, viewport_left -960 and
  // range 1080, so p is 540 / 1080 = 0.5.
  const float p = (viewport_left - left) / range;
  return std::isnan(p) ? 0.f : std::clamp(p, 0.f, 1.f);
}

void ScrollView::place(float content_x) {
  Object* c = content.get();
  if (!c || std::isnan(content_x)) return;
  // The content never leaves the viewport's range, whoever asks.
  const float width = c->size().x * c->scale().x;
  const float viewport_left = -object().size().x / 2;
  const float max_x = viewport_left + width / 2;
  // With those sizes the bounds are -540 and 540. Content narrower than the viewport has no
  // travel, so both bounds meet and its left edge stays on the viewport's.
  content_x = std::clamp(content_x, max_x - travel(), max_x);
  c->set_local_position({content_x, c->local_position().y});
  const float p = position();
  // The initial -1 lies outside 0 to 1, so the first placement always notifies. Storing p before
  // the calls keeps a listener that sets the same position again from starting another round.
  if (p != m_last_position) {
    m_last_position = p;
    auto listeners = on_change;
    for (auto& l : listeners) l(p);
  }
}

void ScrollView::set_position(float p) {
  Object* c = content.get();
  if (!c || std::isnan(p)) return;
  p = std::clamp(p, 0.f, 1.f);
  const float width = c->size().x * c->scale().x;
  const float viewport_left = -object().size().x / 2;
  // The inverse of position(): p 0.5 with the same sizes gives -960 - 540 + 1500 = 0, the centred
  // content.
  place(viewport_left - p * travel() + width / 2);
}

static float canvas_scale(const Object& o) {
  const Canvas* canvas = Canvas::of(o);
  return canvas && canvas->scale_factor() > 0 ? canvas->scale_factor() : 1.f;
}

void ScrollView::on_begin_drag(PointerEvent&) {
  m_dragging = true;
  m_velocity = 0;
}

void ScrollView::on_drag(PointerEvent& e) {
  Object* c = content.get();
  if (!c) return;
  const float dx = e.delta.x / canvas_scale(object());
  place(c->local_position().x + dx);
  const double dt = engine().frame_seconds();
  // Bounded, so that a wild step cannot leave an infinite (then NaN) fling behind.
  constexpr double kFastestFling = 1e6;  // canvas units per second
  // Each sample counts half, which smooths uneven frames: a steady 1000 units per second reads
  // 500, 750, then 875. A frame of zero length still moves the content but gives no speed.
  if (dt > 0)
    m_velocity = lerp(m_velocity,
                      static_cast<float>(std::clamp(dx / dt, -kFastestFling, kFastestFling)), 0.5f);
  m_drag_frame = engine().frame_count();
}

void ScrollView::on_end_drag(PointerEvent&) {
  m_dragging = false;
  if (max_fling_speed > 0) m_velocity = std::clamp(m_velocity, -max_fling_speed, max_fling_speed);
}

void ScrollView::on_update(double dt) {
  // A finger that rests before lifting leaves no fling behind.
  if (m_dragging && m_drag_frame != engine().frame_count()) m_velocity = 0;
  if (m_dragging || std::abs(m_velocity) < 1 || dt <= 0) return;
  Object* c = content.get();
  if (!c) return;
  // The power of dt makes the decay independent of frame rate: 1000 falls to 135 after one second,
  // however many frames that took.
  m_velocity *= static_cast<float>(std::pow(deceleration, dt));
  const float before = position();
  place(c->local_position().x + m_velocity * static_cast<float>(dt));
  if (position() == before) m_velocity = 0;  // reached an end
  if (std::abs(m_velocity) >= 1) engine().request_frame();
}

// --- Scrollbar -------------------------------------------------------------------------------

Scrollbar::Scrollbar(const Scrollbar& other)
    : ComponentOf<Scrollbar>(other),
      handle(other.handle),
      interactable(other.interactable),
      m_value(other.m_value) {}

void Scrollbar::set_value(float value) {
  if (std::isnan(value)) return;
  value = std::clamp(value, 0.f, 1.f);
  if (value == m_value) return;
  m_value = value;
  // The value is stored and the handle moved before the listeners run, so they see the new state.
  place_handle();
  auto listeners = on_value_changed;
  for (auto& l : listeners) l(m_value);
}

void Scrollbar::place_handle() {
  Object* h = handle.get();
  if (!h) return;
  const float track = object().size().x - h->size().x * h->scale().x;
  // A 600 wide bar with a 100 wide handle has a track of 500, so the handle's centre runs from
  // -250 to 250.
  h->set_local_position({-track / 2 + m_value * track, h->local_position().y});
}

void Scrollbar::follow(const PointerEvent& e) {
  Object* h = handle.get();
  if (!h) return;
  const float local_x =
      (e.position.x - object().world_position().x) / std::max(object().world_scale().x, 1e-6f);
  const float track = object().size().x - h->size().x * h->scale().x;
  if (track <= 0) return;
  // A finger has no finer resolution than this; rounding keeps pixel arithmetic from turning an
  // exact 0.95 into 0.9499.
  const float v = (local_x - m_grab_offset + track / 2) / track;
  // Undoes place_handle(): on a track of 500, local_x 130 with grab offset 5 gives (125 + 250) /
  // 500 = 0.75. Past either end v leaves 0 to 1, and set_value() clamps it.
  set_value(std::round(v * 10000.f) / 10000.f);
}

void Scrollbar::on_pointer_down(PointerEvent& e) {
  Object* h = handle.get();
  m_grabbed = interactable && h && h->world_rect().contains(e.position);
  if (!m_grabbed) return;
  // The handle stays under the finger where it was touched.
  const float local_x =
      (e.position.x - object().world_position().x) / std::max(object().world_scale().x, 1e-6f);
  m_grab_offset = local_x - h->local_position().x;
}

void Scrollbar::on_begin_drag(PointerEvent& e) {
  if (interactable && m_grabbed) follow(e);
}

void Scrollbar::on_drag(PointerEvent& e) {
  if (interactable && m_grabbed) follow(e);
}

void Scrollbar::on_update(double) {
  // Repeated every frame because set_value() skips an unchanged value, while the bar or handle may
  // have been resized.
  place_handle();
}

// --- Trail -----------------------------------------------------------------------------------

void Trail::on_update(double dt) {
  // Ageing comes before adding, so a new dot starts at age 0. With emitting off the remaining dots
  // still age and expire.
  for (auto& d : m_dots) d.age += dt;
  std::erase_if(m_dots, [this](const Dot& d) { return d.age >= lifetime; });
  if (emitting) {
    const Vec2 here = object().world_position();
    if (m_dots.empty() || (m_dots.back().position - here).length() > spacing)
      m_dots.push_back({here, 0});
  }
  // Keeps frames coming until the last dot has expired.
  if (!m_dots.empty()) engine().request_frame();
}

}  // namespace nb
