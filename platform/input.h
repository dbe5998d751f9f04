// Input: pointers (mouse and fingers), taps and the back key.
//
// The front end queues raw pointer events in screen pixels; once per frame the engine turns them
// into events on objects. The object hit is the topmost by draw order under the pointer among
// touch receivers (an enabled Image with raycast on, an enabled TapArea); hidden objects and
// objects inside a TouchGroup that blocks nothing are passed over. A TapArea may reach beyond its
// drawing: a pointer in that reach, over nothing drawn above the area, hits the nearest such area
// (a pointer on a drawing keeps it). From the object hit, an event goes to the nearest object up
// the tree that has an enabled component handling it, and to every such component there.
//
// Order when a finger lifts after a drag: pointer up, drop (on the object under the finger), end
// of drag (on the dragged object). A click follows a pointer up on the object it went down on,
// unless a drag happened. A tap on a TapArea arrives when the pointer goes down.
#pragma once

#include <optional>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace nb {

struct PointerEvent {
  int pointer = 0;
  Vec2 position;   // screen pixels
  Vec2 delta;      // movement since the previous event of this pointer, screen pixels
  ObjRef pressed;  // the object that received the pointer down
  ObjRef dragged;  // the object being dragged, if any
};

struct PointerDownHandler {
  virtual void on_pointer_down(PointerEvent&) = 0;
  virtual ~PointerDownHandler() = default;
};
struct PointerUpHandler {
  virtual void on_pointer_up(PointerEvent&) = 0;
  virtual ~PointerUpHandler() = default;
};
struct ClickHandler {
  virtual void on_click(PointerEvent&) = 0;
  virtual ~ClickHandler() = default;
};
struct BeginDragHandler {
  virtual void on_begin_drag(PointerEvent&) = 0;
  virtual ~BeginDragHandler() = default;
};
struct DragHandler {
  virtual void on_drag(PointerEvent&) = 0;
  virtual ~DragHandler() = default;
};
struct EndDragHandler {
  virtual void on_end_drag(PointerEvent&) = 0;
  virtual ~EndDragHandler() = default;
};
struct DropHandler {
  virtual void on_drop(PointerEvent&) = 0;
  virtual ~DropHandler() = default;
};
struct TapHandler {
  virtual void on_tap() = 0;
  virtual ~TapHandler() = default;
};

// Marks an object as tappable (a world object's collider). Switch it off to stop taps.
class TapArea : public ComponentOf<TapArea> {
 public:
  // The least size the area takes, in units of its canvas and whatever the object's own scale,
  // centred on the object: a small picture stays a target a finger finds.
  Vec2 min_size{0, 0};

  // Where it takes touches, in screen pixels: the object's rectangle, grown to `min_size`.
  Rect area() const;
  std::string_view type_name() const override { return "TapArea"; }
};

class Engine;

class Input {
 public:
  explicit Input(Engine& engine) : m_engine(engine) {}

  // --- Fed by the front end or the headless driver (screen pixels) ---
  // Positions without a number (NaN) are dropped, and infinite or far-off ones are brought to
  // within 100000 pixels, so nothing downstream ever sees them.
  void pointer_down(int pointer, Vec2 position);
  void pointer_move(int pointer, Vec2 position);
  void pointer_up(int pointer, Vec2 position);
  void back_key_released();

  // --- Read by game code ---
  // Fingers (or a held mouse button) on the screen now.
  int touch_count() const;
  // The back key was released in the current frame.
  bool back_released() const { return m_back_this_frame; }
  // Off: only the first finger down counts, later ones are ignored until it lifts.
  void set_multi_touch(bool enabled) { m_multi_touch = enabled; }
  bool multi_touch() const { return m_multi_touch; }
  // Screen pixels a pointer must travel before a drag begins.
  void set_drag_threshold(float pixels) { m_drag_threshold = pixels; }

  // The topmost touch receiver under a screen point, or null.
  Object* hit(Vec2 position) const;
  // A touch receiver: an enabled Image or Text with raycast on, or an enabled TapArea.
  static bool receives_touch(const Object& object);

  // Engine: delivers what was queued since the last frame.
  void dispatch();
  // Something is queued for the next frame.
  bool pending() const { return !m_queue.empty() || m_back_queued; }
  // Engine: forgets pointers whose objects went with the old scene.
  void reset_for_scene_change();

 private:
  struct Raw {
    enum class Kind { Down, Move, Up } kind;
    int pointer;
    Vec2 position;
    bool at_last_position = false;  // an up whose own position was unusable
  };
  struct Pointer {
    int id = 0;
    Vec2 position;
    Vec2 press_position;
    ObjRef pressed;      // handler object of pointer down (and click target)
    ObjRef press_hit;    // object hit at pointer down
    ObjRef drag_target;  // handler object of the drag
    bool dragging = false;
    bool undraggable = false;
  };
  void handle_down(const Raw& raw);
  void handle_move(const Raw& raw);
  void handle_up(const Raw& raw);
  Pointer* find_pointer(int id);

  Engine& m_engine;
  std::vector<Raw> m_queue;
  std::vector<Pointer> m_pointers;
  bool m_back_queued = false;
  bool m_back_this_frame = false;
  bool m_multi_touch = true;
  float m_drag_threshold = 8;
};

}  // namespace nb
