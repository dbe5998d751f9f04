#include "platform/input.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/ui.h"

namespace nb {

// No finger reaches farther than this off the screen. Bounding positions here keeps every sum,
// difference and speed derived from them finite, in the runtime and in game code alike.
constexpr float kFarthestPixels = 100000;

static bool sane(Vec2& position) {
  if (std::isnan(position.x) || std::isnan(position.y)) return false;
  position.x = std::clamp(position.x, -kFarthestPixels, kFarthestPixels);
  position.y = std::clamp(position.y, -kFarthestPixels, kFarthestPixels);
  return true;
}

void Input::pointer_down(int pointer, Vec2 position) {
  if (sane(position)) m_queue.push_back({Raw::Kind::Down, pointer, position});
}
void Input::pointer_move(int pointer, Vec2 position) {
  if (sane(position)) m_queue.push_back({Raw::Kind::Move, pointer, position});
}
void Input::pointer_up(int pointer, Vec2 position) {
  // A finger always lifts; without a position it lifts where it last was.
  m_queue.push_back({Raw::Kind::Up, pointer, position, !sane(position)});
}
void Input::back_key_released() {
  m_back_queued = true;
}

int Input::touch_count() const {
  return static_cast<int>(m_pointers.size());
}

Input::Pointer* Input::find_pointer(int id) {
  for (auto& p : m_pointers)
    if (p.id == id) return &p;
  return nullptr;
}

bool Input::receives_touch(const Object& o) {
  if (auto* image = o.get<Image>(); image && image->enabled() && image->raycast) return true;
  if (auto* text = o.get<Text>(); text && text->enabled() && text->raycast) return true;
  if (auto* tap = o.get<TapArea>(); tap && tap->enabled()) return true;
  return false;
}

Rect TapArea::area() const {
  const Rect drawn = object().world_rect();
  // Shrunk to nothing (an icon scaled to 0 while it waits its turn) it takes no touch, even at
  // the one point it still covers.
  if (drawn.empty()) return drawn;
  const Canvas* canvas = Canvas::of(object());
  const Vec2 least = min_size * (canvas ? canvas->scale_factor() : 1.f);
  return Rect::centered(drawn.center(), {std::max(drawn.w, least.x), std::max(drawn.h, least.y)});
}

static float distance_to(const Rect& r, Vec2 p) {
  const float dx = std::max({r.x - p.x, 0.f, p.x - r.right()});
  const float dy = std::max({r.y - p.y, 0.f, p.y - r.bottom()});
  return std::sqrt(dx * dx + dy * dy);
}

Object* Input::hit(Vec2 position) const {
  const auto list = m_engine.draw_list();
  // The tap area reaching the point whose drawing lies nearest, among those above the topmost
  // drawing under it.
  Object* reached = nullptr;
  float reached_distance = 0;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Object* o = it->object;
    if (!it->touchable || !receives_touch(*o)) continue;
    const Rect rect = o->world_rect();
    if (rect.empty()) continue;
    auto* tap = o->get<TapArea>();
    const bool tappable = tap && tap->enabled();
    // A finger on a picture keeps it; on anything else a picture reaching there above it wins.
    if (rect.contains(position)) return reached && !tappable ? reached : o;
    if (!tappable || !tap->area().contains(position)) continue;
    const float d = distance_to(rect, position);
    if (!reached || d < reached_distance) reached = o, reached_distance = d;
  }
  return reached;
}

// The nearest object from `from` upwards with an active component of handler type H.
template <class H>
static Object* handler_object(Object* from) {
  for (Object* o = from; o; o = o->parent()) {
    for (auto& c : o->components())
      if (dynamic_cast<H*>(c.get()) && c->active()) return o;
  }
  return nullptr;
}

// Sends to every active handler of type H on `target`.
template <class H, class F>
static void send_to(Object* target, F&& deliver) {
  if (!target || target->removing()) return;
  auto components = target->components();
  for (auto& c : components)
    if (auto* h = dynamic_cast<H*>(c.get()); h && c->active()) deliver(*h);
}

void Input::dispatch() {
  m_back_this_frame = m_back_queued;
  m_back_queued = false;
  auto queue = std::move(m_queue);
  m_queue.clear();
  for (const Raw& raw : queue) {
    switch (raw.kind) {
      case Raw::Kind::Down:
        handle_down(raw);
        break;
      case Raw::Kind::Move:
        handle_move(raw);
        break;
      case Raw::Kind::Up:
        handle_up(raw);
        break;
    }
  }
}

