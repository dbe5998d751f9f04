// The back sliders: the way out of every activity scene. The child drags the handle to the end
// (a stray tap never leaves), or presses the device's back key; leaving plays a farewell line and
// runs the fish transition back to the scene the slider names.
#pragma once

#include <vector>

#include "platform/runtime.h"

namespace nb::app {

// What the sliders that leave their scene share; each kind states its differences below.
template <class Derived>
class SceneBackSlider : public ComponentOf<Derived>,
                        public PointerDownHandler,
                        public PointerUpHandler {
 public:
  CompRef<Scrollbar> scrollbar;
  int BackToScene = 0;
  // Armed: the slider or the back key may start leaving.
  bool SceneSync_bool = false;

  void animOff();
  void load_syns();
  void on_start() override;
  void on_update(double dt) override;
  void on_pointer_down(PointerEvent&) override;
  void on_pointer_up(PointerEvent&) override;
  const Operations& operations() const override;

 protected:
  // Disarm, click, and leave a moment later.
  void fire();
  virtual void value_changed(float value) = 0;
  virtual void on_release() {}
  virtual void on_leaving() {}
};

// The general back slider, with a list of buttons that it disables on leaving.
class Back_Btn : public SceneBackSlider<Back_Btn> {
 public:
  std::vector<CompRef<Button>> categories;
  std::string_view type_name() const override { return "Back_Btn"; }

 protected:
  void value_changed(float value) override;
  void on_leaving() override;
};

// The practice scenes' back slider: no list of buttons; only an armed slider lets go of the
// handle's pulse when it reaches the end.
class P_Back_Btn : public SceneBackSlider<P_Back_Btn> {
 public:
  std::string_view type_name() const override { return "P_Back_Btn"; }

 protected:
  void value_changed(float value) override;
  void on_release() override;
};

// Scene content: a back slider of kind T in the top-left corner of `canvas`, leading to `scene`.
// The object is named after its component, so scripts can `slide Back_Btn 1`.
template <class T>
T& add_back_slider(Object& canvas, int scene);

}  // namespace nb::app
