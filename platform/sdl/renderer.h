// Turns a frame's draw list into pixels on an SDL renderer. The window and the screenshots share
// it, so what a screenshot shows is what the window shows.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/render.h"
#include "platform/sdl/composite.h"
#include "platform/sdl/frame_cache.h"

namespace nb {
class Engine;
}

namespace nb::sdl {

using LogFn = std::function<void(std::string_view)>;

// How a renderer keeps its decoded pictures; decoding and scaling are the same on any thread.
struct PictureForm {
  bool software = false;       // opaque art becomes RGB888, ready to copy
  bool premultiplied = false;  // for compositing (else edges bled for SDL's blending)
  int max_w = 0, max_h = 0;    // the largest texture (0: no bound)
};
struct Decoded {
  // Null: not drawn (`note` says why), or made into copies without being kept (w above 0).
  std::shared_ptr<SDL_Surface> surface;
  int w = 0, h = 0;
  bool opaque = false;
  SDL_Rect visible{};  // the texels that are not fully transparent, as a box
  std::string note;    // a line for the debug log
};
struct ScaledShape {
  int w = 0, h = 0;
  bool flip = false, crop = false;
  std::uint32_t tint = 0xffffffff;
};
struct ScaledPicture {
  SurfacePtr pixels;  // null when made: nothing visible at this size
  SDL_Rect crop{};
  bool tinted = false;
  int solid_y = 0, solid_h = 0;
  bool made = false;
};
Decoded decode_picture(const std::string& name, const std::string& path, const PictureForm& form);
ScaledPicture scale_picture(SDL_Surface* source, const ScaledShape& shape);
// The copies a picture of that size and opacity is wanted at; none: its source is wanted.
using ShapesFor = std::function<std::vector<ScaledShape>(int w, int h, bool opaque)>;
struct DecodedCopies {
  Decoded decoded;                    // its size, opacity and visible box; no surface
  std::vector<ScaledPicture> copies;  // in the order of the shapes
  bool streamed = false;  // else nothing was made: decode_picture and scale_picture are needed
};
// A large picture decoded a row at a time straight into its copies, as decode_picture then
// scale_picture would make them, without its source ever being held whole. Only PNG files of the
// common kinds, for compositing.
DecodedCopies decode_scaled(const std::string& name, const std::string& path,
                            const PictureForm& form, const ShapesFor& shapes_for);

class Renderer {
 public:
  struct Options {
    // Keep a copy of each sprite at the size it is drawn, so a frame blits instead of scaling.
    // Only the software renderer gains from it; elsewhere it is ignored.
    bool prescale = true;
    // Frames a cached text or scaled sprite may stay unused before it is released.
    std::uint64_t idle_frames = 180;
    // The surface a software renderer draws on. Given, frames are composited straight into its
    // pixels where this build can (Compositor), and through the renderer elsewhere.
    SDL_Surface* target = nullptr;
    // A frame never waits for a scaled copy: a picture without one is drawn from its source
    // while a worker makes it. Screenshots leave it off, so that they never depend on a
    // worker's pace.
    bool copies_off_loop = false;
    // Called on a worker once it has made a picture (safe from any thread): a loop asleep on a
    // still screen wakes to draw what waited for it (pictures_ready).
    std::function<void()> wake;
  };

  // Larger images are refused with one log line: the largest of the game has 6.2 million.
  static constexpr long kMaxImagePixels = 4096L * 4096L;
  static constexpr std::uint32_t kUntinted = 0xffffffff;

  Renderer(SDL_Renderer* renderer, std::string assets_dir, LogFn log, Options options);
  Renderer(SDL_Renderer* renderer, std::string assets_dir, LogFn log)
      : Renderer(renderer, std::move(assets_dir), std::move(log), Options{}) {}
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears the target and draws the items back to front, all moved by `offset` pixels.
  void draw(const std::vector<DrawItem>& items, Vec2 offset = {});
  // What a whole frame may take from the pixels of an earlier one (the window's Backdrop): its
  // first `count` items are the same as when those pixels were kept.
  struct Under {
    std::size_t count = 0;
    // Their pixels are on the target already: not drawn again, though still in use.
    bool restored = false;
    // Else called once they are drawn and before the rest, to keep their pixels; not called when
    // an item above hides the whole screen (nothing under it is drawn then), nor when one of
    // them waits for a worker to decode its picture.
    std::function<void()> keep;
    // Restored, these pixels are drawn again from those items, and then kept (a change among
    // them in a small part of the screen).
    Rect mend;
  };
  void draw_layered(const std::vector<DrawItem>& items, const Under& under);
  // Draws on top of what is there, without clearing (overlays of the front end).
  void draw_over(const std::vector<DrawItem>& items, Vec2 offset = {});
  // Draws again only inside `areas` (whole pixels, not overlapping, as RedrawTracker gives
  // them): each is cleared and gets, back to front, the items that reach into it, so that it
  // ends up as a full draw would leave it.
  void draw_areas(const std::vector<DrawItem>& items, const std::vector<Rect>& areas);
  // The pixels an item may touch, its text measured as it is drawn and a decoded picture's
  // transparent margins left out (for RedrawTracker).
  Rect bounds(const DrawItem& item);
  // Draws on another SDL renderer of the same kind from now on (the window surface was made
  // anew), on `target` if it is a software renderer's surface: textures are made again, decoded
  // images are kept.
  void retarget(SDL_Renderer* renderer, SDL_Surface* target = nullptr);

