// The back sliders: the way out of every activity scene. The child drags the handle to the end
// (a stray tap never leaves), or presses the device's back key; leaving plays a farewell line and
// runs the fish transition back to the scene the slider names.
#pragma once

#include <memory>
#include <vector>

#include "platform/runtime.h"

namespace nb::app {

// What every back slider shares: the handle's pulse while a finger is on it, the back key, the
// slider locked while a transition runs, and leaving a moment after it fires. Each kind names its
// armed flag, says when a slide fires, and what leaving does.
class BackSlider : public Component, public PointerDownHandler, public PointerUpHandler {
 public:
  CompRef<Scrollbar> scrollbar;

  void animOff();
  void load_syns();
  void on_start() override;
  void on_update(double dt) override;
  void on_pointer_down(PointerEvent&) override;
  void on_pointer_up(PointerEvent&) override;
  const Operations& operations() const override;

 protected:
  // Armed: the slider or the back key may start leaving.
  virtual bool& armed() = 0;
  virtual void value_changed(float value) = 0;
  virtual void on_release() {}
  // How long after firing "load_syns" runs.
  virtual double fire_delay() const { return 0.1; }
  // No transition runs and the slider is disarmed: go.
  virtual void leave() = 0;
  // Disarm, click, and leave a moment later.
  void fire();
};

// Supplies clone() and the class's identity for a concrete slider.
template <class Derived>
class BackSliderOf : public BackSlider {
 public:
  BackSliderOf() { m_type_tag = type_tag<Derived>(); }
  std::shared_ptr<Component> clone() const override {
    return std::make_shared<Derived>(static_cast<const Derived&>(*this));
  }
};

// The sliders that leave their scene for the one they name, behind the fish transition.
template <class Derived>
class SceneBackSlider : public BackSliderOf<Derived> {
 public:
  int BackToScene = 0;
  bool SceneSync_bool = false;

 protected:
  bool& armed() override { return SceneSync_bool; }
  void leave() override;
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
