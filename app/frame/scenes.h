// The game's scene catalogue.
#pragma once

namespace nb {
class Engine;
}

namespace nb::app {

// Fills the engine's scene catalogue with every scene of the game.
void register_scenes(Engine& engine);

}  // namespace nb::app
