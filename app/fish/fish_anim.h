// The fish transition that hides every change of scene. For now only its navigation flag: the
// animation, the cover and the held scene load come with the scene transitions.
#pragma once

#include "platform/object.h"

namespace nb::app {

class FishAnim : public ComponentOf<FishAnim> {
 public:
  // Navigation is allowed; every navigation control ignores taps while it is false.
  bool fish_Bool = false;

  static CompRef<FishAnim> instance_FishAnim;

  void on_create() override;
  void on_start() override { fish_Bool = true; }
  std::string_view type_name() const override { return "FishAnim"; }
};

Object& add_fish_anim(Object& parent);

}  // namespace nb::app
