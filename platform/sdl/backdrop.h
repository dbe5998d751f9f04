// The pixels of what has not changed, kept between whole frames of the window. While only what
// lies on top moves (the fish of a change of scene over a still one, the cover fading in), a
// frame copies the still part back instead of drawing it again: at 1080p a copy of the screen
// costs about 2 ms against 12 for its landscape drawn.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <functional>
#include <future>
#include <vector>

#include "platform/render.h"
#include "platform/sdl/composite.h"

namespace nb::sdl {

class Backdrop {
 public:
  struct Plan {
    std::size_t under = 0;  // the items under what changed
    bool restore = false;   // their pixels are kept: copied back, not drawn
    bool keep = false;      // else kept once drawn, for the frames after
    // Restored, then these pixels drawn again from those items (a cloud's step under the
    // fish) and kept anew; empty when nothing under them changed.
    Rect mend;
  };
  using Bounds = std::function<Rect(const DrawItem&)>;
  // Beyond this share of the screen a change under the kept items is drawn whole instead.
  static constexpr float kMendShare = 0.5f;
  // For a frame drawn whole: `items` now, `changed_from` the first that differs from the last
  // frame's. Kept pixels serve while the items they hold still begin the list and nothing under
  // them changed; when more lies under the change than they hold they are kept anew. A change
  // among the items they hold, within a small part of the `screen` (by `bounds`, where an item
  // was and is), is mended; a larger one keeps them anew at the height the frame before changed
  // from, so that the next frame finds them again.
  Plan plan(const std::vector<DrawItem>& items, std::size_t changed_from, const Bounds& bounds,
            Vec2 screen);
  // A frame drawn in parts changed from `changed_from`: the height the next whole frame keeps
  // at when something lower down changes in it.
  void note(std::size_t changed_from) { m_changed_from = changed_from; }
  // Copies `screen`, which has the first `under` of `items` drawn and nothing else; only the
  // `mended` pixels when the plan mended (the rest is what was restored from them).
  void keep(const SDL_Surface* screen, const std::vector<DrawItem>& items, std::size_t under,
            const Rect& mended = {});
  // Frames are about to move on `screen`: the memory to keep its pixels is made ready off the
  // frame loop, unless held already. Fresh memory costs the frame that first writes it dearly
  // (8 MB at 1080p, 8 ms more than a copy into memory in use), and that frame is already the
  // costliest of a change of scene.
  void prepare(const SDL_Surface* screen);
  // Puts the kept pixels back on `screen`; false (nothing done) if its size or format differs.
  bool restore(SDL_Surface* screen) const;
  // Frees them, and what prepare() made (the frame loop about to sleep, a new window surface).
  void drop();
  bool held() const { return m_pixels != nullptr; }
  bool prepared() const { return m_coming.valid() || !m_store.empty(); }

  // The first index at which `a` and `b` differ (the shorter's size when one begins the other).
  static std::size_t first_difference(const std::vector<DrawItem>& a,
                                      const std::vector<DrawItem>& b);

 private:
  SurfacePtr m_pixels;                       // over m_store
  std::vector<Uint8> m_store;                // every page already written
  std::future<std::vector<Uint8>> m_coming;  // the next m_store, being written
  std::vector<DrawItem> m_items;
  std::size_t m_changed_from = 0;  // the last plan's
};

}  // namespace nb::sdl
