// Compositing straight into a software target's pixels with a vectorised library, so that a
// frame costs about what moving its bytes costs. Pictures handed to it are premultiplied ARGB
// (or opaque RGB888); premultiplied texels also scale and turn without dark fringes. Builds
// without the library (the browser's) get no compositor and draw through SDL instead.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <memory>

namespace nb::sdl {

// A surface made on pixels of its own (owned_surface) frees them with itself.
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const {
    void* own = s && (s->flags & SDL_PREALLOC) && s->refcount == 1 ? s->userdata : nullptr;
    SDL_FreeSurface(s);
    std::free(own);
  }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct Rgba8 {
  Uint8 r = 255, g = 255, b = 255, a = 255;
  bool white() const { return r == 255 && g == 255 && b == 255; }
};

class Compositor {
 public:
  // A compositor on `target`'s pixels, or null where none can work on them (no library in this
  // build, or a pixel format it does not take). The surface must outlive it.
  static std::unique_ptr<Compositor> on(SDL_Surface* target);
  virtual ~Compositor() = default;

  // Every operation stays inside `clip` (whole pixels); null: the whole target.
  virtual void set_clip(const SDL_Rect* clip) = 0;
  // A rectangle of one colour, blended unless opaque.
  virtual void fill(const SDL_Rect& rect, Rgba8 colour) = 0;
  // A turned rectangle of one colour (corners in order around it), edges smoothed.
  virtual void fill_quad(const SDL_FPoint corners[4], Rgba8 colour) = 0;
  // The `from` part of `picture` drawn onto `to`, turned by `degrees` clockwise about `pivot`
  // (target pixels), mirrored left to right if asked, multiplied by `colour` (alpha included).
  // Whole-pixel copies at their own size take the fast straight path; `solid` says the part has
  // no transparent texel, so it is copied rather than blended.
  virtual void draw(SDL_Surface* picture, const SDL_Rect& from, const SDL_FRect& to, double degrees,
                    SDL_FPoint pivot, bool mirror, Rgba8 colour, bool solid = false) = 0;
  // Everything asked so far is in the target's pixels: an opaque copy may wait to be merged with
  // a blend over it. Before anything else reads or writes the target.
  virtual void finish() = 0;
  // Lets go of working memory (after a change of scene).
  virtual void trim() = 0;
};

// Multiplies colour by alpha in place, on an ARGB8888 surface.
void premultiply(SDL_Surface* argb);
// The same for `n` texels of a row; true when any of them is not opaque.
bool premultiply_row(Uint32* argb, int n);

// A premultiplied ARGB picture mirrored left to right if asked, then turned by `degrees`
// clockwise about its centre, filtered, on a canvas just large enough to hold it with the
// picture's centre at the canvas's centre. Null in builds without the compositing library.
SurfacePtr turned_picture(SDL_Surface* picture, double degrees, bool mirror);

}  // namespace nb::sdl
