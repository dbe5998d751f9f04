// UI components: canvas and scaler, images, labels, buttons, scroll view, scrollbar, touch group,
// trail. All sizes and positions under a canvas are canvas units; the canvas maps them to pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"
#include "platform/object.h"

namespace nb {

// Maps the reference resolution to any screen. The scale factor blends fitting the reference width
// (match 0) and fitting the reference height (match 1) in log space; weights beyond 0 and 1
// extrapolate.
class CanvasScaler : public ComponentOf<CanvasScaler> {
 public:
  Vec2 reference_resolution{1920, 1080};
  float match = 0.5f;

  float scale_factor_for(Vec2 screen) const;
  std::string_view type_name() const override { return "CanvasScaler"; }
};

// The root of a UI tree. Its object is sized to the screen in canvas units, centred on the screen.
class Canvas : public ComponentOf<Canvas> {
 public:
  // Canvases with a higher sort order draw above (and are hit before) lower ones.
  int sort_order = 0;

  // Screen pixels per canvas unit.
  float scale_factor() const { return m_scale_factor; }
  // Engine: refits the canvas to the screen.
  void fit(Vec2 screen);
  // The canvas that an object belongs to, or null.
  static Canvas* of(const Object& object);
  std::string_view type_name() const override { return "Canvas"; }

 private:
  float m_scale_factor = 1;
};

// An image: a sprite tinted by a colour. When enabled it is drawn and, with raycast on, it
// receives touches. A switched-off image neither draws nor receives touches.
class Image : public ComponentOf<Image> {
 public:
  std::string sprite;  // image asset name; empty draws a plain rectangle of `color`
  Color color;
  bool raycast = true;
  bool preserve_aspect = false;
  bool flip_x = false;
  // Texture offset in texture sizes, with the texture repeating (drifting clouds).
  Vec2 uv_offset;
  // How many times the texture repeats across the rectangle.
  Vec2 uv_repeat{1, 1};
  std::string_view type_name() const override { return "Image"; }
};

enum class Align { Left, Center, Right };

// A text label. Every change of its text is traced ("text <object name> <text>").
class Text : public ComponentOf<Text> {
 public:
  Text() = default;
  explicit Text(std::string text) : m_text(std::move(text)) {}

  const std::string& text() const { return m_text; }
  void set_text(std::string text);
  float font_size = 48;  // canvas units
  Color color{0.15f, 0.15f, 0.2f, 1};
  Align align = Align::Center;
  bool bold = true;
  // Outline colour; alpha 0 for none.
  Color outline{1, 1, 1, 0};
  bool raycast = false;
  std::string_view type_name() const override { return "Text"; }

 private:
  std::string m_text;
};

// Switches touch handling for a whole subtree; with blocks_touches off, the object and everything
// below it are transparent to touches. Alpha multiplies the subtree's drawing.
class TouchGroup : public ComponentOf<TouchGroup> {
 public:
  bool blocks_touches = true;
  float alpha = 1;
  // False when this object or an ancestor has a group that blocks nothing.
  static bool receives_touches(const Object& object);
  static float alpha_of(const Object& object);
  std::string_view type_name() const override { return "TouchGroup"; }
};

// A button: taps call its handlers while it is interactable. A disabled button draws dimmed.
class Button : public ComponentOf<Button>,
               public ClickHandler,
               public PointerDownHandler,
               public PointerUpHandler {
 public:
  bool interactable = true;
  std::vector<std::function<void()>> on_click_handlers;

  void add_listener(std::function<void()> handler) {
    on_click_handlers.push_back(std::move(handler));
  }
  void on_click(PointerEvent&) override;
  void on_pointer_down(PointerEvent&) override;
  void on_pointer_up(PointerEvent&) override;
  // Pressed look while a finger is on it.
  bool pressed() const { return m_pressed; }
  std::string_view type_name() const override { return "Button"; }

  // Copies keep no handlers: they belong to the scene that wired them.
  Button() = default;
  Button(const Button& other);

 private:
  bool m_pressed = false;
};

// A horizontal scroll view on a viewport object: its `content` child slides sideways. Position 0 is
// the content's left end at the viewport's left edge, 1 its right end at the right edge.
class ScrollView : public ComponentOf<ScrollView>,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler {
 public:
  ObjRef content;
  // Velocity left after a fling decays by this factor per second.
  float deceleration = 0.135f;
  // A fling starts no faster than this, in canvas units per second; 0 for no limit.
  float max_fling_speed = 0;
  std::vector<std::function<void(float)>> on_change;

  float position() const;
  void set_position(float position);
  // How far the content can move, in canvas units: its width beyond the viewport's.
  float travel() const;
  void on_begin_drag(PointerEvent&) override;
  void on_drag(PointerEvent&) override;
  void on_end_drag(PointerEvent&) override;
  void on_update(double dt) override;
  std::string_view type_name() const override { return "ScrollView"; }

 private:
  void place(float content_x);
  float m_velocity = 0;  // canvas units per second
  bool m_dragging = false;
  std::uint64_t m_drag_frame = 0;
  float m_last_position = -1;
};

// A horizontal scrollbar (slider) with a handle child. Value 0 has the handle at the left end,
// 1 at the right end. Value changes, by finger or by code, call the listeners once per change.
// Only a finger that went down on the handle slides it; a press on the track moves nothing, so a
// stray touch near the end cannot fire the slider.
class Scrollbar : public ComponentOf<Scrollbar>,
                  public PointerDownHandler,
                  public BeginDragHandler,
                  public DragHandler {
 public:
  ObjRef handle;
  bool interactable = true;
  std::vector<std::function<void(float)>> on_value_changed;

  float value() const { return m_value; }
  void set_value(float value);
  void on_pointer_down(PointerEvent&) override;
  void on_begin_drag(PointerEvent&) override;
  void on_drag(PointerEvent&) override;
  void on_update(double dt) override;
  std::string_view type_name() const override { return "Scrollbar"; }

  Scrollbar() = default;
  Scrollbar(const Scrollbar& other);

 private:
  void place_handle();
  void follow(const PointerEvent& event);
  float m_value = 0;
  float m_grab_offset = 0;
  bool m_grabbed = false;
};

// A trail effect: while emitting it leaves a fading row of dots behind its object.
class Trail : public ComponentOf<Trail> {
 public:
  bool emitting = false;
  double lifetime = 0.25;  // seconds a dot lasts
  float width = 60;        // canvas units
  float spacing = 2;       // screen pixels between dots
  Color color{1, 1, 1, 0.6f};
  std::string sprite = "trail_dot";

  struct Dot {
    Vec2 position;  // screen pixels
    double age = 0;
  };
  const std::vector<Dot>& dots() const { return m_dots; }
  void on_update(double dt) override;
  std::string_view type_name() const override { return "Trail"; }

 private:
  std::vector<Dot> m_dots;
};

}  // namespace nb
