// The two-scene intro: bubbles and a cover in the first scene (which also creates the objects that
// live for the whole process), the second scene swapped in behind the cover, and a fish
// transition from there to the home screen.
#pragma once

#include <memory>

#include "platform/runtime.h"

namespace nb::app {

class scene_1 : public ComponentOf<scene_1> {
 public:
  ObjRef bubble_objj;
  ObjRef bluee;

  void bubble_ON();
  void blueOn();
  void nextscene();
  const Operations& operations() const override;
  std::string_view type_name() const override { return "scene_1"; }

 private:
  Sequence loadScene2(std::shared_ptr<SceneLoad> load);
};

class scene_2 : public ComponentOf<scene_2> {
 public:
  ObjRef blueeOff;

  void on_start() override;
  void off_blueee();
  void Next_Scene();
  const Operations& operations() const override;
  std::string_view type_name() const override { return "scene_2"; }
};

void build_intro_scene1(Engine& engine, Object& scene_root);
void build_intro_scene2(Engine& engine, Object& scene_root);

}  // namespace nb::app
