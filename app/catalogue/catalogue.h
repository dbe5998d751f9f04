// The game's scene catalogue: every scene, its build index and the name `--scene` opens it by.
#pragma once

namespace nb {
class Engine;
}

namespace nb::app {

// Fills the engine's scene catalogue with every scene of the game.
void register_scenes(Engine& engine);

}  // namespace nb::app