  // The scene on screen and the one on its way (-1: none), before drawing a frame. What a scene
  // drew when last shown is made ready as soon as it is on its way again; when the scene changes,
  // what the new one does not draw is let go.
  void set_scenes(int shown, int coming);
  // The frame loop is about to sleep on a still screen: pictures the workers have made are taken
  // (their large sources let go), and what the last frame drawn did not use is let go now,
  // instead of after frames that a still screen never draws. Nothing while a scene is on its way.
  void let_go();

  // The size `text` takes at `px` pixels, without outline; zero when its font is missing.
  Vec2 measure_text(const std::string& text, float px, bool bold);

  bool software() const { return m_software; }
  bool prescaling() const { return m_software && m_options.prescale; }
  // Frames go straight into the target's pixels (Options::target).
  bool compositing() const { return m_comp != nullptr; }
  std::size_t cached_texts() const { return m_texts.size(); }
  std::size_t cached_scaled() const { return m_scaled.size(); }
  // Pictures are still being made off the frame loop, or wait to be taken at the next frame.
  bool preparing() const;
  // Takes what the workers made; true when a picture a frame left out until it was decoded (a
  // panel popping up) is decoded now. Where it lies is then drawn again by nothing else, should
  // its item no longer change: the caller draws the whole screen next.
  bool pictures_ready();
  // Bytes of pixels held: decoded sources, scaled copies, texts and turned copies.
  struct Held {
    std::size_t sources = 0, copies = 0, texts = 0, turned = 0;
  };
  Held held() const;

 private:
  struct Sprite {
    // Kept on the software renderer, to scale from; shared with the workers making copies.
    std::shared_ptr<SDL_Surface> surface;
    SDL_Texture* texture = nullptr;  // full-size texture, made when first needed
    int w = 0, h = 0;
    bool opaque = false;
    SDL_Rect visible{};  // Decoded::visible
    bool missing = false;
    std::uint64_t used = 0;  // the last drawn frame that needed the source or full texture
  };
  struct TextTexture {
    SDL_Texture* texture = nullptr;
    SurfacePtr picture;  // instead of the texture while compositing
    int w = 0, h = 0;    // the whole texture
    int pad = 0;         // outline width around the letters
  };
  struct Scaled {
    SDL_Texture* texture = nullptr;  // null (and no picture): nothing visible at this size
    SurfacePtr picture;              // instead of the texture while compositing
    SDL_Rect crop{};                 // the part of the w x h picture the texture holds
    bool tinted = false;             // the colour is in the texels already
    int solid_y = 0, solid_h = 0;    // rows of the texture with no transparency at all
  };
  // Sprite, width, height, flipped, cropped to what is visible, colour baked in (kUntinted: none).
  using ScaledKey = std::tuple<std::string, int, int, bool, bool, std::uint32_t>;
  // The scaled copy an image item is drawn from, for a sprite of that size and opacity.
  struct Copy {
    Rect rect;  // where it lands, whole pixels unless turned
    ScaledKey key;
    bool tiled = false;
    bool baked_alpha = false;  // the copy holds the item's alpha (else it is applied in drawing)
    bool wanted = false;       // worth a copy (else drawn from the source)
    bool valid = false;        // a positive repeat
  };
  static Copy copy_for(const DrawItem& item, Vec2 offset, int sprite_w, int sprite_h, bool opaque,
                       bool compositing);
  class Preparer;
  // Text, pixel size, alignment, bold, colour, outline colour.
  using TextKey = std::tuple<std::string, int, int, bool, std::uint32_t, std::uint32_t>;

