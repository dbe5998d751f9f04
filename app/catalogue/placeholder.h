// Scenes of the catalogue whose screens are not in the game yet.
#pragma once

#include <string>

#include "platform/scene.h"

namespace nb::app {

// The sky and the scene's name, so that opening such a scene shows where one is.
SceneBuilder placeholder_scene(std::string name);

}  // namespace nb::app
