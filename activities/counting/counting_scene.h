// The counting scene's content: the playing field, the pictures and their layouts, the number
// pieces, the drop box, the boy, the win panel and the skip button, wired to the CountManager.
#pragma once

#include <array>
#include <string_view>

namespace nb {
class Engine;
class Object;
}  // namespace nb

namespace nb::activities {

// Display names of the nine picture kinds; each picture template is named after its kind.
inline constexpr std::array<std::string_view, 9> kItemNames = {
    "Apple", "Car", "Ball", "Star", "Duck", "Flower", "Balloon", "Butterfly", "Strawberry"};

void build_counting_scene(Engine& engine, Object& scene_root);

}  // namespace nb::activities
