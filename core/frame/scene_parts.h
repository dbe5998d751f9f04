// Small pieces of scene content that many scenes are built from.
#pragma once

#include <string>

#include "platform/runtime.h"

namespace nb::app {

// A canvas at the reference size 1920x1080, blending width and height fit.
Object& add_canvas(Object& parent, std::string name, int sort_order = 0);

// A picture that lets touches through unless `touch`.
Object& add_picture(Object& parent, std::string name, std::string sprite, Vec2 at, Vec2 size,
                    bool touch = false);

// The same, placed by its anchor in the parent's rectangle and its offset from it.
Object& add_anchored_picture(Object& parent, std::string name, std::string sprite, Vec2 anchor,
                             Vec2 anchored, Vec2 size);

// A picture covering its whole parent, behind what follows it.
Object& add_backdrop(Object& parent, std::string name, std::string sprite);

// The game's friendly lettering: white with a blue outline.
Object& add_title(Object& parent, std::string name, std::string text, Vec2 at, float font_size);

}  // namespace nb::app