  void draw_item(const DrawItem& item);
  void draw_rect(const DrawItem& item);
  void draw_image(const DrawItem& item);
  void draw_text(const DrawItem& item);
  PictureForm form() const;
  std::string path_of(const std::string& name) const;
  Sprite* install(const std::string& name, Decoded decoded);
  const Scaled* install_scaled(const ScaledKey& key, ScaledPicture picture);
  // Hands over what was made off the frame loop.
  void take_prepared();
  // An image hidden this frame under something opaque: its picture, scaled as it will be drawn,
  // is made off the frame loop, so that it is ready when the cover goes.
  // `scaled`: also the copy at the size it would be drawn now; `ahead`: for a scene on its way.
  // `kept`: for the change under way, kept until the next scene shows.
  void prepare(const DrawItem& item, bool scaled, bool ahead = false, bool kept = false);
  void set_clip(const SDL_Rect* clip);
  Sprite* sprite(const std::string& name);
  // The sprite with its decoded source, decoding it again if it was let go.
  Sprite* with_source(const std::string& name);
  void start_frame();
  void draw_frame(const std::vector<DrawItem>& items, const Under& under);
  // Draws the first `count` items again inside `area`, as draw_areas() does one area.
  void mend(const std::vector<DrawItem>& items, std::size_t count, const Rect& area, int out_w,
            int out_h);
  // Clears `area` unless an item hides it, and draws back to front, clipped to it, the items
  // (as many as `reach` holds, where each may touch) that reach into it, marking them `drawn`.
  // Leaves the clip on the area.
  void draw_area(const std::vector<DrawItem>& items, const std::vector<Rect>& reach,
                 const Rect& area, std::vector<char>& drawn, int out_w, int out_h);
  SDL_Texture* full_texture(Sprite& sprite);
  const Scaled* scaled_texture(const std::string& name, Sprite& sprite, int w, int h, bool flip,
                               bool crop, std::uint32_t tint);
  // In the window, a picture whose source was let go is not decoded again on the frame loop: its
  // copy at the size nearest, scaled to the item, stands in while a worker decodes the source or
  // makes the copy. False when no copy can stand in, or (`most` above 0) when the nearest is more
  // than `most` times larger or smaller. Without a copy in the item's colour, the plain one at
  // its size stands in (draw_retinted).
  bool draw_stand_in(const DrawItem& item, const Copy& copy, float most = 0);
  static constexpr float kNearCopy = 1.25f;
  // A colour with no copy yet (buttons dimmed as a change of scene starts, all in one frame) is
  // drawn from the plain copy at that size, the colour multiplied while drawing: a fraction of
  // the source scaled again. False when there is no such copy.
  bool draw_retinted(const DrawItem& item, const Copy& copy);
  void draw_copy(const DrawItem& item, const Copy& copy, const ScaledKey& key, const Scaled& from);
  // The cached copy of the same picture, flip, cut and colour whose size is nearest `key`'s,
  // marked as used, with its key in `found`; null when there is none.
  const Scaled* nearest_copy(const ScaledKey& key, ScaledKey& found);
  // A copy of the picture at some size is cached.
  bool has_copy(const std::string& name);
  Rect image_bounds(const DrawItem& item) const;
  bool covers_screen(const DrawItem& item);
  bool covers(const DrawItem& item, const Rect& area);
  void draw_visible(const DrawItem& item, int out_w, int out_h);
  // An item left as it stands this frame: its cached copies count as used.
  void keep(const DrawItem& item);
  TextKey text_key(const DrawItem& item, int px) const;
  // The pixels a single-line, unturned text will take, measured without making it (with a pixel
  // to spare); nothing for other texts, or when its font is missing.
  std::optional<Rect> text_reach(const DrawItem& item, int px);
  void read_renderer_info();
  SDL_FRect text_place(const DrawItem& item, const TextTexture& t) const;
  TTF_Font* font(bool bold, bool outline);
  const TextTexture* text_texture(const DrawItem& item, int px);
  void report_missing(const std::string& what);

