// The back sliders: the way out of every activity scene. The child drags the handle to the end
// (a stray tap never leaves), or presses the device's back key; leaving plays a farewell line and
// runs the fish transition back to the scene the slider names.
#pragma once

#include <memory>
#include <vector>

#include "platform/runtime.h"

namespace nb::app {

// Behaviour shared by the sliders that leave their scene. Each variant states its differences
// (threshold handling, the buttons it disables, its log line) in its own few lines.
class SceneBackSlider {
 protected:
  // The slider is pressed: its "backAnim" runs while the finger is on it.
  static void set_back_anim(Component& self, bool on);
  // Finds the slider on the same object and listens to it.
  static CompRef<Scrollbar> attach(Component& self, std::function<void(float)> on_value);
  // Disarm, play the click and leave shortly after ("load_syns").
  static void fire(Component& self, bool& armed, double delay);
  // The common part of `load_syns`: false when a transition runs (the caller re-arms).
  static bool leave(Component& self, bool& armed, int back_to_scene);
};

// The general back slider, with a list of buttons that it disables on leaving.
class Back_Btn : public ComponentOf<Back_Btn>, public SceneBackSlider, public PointerDownHandler, public PointerUpHandler {
 public:
  CompRef<Scrollbar> scrollbar;
  int BackToScene = 0;
  bool SceneSync_bool = false;
  std::vector<CompRef<Button>> categories;

  void animOff();
  void load_syns();
  void on_start() override;
  void on_update(double dt) override;
  void on_pointer_down(PointerEvent&) override;
  void on_pointer_up(PointerEvent&) override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "Back_Btn"; }

 private:
  void value_changed(float value);
};

// The practice scenes' back slider: like Back_Btn without the list of buttons.
class P_Back_Btn : public ComponentOf<P_Back_Btn>, public SceneBackSlider, public PointerDownHandler, public PointerUpHandler {
 public:
  CompRef<Scrollbar> scrollbar;
  int BackToScene = 0;
  bool SceneSync_bool = false;

  void animOff();
  void load_syns();
  void on_start() override;
  void on_update(double dt) override;
  void on_pointer_down(PointerEvent&) override;
  void on_pointer_up(PointerEvent&) override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "P_Back_Btn"; }

 private:
  void value_changed(float value);
};

// Scene content: a back slider of kind T in the top-left corner of `canvas`, leading to `scene`.
// The object is named after its component, so scripts can `slide Back_Btn 1`.
template <class T>
T& add_back_slider(Object& canvas, int scene);

}  // namespace nb::app
