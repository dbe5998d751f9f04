// The intro's bubble object. It lives for the whole process; its bubbles come with the intro.
#pragma once

#include "platform/object.h"

namespace nb::app {

class bubbleON : public ComponentOf<bubbleON> {
 public:
  static CompRef<bubbleON> instance_bubbleON;

  // A second copy loses only this behaviour: its object stays and survives scene changes too.
  void on_create() override;
  // Shows the bubble object; the scene number is not used.
  void Enable_Bubble(int Scene_No);
  std::string_view type_name() const override { return "bubbleON"; }
};

Object& add_bubble_on(Object& parent);

}  // namespace nb::app