  SDL_Renderer* m_renderer;
  std::string m_assets;
  LogFn m_log;
  Options m_options;
  bool m_software = false;
  std::unique_ptr<Compositor> m_comp;
  std::unique_ptr<Preparer> m_prep;
  int m_max_texture_w = 0, m_max_texture_h = 0;
  bool m_ttf = false;
  Vec2 m_offset;
  // While draw_areas runs: the area being drawn, which every clip must stay inside.
  SDL_Rect m_area{};
  bool m_in_area = false;
  std::map<std::string, Sprite, std::less<>> m_sprites;
  FrameCache<ScaledKey, Scaled> m_scaled;
  FrameCache<TextKey, TextTexture> m_texts;
  // Small pictures drawn turned while their size changes (the fish): the source turned by whole
  // steps of kTurnStep degrees and cut to its visible part, once, so that a frame only scales one
  // on the fast path instead of scaling and turning the source.
  struct Turned {
    SurfacePtr picture;   // null: nothing visible
    SDL_FPoint centre{};  // where the source's centre lies in it
  };
  using TurnedKey = std::tuple<std::string, int, bool>;  // sprite, steps, mirrored
  bool draw_turned(const DrawItem& item, Sprite& sprite);
  static Turned make_turned(SDL_Surface* source, double degrees, bool mirror);
  FrameCache<TurnedKey, Turned> m_turned;
  bool m_turned_drawn = false;  // in this frame
  static constexpr double kTurnStep = 1.0;
  // Steps either side of a missing turn asked for with it.
  static constexpr int kTurnsAhead = 8;
  static constexpr long kMaxTurnedPixels = 512L * 512L;
  TTF_Font* m_fonts[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  bool m_font_missing[2] = {false, false};
  std::set<std::string> m_reported;
  std::uint64_t m_drawn = 0;  // frames drawn, whole or in part
  // Sprites and scaled sizes drawn in the last frame (sorted, no repeats) and in this one (in the
  // order drawn): flat lists whose storage every frame reuses, where sets made and freed a node
  // for each item drawn.
  std::vector<std::string> m_names_last, m_names_now;
  std::vector<ScaledKey> m_sizes_last, m_sizes_now;
  bool drawn_last(const std::string& name) const;
  bool drawn_last(const ScaledKey& key) const;
  // Sprites whose size changed lately: the frame it last did.
  std::map<std::string, std::uint64_t, std::less<>> m_resized;
  // Per scene, an item of each picture it drew: what to make ready when it comes again.
  std::map<int, std::map<std::string, DrawItem>> m_scene_pictures;
  static constexpr int kChange = -2;  // in place of a scene: what the change itself draws
  int m_shown = -1, m_coming = -1;
  // The scene changed: in this many frames, let go of what that frame does not draw.
  int m_sweep_in = 0;
  bool m_deferred = false;  // this frame left a picture out until a worker has decoded it
  std::vector<std::string> m_left_out;  // pictures left out so, not reported ready yet
  std::uint64_t m_let_go_at = 0;        // the frame drawn when let_go() last swept
  std::set<ScaledKey> m_reserved;       // copies made for the coming scene, kept until it shows
  // Copies asked of the workers and not answered yet: a frame does not ask again for one under
  // way, which a second job would make again.
  std::set<ScaledKey> m_asked;
  std::set<std::string, std::less<>> m_reserved_sources;  // sources decoded for it
  // Sources a frame drew a stand-in for, decoded off the frame loop; taken when done.
  std::set<std::string, std::less<>> m_sources_wanted;
  // Per scene, the texts it drew (the first kTextsAhead): made a frame at a time while it is on
  // its way again, and kept until it shows.
  std::map<int, std::map<TextKey, DrawItem>> m_scene_texts;
  std::vector<DrawItem> m_texts_ahead;
  std::set<TextKey> m_reserved_texts;
  static constexpr std::size_t kTextsAhead = 64;
  void sweep();
  static constexpr std::uint64_t kSettleFrames = 30;
  // Bytes of sources let go since the heap last gave its free pages back.
  std::size_t m_untrimmed = 0;
  static constexpr std::size_t kTrimBytes = 256u << 10;
};

// The pixel an 0..1 colour channel becomes.
inline Uint8 to_byte(float c) {
  return static_cast<Uint8>(std::lround(std::clamp(c, 0.f, 1.f) * 255.f));
}

// Draws `items` with the software renderer on a new RGB surface of `width` x `height`.
SurfacePtr render_items(const std::vector<DrawItem>& items, int width, int height,
                        const std::string& assets_dir, LogFn log, Renderer::Options options,
                        std::string& error);

// The engine's current frame at its screen size, as the window would show it. Debug-log lines
// about missing assets are written once per engine, however many frames are rendered.
SurfacePtr render_frame(Engine& engine, const std::string& assets_dir, std::string& error);

// A rectangle of the given aspect ratio as large as fits in `box`, centred in it.
Rect fit_inside(Rect box, float aspect_w, float aspect_h);

}  // namespace nb::sdl
