// The scene the app starts in (build index 0): it creates the objects that live for the whole
// process. Until the intro and the home screen exist, it shows a title card while the start-up
// clip plays and then goes on to the counting activity.
#pragma once

#include "platform/runtime.h"

namespace nb::app {

class FirstScene : public ComponentOf<FirstScene> {
 public:
  // Where the app goes once the start-up clip has been said.
  int next_scene = 0;

  void on_start() override;
  std::string_view type_name() const override { return "FirstScene"; }

 private:
  Sequence go_on();
};

void build_first_scene(Engine& engine, Object& scene_root);

// A scene that is not built yet: the sky and its name, so that opening it shows where one is.
SceneBuilder placeholder_scene(std::string name);

}  // namespace nb::app