void Input::reset_for_scene_change() {
  // Fingers stay on the glass, but nothing they pressed survives the old scene.
  for (auto& p : m_pointers) {
    p.pressed.reset();
    p.press_hit.reset();
    p.drag_target.reset();
    p.dragging = false;
  }
}

void Input::handle_down(const Raw& raw) {
  if (find_pointer(raw.pointer)) return;
  if (!m_multi_touch && !m_pointers.empty()) return;
  Pointer p;
  p.id = raw.pointer;
  p.position = p.press_position = raw.position;
  Object* hit_object = hit(raw.position);
  p.press_hit = hit_object;
  m_pointers.push_back(p);

  PointerEvent event;
  event.pointer = raw.pointer;
  event.position = raw.position;
  if (hit_object) {
    if (auto* tap = hit_object->get<TapArea>(); tap && tap->active())
      send_to<TapHandler>(hit_object, [](TapHandler& h) { h.on_tap(); });
  }
  Object* down_target = handler_object<PointerDownHandler>(hit_object);
  // Clicks go to the nearest clickable, even when something nearer takes the pointer down.
  Object* click_target = handler_object<ClickHandler>(hit_object);
  find_pointer(raw.pointer)->pressed = down_target ? down_target : click_target;
  event.pressed = down_target;
  send_to<PointerDownHandler>(down_target,
                              [&](PointerDownHandler& h) { h.on_pointer_down(event); });
}

void Input::handle_move(const Raw& raw) {
  Pointer* p = find_pointer(raw.pointer);
  if (!p) return;
  PointerEvent event;
  event.pointer = raw.pointer;
  event.position = raw.position;
  event.delta = raw.position - p->position;
  p->position = raw.position;
  if (!p->dragging) {
    if (p->undraggable || (raw.position - p->press_position).length() < m_drag_threshold) return;
    Object* target = handler_object<BeginDragHandler>(p->press_hit.get());
    if (!target) target = handler_object<DragHandler>(p->press_hit.get());
    if (!target) {
      // Nothing here drags: the press stays a press (a click may still follow).
      p->undraggable = true;
      return;
    }
    p->dragging = true;
    p->drag_target = target;
    event.pressed = p->pressed;
    event.dragged = target;
    // The drag begins where the finger went down; the movement so far follows as a drag step.
    PointerEvent begin = event;
    begin.position = p->press_position;
    begin.delta = {};
    send_to<BeginDragHandler>(target, [&](BeginDragHandler& h) { h.on_begin_drag(begin); });
    event.delta = raw.position - p->press_position;
  }
  p = find_pointer(raw.pointer);
  if (!p) return;
  event.dragged = p->drag_target;
  event.pressed = p->pressed;
  send_to<DragHandler>(p->drag_target.get(), [&](DragHandler& h) { h.on_drag(event); });
}

void Input::handle_up(const Raw& given) {
  Pointer* found = find_pointer(given.pointer);
  if (!found) return;
  Pointer p = *found;
  Raw raw = given;
  if (raw.at_last_position) raw.position = p.position;
  std::erase_if(m_pointers, [&](const Pointer& q) { return q.id == raw.pointer; });

  PointerEvent event;
  event.pointer = raw.pointer;
  event.position = raw.position;
  event.delta = raw.position - p.position;
  event.pressed = p.pressed;
  event.dragged = p.dragging ? p.drag_target : ObjRef{};

  send_to<PointerUpHandler>(p.pressed.get(), [&](PointerUpHandler& h) { h.on_pointer_up(event); });
  Object* over = hit(raw.position);
  if (!p.dragging && p.pressed) {
    Object* click_target = handler_object<ClickHandler>(over);
    Object* pressed_click = handler_object<ClickHandler>(p.press_hit.get());
    if (click_target && click_target == pressed_click)
      send_to<ClickHandler>(click_target, [&](ClickHandler& h) { h.on_click(event); });
  }
  if (p.dragging) {
    if (p.drag_target) {
      Object* drop_target = handler_object<DropHandler>(over);
      send_to<DropHandler>(drop_target, [&](DropHandler& h) { h.on_drop(event); });
    }
    send_to<EndDragHandler>(p.drag_target.get(), [&](EndDragHandler& h) { h.on_end_drag(event); });
  }
}

}  // namespace nb
