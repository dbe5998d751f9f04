// The fish transition that hides every change of scene: two fish swim across the screen, a cover
// comes up behind them, the new scene is swapped in under the cover, and the end of the swim takes
// the cover away and allows navigation again.
#pragma once

#include <memory>

#include "platform/runtime.h"

namespace nb::app {

class FishAnim : public ComponentOf<FishAnim> {
 public:
  ObjRef rFish, lFish;
  // The full-screen cover.
  ObjRef Bluee;
  static CompRef<FishAnim> instance_FishAnim;
  // Navigation is allowed; every navigation control ignores taps while it is false.
  bool fish_Bool = false;

  // Runs the fish transition to a build index; ignored while a transition runs.
  void Next_Scene3(int Scene_No);
  void BlueON();
  // The start of every transition: navigation off, both swims from the start.
  void transition_start();
  // The swim over a change inside the scene (a menu giving way to its activity and back): the
  // transition start, the cover off now and up at 2 s, and `operation` of `caller` at 3 s, when
  // a scene load would have let the new scene appear.
  void swim_over(Component& caller, std::string_view operation);
  // Hold-and-release: cover off, 2 s, cover on, 1 s, then let the held load appear. Every scene
  // change behind the fish runs it, owned by whoever started the change.
  static Sequence hold_and_release(std::shared_ptr<SceneLoad> load);

  void on_create() override;
  void on_start() override { fish_Bool = true; }
  void on_remove() override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "FishAnim"; }
};

// On each fish; the swim calls both at its end.
class fishanimOff : public ComponentOf<fishanimOff> {
 public:
  // Switches off this fish and the cover.
  void fishAnimOff();
  // Navigation is allowed again.
  void Bool_on();
  const Operations& operations() const override;
  std::string_view type_name() const override { return "fishanimOff"; }
};

// Moments of the swim, in seconds from the transition start. The new scene is in at 3 s; the
// cover goes half a second later, once the fish have cleared the middle of the screen.
inline constexpr double kSwimSeconds = 3.5;

// Scene content: the transition object on its own canvas above every scene.
Object& add_fish_anim(Object& parent);

}  // namespace nb::app
