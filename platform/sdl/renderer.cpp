#include "platform/sdl/renderer.h"

#include <SDL_image.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef NUMBLOOM_LIBPNG
#include <png.h>
#endif

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>
#include <mutex>
#include <numbers>
#include <optional>
#include <thread>

#include "platform/engine.h"
#include "platform/image_downloads.h"
#include "platform/sdl/rows.h"
#include "platform/sdl/tiling.h"

namespace nb::sdl {

namespace {

// Scaled copies and text textures together stay below this many bytes; the least recently used
// go first. Sized so that a full-screen layer or two at 4K still fit.
constexpr std::size_t kScaledBudget = 96u << 20;
constexpr std::size_t kTextBudget = 24u << 20;
constexpr std::size_t kTurnedBudget = 32u << 20;
// Scaled copies larger than this are not made; the sprite is scaled while drawing instead.
constexpr long kMaxScaledPixels = 16l << 20;
// Decoded sources at least this large are let go once no frame needs them (their scaled copies
// draw): a landscape layer costs tens of megabytes, decoding it again some tens of milliseconds.
constexpr std::size_t kKeptSourceBytes = 2u << 20;

}  // namespace

bool png_size(const std::string& path, int& w, int& h);

namespace {

void destroy_texture(SDL_Texture*& t) {
  if (t) SDL_DestroyTexture(t);
  t = nullptr;
}

std::uint32_t pack(const Color& c) {
  return std::uint32_t{to_byte(c.r)} << 24 | std::uint32_t{to_byte(c.g)} << 16 |
         std::uint32_t{to_byte(c.b)} << 8 | std::uint32_t{to_byte(c.a)};
}

// Fully transparent texels take the colour of their visible neighbours, so that filtering while
// scaling blends edges towards the art's own colour instead of towards black.
void bleed_edges(SDL_Surface* s) {
  const int w = s->w, h = s->h;
  auto* px = static_cast<Uint32*>(s->pixels);
  const int stride = s->pitch / 4;
  std::vector<Uint32> fixed;
  std::vector<int> where;
  // Rows far from any visible texel (a landscape's empty sky) have nothing to take colour from.
  std::vector<char> visible(static_cast<std::size_t>(h) + 2, 0);
  for (int y = 0; y < h; ++y)
    visible[static_cast<std::size_t>(y) + 1] =
        std::any_of(px + y * stride, px + y * stride + w, [](Uint32 p) { return p >> 24; });
  for (int y = 0; y < h; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) + 1;
    if (!visible[row - 1] && !visible[row] && !visible[row + 1]) continue;
    for (int x = 0; x < w; ++x) {
      if (px[y * stride + x] >> 24) continue;
      unsigned r = 0, g = 0, b = 0, n = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const Uint32 p = px[ny * stride + nx];
          if (!(p >> 24)) continue;
          r += (p >> 16) & 0xff;
          g += (p >> 8) & 0xff;
          b += p & 0xff;
          ++n;
        }
      }
      if (!n) continue;
      fixed.push_back((r / n) << 16 | (g / n) << 8 | (b / n));
      where.push_back(y * stride + x);
    }
  }
  for (std::size_t i = 0; i < where.size(); ++i) px[where[i]] = fixed[i];
}

// Multiplies every texel by a colour (0xRRGGBBAA), as drawing with that colour would.
void tint_texels(SDL_Surface* s, std::uint32_t tint) {
  const std::uint32_t tr = tint >> 24, tg = (tint >> 16) & 0xff, tb = (tint >> 8) & 0xff,
                      ta = tint & 0xff;
  auto times = [](std::uint32_t v, std::uint32_t by) { return (v * by + 127) / 255; };
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const Uint32 p = row[x];
      row[x] = times(p >> 24, ta) << 24 | times((p >> 16) & 0xff, tr) << 16 |
               times((p >> 8) & 0xff, tg) << 8 | times(p & 0xff, tb);
    }
  }
}

bool fully_opaque(const SDL_Surface* s) {
  const auto* px = static_cast<const Uint32*>(s->pixels);
  const int stride = s->pitch / 4;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      if ((px[y * stride + x] >> 24) != 0xff) return false;
  return true;
}

void flip_rows(SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    std::reverse(row, row + s->w);
  }
}

// A w x h surface on pixels from malloc, which it frees (or, on failure, which are freed now):
// cut down in place and shrunk with realloc, it needs no second buffer.
SurfacePtr owned_surface(void* pixels, int w, int h, Uint32 format) {
  SDL_Surface* s =
      pixels ? SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, format) : nullptr;
  if (!s) {
    std::free(pixels);
    return nullptr;
  }
  s->userdata = pixels;
  return SurfacePtr(s);
}

// `owned`: on pixels of its own (owned_surface).
SurfacePtr stretched(SDL_Surface* src, int w, int h, bool owned = false) {
  SurfacePtr out(
      owned ? owned_surface(std::malloc(static_cast<std::size_t>(w) * h * 4), w, h,
                            src->format->format)
            : SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, src->format->format)));
  if (!out) return nullptr;
  if (w == src->w && h == src->h) {
    for (int y = 0; y < h; ++y)
      std::memcpy(static_cast<Uint8*>(out->pixels) + y * out->pitch,
                  static_cast<Uint8*>(src->pixels) + y * src->pitch,
                  static_cast<std::size_t>(w) * 4);
  } else if (SDL_SoftStretchLinear(src, nullptr, out.get(), nullptr) != 0) {
    return nullptr;
  }
  return out;
}

// The smallest rectangle holding every texel that is not fully transparent; empty if none. Only
// the transparent margins are read, and each row only as far as the box already reaches.
SDL_Rect visible_box(const SDL_Surface* s) {
  auto row = [s](int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
  };
  auto seen = [](Uint32 p) { return (p >> 24) != 0; };
  auto any = [&](int y) { return std::any_of(row(y), row(y) + s->w, seen); };
  int y0 = 0, y1 = s->h - 1;
  while (y0 < s->h && !any(y0)) ++y0;
  if (y0 == s->h) return {0, 0, 0, 0};
  while (!any(y1)) --y1;
  int x0 = s->w, x1 = -1;
  for (int y = y0; y <= y1; ++y) {
    const Uint32* r = row(y);
    x0 = static_cast<int>(std::find_if(r, r + x0, seen) - r);
    for (int x = s->w - 1; x > x1; --x)
      if (seen(r[x])) {
        x1 = x;
        break;
      }
  }
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The longest run of rows without a single texel of transparency: first row and count.
std::pair<int, int> solid_rows(const SDL_Surface* s) {
  int best_y = 0, best = 0, run_y = 0, run = 0;
  for (int y = 0; y < s->h; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    const bool solid = std::all_of(row, row + s->w, [](Uint32 p) { return (p >> 24) == 0xff; });
    if (!solid) {
      run = 0;
      continue;
    }
    if (run++ == 0) run_y = y;
    if (run > best) best = run, best_y = run_y;
  }
  return {best_y, best};
}

SDL_Texture* make_texture(SDL_Renderer* r, SDL_Surface* s) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  return t;
}

bool usable(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h) &&
         r.w > 0 && r.h > 0;
}

SDL_FRect frect(const Rect& r) {
  return {r.x, r.y, r.w, r.h};
}

// Edges on whole pixels. The software renderer would truncate position and size on its own, and
// the accelerated one would blur the edges, so both draw the same pixels this way.
Rect snapped(const Rect& r) {
  const float x0 = std::round(r.x), y0 = std::round(r.y);
  const float x1 = std::max(x0 + 1, std::round(r.x + r.w)),
              y1 = std::max(y0 + 1, std::round(r.y + r.h));
  return {x0, y0, x1 - x0, y1 - y0};
}

// A copy sized as the picture is, unsnapped, may fall a pixel short of the snapped rectangle: its
// last column and row are drawn again there, so that pictures meeting edge to edge still meet. One
// a pixel longer is clipped to the rectangle.
void make_up_last_pixel(std::vector<TilePiece>& pieces, std::vector<bool>& solid,
                        const SDL_Rect& crop, int w, int h, const Rect& r) {
  const int short_w = static_cast<int>(r.w) - w, short_h = static_cast<int>(r.h) - h;
  const bool right = short_w > 0 && crop.x + crop.w == w,
             bottom = short_h > 0 && crop.y + crop.h == h;
  if (!right && !bottom) return;
  const std::size_t n = pieces.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TilePiece p = pieces[i];
    const bool last_row = bottom && p.sy + p.sh == crop.h;
    const bool is_solid = solid[i];
    auto add = [&](int sx, int sy, int sw, int sh, Rect dst) {
      pieces.push_back({sx, sy, sw, sh, dst});
      solid.push_back(is_solid);
    };
    if (right)
      add(crop.w - 1, p.sy, 1, p.sh,
          {p.dst.x + static_cast<float>(p.sw), p.dst.y, static_cast<float>(short_w), p.dst.h});
    if (last_row)
      add(0, crop.h - 1, crop.w, 1,
          {p.dst.x, p.dst.y + static_cast<float>(p.sh), static_cast<float>(crop.w),
           static_cast<float>(short_h)});
    if (right && last_row)
      add(crop.w - 1, crop.h - 1, 1, 1,
          {p.dst.x + static_cast<float>(p.sw), p.dst.y + static_cast<float>(p.sh),
           static_cast<float>(short_w), static_cast<float>(short_h)});
  }
}

}  // namespace

// Pictures decoded (and scaled as they will be drawn) off the frame loop, on worker threads that
// sleep while there is nothing to do; the renderer takes what is done at the start of a frame.
// Without threads (the browser) one picture is made per frame on the loop instead.
class Renderer::Preparer {
 public:
  struct Job {
    std::string name, path;
    DrawItem item;  // how it will be drawn
    Vec2 offset;
    PictureForm form;
    bool prescale = false;
    std::uintmax_t bytes = 0;  // of the file: the largest take longest and go first
    bool ahead = false;        // for a scene still on its way: after everything needed sooner
    bool kept = false;         // for a change of scene: survives it
    // The sprite's decoded source, when at hand: copies are made from it, not decoded again.
    std::shared_ptr<SDL_Surface> source = nullptr;
    bool opaque = false;   // that source's
    bool large = false;    // its source is large: made one such at a time
    bool turning = false;  // a turned copy of the source instead
    TurnedKey turn = {};
    // Copies at other sizes asked for while it waited, made from the same decoding.
    std::vector<std::pair<DrawItem, Vec2>> more = {};
  };
  struct Done {
    std::string name;
    PictureForm form;
    Decoded decoded;
    std::vector<std::pair<ScaledKey, ScaledPicture>> copies;
    bool from_source = false;  // kept for a change, and drawn from its source, not a copy
    bool turned = false;
    TurnedKey turn = {};
    Turned turned_copy;
  };

  Preparer(int threads, std::function<void()> wake) : m_done_wake(std::move(wake)) {
    // SDL keeps an error text per thread, freed only for threads it started itself.
    for (int i = 0; i < threads; ++i)
      m_threads.emplace_back([this] {
        work();
        SDL_TLSCleanup();
      });
  }
  ~Preparer() {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) t.join();
  }

  void add(Job job) {
    {
      std::lock_guard lock(m_mutex);
      // A picture is decoded once at a time (a landscape layer takes tens of megabytes): a
      // queued decoding also makes the copies asked for since.
      if (auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                                 [&](const Job& j) { return j.name == job.name; });
          it != m_jobs.end()) {
        it->kept = it->kept || job.kept;
        if (!job.prescale) return;
        if (!it->prescale) {
          it->item = job.item;
          it->offset = job.offset;
          it->prescale = true;
        } else if (!(it->item == job.item && it->offset == job.offset) &&
                   std::none_of(it->more.begin(), it->more.end(),
                                [&](const auto& m) {
                                  return m.first == job.item && m.second == job.offset;
                                }) &&
                   it->more.size() < kMoreCopies) {
          it->more.emplace_back(job.item, job.offset);
        }
        return;
      }
      // Under way already, its decoding serves a plain request, and the copies it makes serve
      // a request for one of them; another copy waits for it to end.
      if (m_names.count(job.name) && !job.prescale) return;
      if (auto made = m_making.find(job.name);
          made != m_making.end() &&
          std::any_of(made->second.begin(), made->second.end(),
                      [&](const auto& m) { return m.first == job.item && m.second == job.offset; }))
        return;
      m_names.insert(job.name);
      std::error_code ec;
      job.bytes = std::filesystem::file_size(job.path, ec);
      int w = 0, h = 0;
      if (job.source)
        w = job.source->w, h = job.source->h;
      else if (!png_size(job.path, w, h))
        w = h = 0;
      job.large = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 >= kKeptSourceBytes;
      auto at = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const Job& j) {
        return j.ahead != job.ahead ? j.ahead : j.bytes < job.bytes;
      });
      m_jobs.insert(at, std::move(job));
    }
    m_wake.notify_one();
  }

  // Waits until the picture called `name` is done; false if it was never asked for. One still
  // queued is made here and now rather than after everything queued before it.
  bool wait_for(const std::string& name) {
    std::unique_lock lock(m_mutex);
    if (!m_names.count(name)) return false;
    if (auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                               [&](const Job& j) { return j.name == name; });
        it != m_jobs.end()) {
      Job job = std::move(*it);
      m_jobs.erase(it);
      making(job);
      lock.unlock();
      finish(make(job));
      return true;
    }
    if (m_threads.empty()) return true;
    m_finished.wait(lock, [&] {
      return std::any_of(m_done.begin(), m_done.end(),
                         [&](const Done& d) { return d.name == name; });
    });
    return true;
  }

  bool busy() {
    std::lock_guard lock(m_mutex);
    return !m_jobs.empty() || !m_busy.empty() || !m_done.empty();
  }

  // A new scene: what was asked for the one gone is not made after all.
  void drop_unkept() {
    std::lock_guard lock(m_mutex);
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
      if (it->kept) {
        ++it;
        continue;
      }
      if (auto name = m_names.find(it->name); name != m_names.end()) m_names.erase(name);
      it = m_jobs.erase(it);
    }
  }

  std::vector<Done> take() {
    if (m_threads.empty()) step();
    std::lock_guard lock(m_mutex);
    std::vector<Done> out = std::move(m_done);
    m_done.clear();
    for (const Done& d : out) {
      if (auto it = m_names.find(d.name); it != m_names.end()) m_names.erase(it);
      m_making.erase(d.name);
    }
    return out;
  }

 private:
  Done make(const Job& job) {
    Done d;
    d.name = job.name;
    d.form = job.form;
    if (job.turning) {
      d.turned = true;
      d.turn = job.turn;
      d.turned_copy =
          make_turned(job.source.get(), std::get<1>(job.turn) * kTurnStep, std::get<2>(job.turn));
      return d;
    }
    if (!job.source) {
      // Decoded by an earlier job and still held (its copies under way or not yet taken):
      // shared, not decoded again.
      {
        std::lock_guard lock(m_mutex);
        if (auto it = m_decoded.find(job.name);
            it != m_decoded.end() && it->second.form.software == job.form.software &&
            it->second.form.premultiplied == job.form.premultiplied) {
          d.decoded.surface = it->second.source.lock();
          d.decoded.opaque = it->second.opaque;
          d.decoded.visible = it->second.visible;
        }
      }
      if (!d.decoded.surface && job.prescale && job.large && streamed(job, d)) return d;
      if (!d.decoded.surface) {
        d.decoded = decode_picture(job.name, job.path, job.form);
        std::lock_guard lock(m_mutex);
        std::erase_if(m_decoded, [](const auto& e) { return e.second.source.expired(); });
        if (d.decoded.surface)
          m_decoded[job.name] = {d.decoded.surface, d.decoded.opaque, d.decoded.visible, job.form};
      }
    }
    SDL_Surface* s = job.source ? job.source.get() : d.decoded.surface.get();
    const bool opaque = job.source ? job.opaque : d.decoded.opaque;
    if (job.prescale && s) {
      for (const auto& [item, offset] : copies_of(job)) {
        const Copy c = copy_for(item, offset, s->w, s->h, opaque, job.form.premultiplied);
        if (c.valid && !c.wanted && job.kept) d.from_source = true;
        if (!c.valid || !c.wanted ||
            std::any_of(d.copies.begin(), d.copies.end(),
                        [&](const auto& done) { return done.first == c.key; }))
          continue;
        const auto& [name, w, h, flip, crop, tint] = c.key;
        d.copies.emplace_back(c.key, scale_picture(s, {w, h, flip, crop, tint}));
      }
    }
    return d;
  }
  static std::vector<std::pair<DrawItem, Vec2>> copies_of(const Job& job) {
    std::vector<std::pair<DrawItem, Vec2>> wanted = job.more;
    wanted.emplace(wanted.begin(), job.item, job.offset);
    return wanted;
  }
  // A large picture read a row at a time straight into the copies asked for, so that its source
  // is never held whole; false when it has to be decoded whole (a copy at its own size is its
  // source, or the file is of a kind read only whole).
  static bool streamed(const Job& job, Done& d) {
    std::vector<ScaledKey> keys;
    const ShapesFor shapes_for = [&](int w, int h, bool opaque) {
      std::vector<ScaledShape> shapes;
      keys.clear();
      for (const auto& [item, offset] : copies_of(job)) {
        const Copy c = copy_for(item, offset, w, h, opaque, job.form.premultiplied);
        if (!c.valid) continue;
        if (!c.wanted) return std::vector<ScaledShape>{};
        if (std::find(keys.begin(), keys.end(), c.key) != keys.end()) continue;
        keys.push_back(c.key);
        shapes.push_back({std::get<1>(c.key), std::get<2>(c.key), std::get<3>(c.key),
                          std::get<4>(c.key), std::get<5>(c.key)});
      }
      return shapes;
    };
    DecodedCopies made = decode_scaled(job.name, job.path, job.form, shapes_for);
    if (!made.streamed) return false;
    d.decoded = std::move(made.decoded);
    for (std::size_t i = 0; i < keys.size(); ++i)
      d.copies.emplace_back(keys[i], std::move(made.copies[i]));
    return true;
  }
  void finish(Done done) {
    {
      std::lock_guard lock(m_mutex);
      m_done.push_back(std::move(done));
    }
    m_finished.notify_all();
  }
  void step() {
    std::unique_lock lock(m_mutex);
    if (m_jobs.empty()) return;
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    making(job);
    lock.unlock();
    finish(make(job));
  }
  void work() {
    for (;;) {
      std::unique_lock lock(m_mutex);
      auto next = m_jobs.end();
      // Pictures of tens of megabytes are decoded and scaled one at a time: their buffers
      // together would be the game's peak (a landscape's layers arriving at once).
      m_wake.wait(lock, [&] {
        next = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const Job& j) {
          return !m_busy.count(j.name) && !(j.large && m_large);
        });
        return m_stop || next != m_jobs.end();
      });
      if (m_stop) return;
      Job job = std::move(*next);
      m_jobs.erase(next);
      m_busy.insert(job.name);
      making(job);
      m_large += job.large;
      lock.unlock();
      Done done = make(job);
      lock.lock();
      m_large -= job.large;
      m_busy.erase(job.name);
      m_done.push_back(std::move(done));
      lock.unlock();
      m_finished.notify_all();
      m_wake.notify_all();  // a job of the same picture may wait for this one
      if (m_done_wake) m_done_wake();
    }
  }

  std::function<void()> m_done_wake;

  std::mutex m_mutex;
  std::condition_variable m_wake, m_finished;
  std::deque<Job> m_jobs;
  std::vector<Done> m_done;
  std::multiset<std::string> m_names;  // asked for and not yet taken
  // Sources the workers decoded, while anything else holds them.
  struct Held {
    std::weak_ptr<SDL_Surface> source;
    bool opaque = false;
    SDL_Rect visible{};
    PictureForm form;
  };
  std::map<std::string, Held> m_decoded;
  std::set<std::string> m_busy;  // being made
  // The copies asked of jobs under way or done and not yet taken, by picture.
  std::map<std::string, std::vector<std::pair<DrawItem, Vec2>>> m_making;
  void making(const Job& job) {
    auto& wanted = m_making[job.name];
    if (job.prescale) wanted.emplace_back(job.item, job.offset);
    wanted.insert(wanted.end(), job.more.begin(), job.more.end());
  }
  int m_large = 0;  // large ones among them
  static constexpr std::size_t kMoreCopies = 8;
  bool m_stop = false;
  std::vector<std::thread> m_threads;
};

Rect fit_inside(Rect box, float aspect_w, float aspect_h) {
  if (!(aspect_w > 0) || !(aspect_h > 0) || !(box.w > 0) || !(box.h > 0)) return box;
  const float scale = std::min(box.w / aspect_w, box.h / aspect_h);
  const float w = aspect_w * scale, h = aspect_h * scale;
  return {box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h};
}

Renderer::Renderer(SDL_Renderer* renderer, std::string assets_dir, LogFn log, Options options)
    : m_renderer(renderer),
      m_assets(std::move(assets_dir)),
      m_log(std::move(log)),
      m_options(options),
      m_scaled(options.idle_frames, kScaledBudget, [](Scaled& t) { destroy_texture(t.texture); }),
      m_texts(options.idle_frames, kTextBudget, [](TextTexture& t) { destroy_texture(t.texture); }),
      m_turned(options.idle_frames, kTurnedBudget, nullptr) {
  read_renderer_info();
  if (m_software) m_comp = Compositor::on(options.target);
#ifdef __EMSCRIPTEN__
  m_prep = std::make_unique<Preparer>(0, nullptr);
#else
  // Leaves a core to the frame loop.
  m_prep = std::make_unique<Preparer>(
      std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 3), options.wake);
#endif
  m_ttf = TTF_Init() == 0;
  if (!m_ttf) report_missing(std::string("Text cannot be drawn: ") + TTF_GetError());
}

Renderer::~Renderer() {
  m_scaled.clear();
  m_texts.clear();
  for (auto& [name, s] : m_sprites) destroy_texture(s.texture);
  for (auto& pair : m_fonts)
    for (TTF_Font*& f : pair)
      if (f) TTF_CloseFont(f);
  if (m_ttf) TTF_Quit();
}

void Renderer::read_renderer_info() {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(m_renderer, &info) == 0) {
    m_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    m_max_texture_w = info.max_texture_width;
    m_max_texture_h = info.max_texture_height;
  }
}

void Renderer::retarget(SDL_Renderer* renderer, SDL_Surface* target) {
  m_asked.clear();
  m_scaled.clear();
  m_turned.clear();
  m_texts.clear();
  for (auto& [name, s] : m_sprites) destroy_texture(s.texture);
  m_renderer = renderer;
  read_renderer_info();
  const bool was_compositing = compositing();
  m_comp = m_software ? Compositor::on(target) : nullptr;
  // Sources are kept premultiplied for compositing only.
  if (compositing() != was_compositing) m_sprites.clear();
}

void Renderer::set_clip(const SDL_Rect* clip) {
  if (m_comp)
    m_comp->set_clip(clip);
  else
    SDL_RenderSetClipRect(m_renderer, clip);
}

void Renderer::report_missing(const std::string& what) {
  if (m_reported.insert(what).second && m_log) m_log(what);
}

bool Renderer::preparing() const {
  return m_prep && m_prep->busy();
}

bool Renderer::pictures_ready() {
  if (m_left_out.empty()) return false;
  take_prepared();
  return std::erase_if(m_left_out,
                       [&](const std::string& name) { return m_sprites.count(name) > 0; }) > 0;
}

Renderer::Held Renderer::held() const {
  Held h{0, m_scaled.cost(), m_texts.cost(), m_turned.cost()};
  for (const auto& [name, s] : m_sprites)
    if (s.surface)
      h.sources += static_cast<std::size_t>(s.surface->pitch) * static_cast<std::size_t>(s.h);
  return h;
}

void Renderer::set_scenes(int shown, int coming) {
  if (shown != m_shown) {
    // Not in the frame of the change itself, which has the new scene's texts to measure.
    m_sweep_in = m_shown >= 0 ? 2 : 0;
    m_shown = shown;
    m_reserved.clear();
    m_reserved_sources.clear();
    m_sources_wanted.clear();
    m_reserved_texts.clear();
    m_texts_ahead.clear();
    m_asked.clear();
    if (m_prep) m_prep->drop_unkept();
  }
  if (coming == m_coming) return;
  m_coming = coming;
  if (coming < 0 || coming == shown) return;
  if (auto it = m_scene_texts.find(coming); it != m_scene_texts.end())
    for (const auto& [key, item] : it->second) m_texts_ahead.push_back(item);
  const Vec2 offset = m_offset;
  m_offset = {};
  for (const int scene : {kChange, coming}) {
    auto it = m_scene_pictures.find(scene);
    if (it == m_scene_pictures.end()) continue;
    for (const auto& [name, item] : it->second) prepare(item, true, scene != kChange, true);
  }
  m_offset = offset;
}

void Renderer::let_go() {
  if (m_coming >= 0 || m_sweep_in > 0) return;
  // What the workers finished since is taken even when nothing is drawn.
  take_prepared();
  if (m_let_go_at == m_drawn) return;
  m_let_go_at = m_drawn;
  sweep();
}

void Renderer::sweep() {
  if (m_comp) m_comp->trim();
  m_scaled.release_unused();
  m_texts.release_unused();
  for (auto it = m_sprites.begin(); it != m_sprites.end();) {
    Sprite& s = it->second;
    if (!s.missing && s.used < m_drawn &&
        std::find(m_names_now.begin(), m_names_now.end(), it->first) == m_names_now.end()) {
      destroy_texture(s.texture);
      it = m_sprites.erase(it);
    } else {
      ++it;
    }
  }
#ifdef __GLIBC__
  // What the heap kept of the old scene's smaller pictures goes back to the system too.
  malloc_trim(0);
  m_untrimmed = 0;
#endif
}

void Renderer::start_frame() {
  take_prepared();
  m_scaled.begin_frame();
  for (const ScaledKey& key : m_reserved) m_scaled.find(key);
  m_texts.begin_frame();
  for (const TextKey& key : m_reserved_texts) m_texts.find(key);
  m_turned.begin_frame();
  m_turned_drawn = false;
  if (!m_texts_ahead.empty()) {
    // A text of the scene on its way a frame, so that the frame it appears in has them all.
    const DrawItem item = std::move(m_texts_ahead.back());
    m_texts_ahead.pop_back();
    const int px = static_cast<int>(std::lround(std::min(item.font_px, 1000.f)));
    if (text_texture(item, px)) m_reserved_texts.insert(text_key(item, px));
  }
  ++m_drawn;
  std::swap(m_names_last, m_names_now);
  std::swap(m_sizes_last, m_sizes_now);
  m_names_now.clear();
  m_sizes_now.clear();
  auto sort_unique = [](auto& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  sort_unique(m_names_last);
  sort_unique(m_sizes_last);
  if (!m_software) return;
  for (auto& [name, s] : m_sprites) {
    if (!s.surface || s.used + 1 >= m_drawn || m_reserved_sources.count(name)) continue;
    // A small source goes too in the window, once a while has passed without a frame needing it
    // (a button, a cloud, an icon drawn from its copy): the home screen never sleeps long enough
    // for let_go(), and together they are megabytes. Should its size change, the copy stands in
    // while a worker decodes it again.
    const std::size_t bytes =
        static_cast<std::size_t>(s.surface->pitch) * static_cast<std::size_t>(s.h);
    const bool small = bytes < kKeptSourceBytes;
    if (small && (!m_options.copies_off_loop || m_drawn - s.used <= kSettleFrames)) continue;
    // In the window, kept until a copy can stand in for it, rather than decoded on the loop again.
    if (m_options.copies_off_loop && !has_copy(name)) continue;
    // A large one has pages of its own in the window, which go back with it.
    if (small) m_untrimmed += bytes;
    s.surface.reset();
    destroy_texture(s.texture);
  }
#ifdef __GLIBC__
  // Small ones lie among the heap's other blocks, which keeps their pages unless asked; asked once
  // a quarter of a megabyte has gone, a trim costing a fraction of a millisecond.
  if (m_untrimmed >= kTrimBytes) {
    malloc_trim(0);
    m_untrimmed = 0;
  }
#endif
}

bool Renderer::drawn_last(const std::string& name) const {
  return std::binary_search(m_names_last.begin(), m_names_last.end(), name);
}

bool Renderer::drawn_last(const ScaledKey& key) const {
  return std::binary_search(m_sizes_last.begin(), m_sizes_last.end(), key);
}

Renderer::Sprite* Renderer::with_source(const std::string& name) {
  Sprite* s = sprite(name);
  if (s && !s->surface && m_software) {
    m_sprites.erase(name);
    s = sprite(name);
  }
  if (s) s->used = m_drawn;
  return s;
}

void Renderer::take_prepared() {
  if (!m_prep) return;
  const PictureForm now = form();
  for (Preparer::Done& d : m_prep->take()) {
    if (d.form.software != now.software || d.form.premultiplied != now.premultiplied) continue;
    if (d.turned) {
      const std::size_t cost =
          d.turned_copy.picture
              ? static_cast<std::size_t>(d.turned_copy.picture->w) * d.turned_copy.picture->h * 4
              : 0;
      m_turned.insert(d.turn, std::move(d.turned_copy), cost);
      continue;
    }
    std::erase_if(m_asked, [&](const ScaledKey& key) { return std::get<0>(key) == d.name; });
    Sprite* s = nullptr;
    if (auto it = m_sprites.find(d.name); it != m_sprites.end()) {
      s = it->second.missing ? nullptr : &it->second;
      // A source let go and decoded again for the change under way, or for a frame that drew a
      // stand-in.
      const bool wanted = m_sources_wanted.erase(d.name) > 0;
      if (s && !s->surface && !s->texture && d.decoded.surface && m_software &&
          (wanted || m_reserved_sources.count(d.name)))
        s->surface = std::move(d.decoded.surface);
    } else if (d.decoded.surface || d.decoded.w > 0 || !d.decoded.note.empty()) {
      s = install(d.name, std::move(d.decoded));
    }
    if (!s) continue;
    s->used = m_drawn;
    if (d.from_source && m_coming >= 0) m_reserved_sources.insert(d.name);
    for (auto& [key, scaled] : d.copies) {
      if (!scaled.made || m_scaled.find(key) || !install_scaled(key, std::move(scaled))) continue;
      if (m_coming >= 0)
        m_reserved.insert(key);
      else if (s->surface && !s->texture && !m_reserved_sources.count(d.name) &&
               static_cast<std::size_t>(s->surface->pitch) * static_cast<std::size_t>(s->h) >=
                   kKeptSourceBytes)
        s->surface.reset();  // as when a copy is made on the loop: a large source goes at once
    }
  }
}

void Renderer::prepare(const DrawItem& item, bool scaled, bool ahead, bool kept) {
  if (!m_prep || item.kind != DrawItem::Kind::Image || item.sprite.empty() ||
      ImageStore::is_stored_name(item.sprite))
    return;
  std::shared_ptr<SDL_Surface> source;
  bool opaque = false;
  if (auto it = m_sprites.find(item.sprite); it != m_sprites.end()) {
    const Sprite& s = it->second;
    // At hand, or scaled from a source at hand when drawn; for a change, made ahead even so.
    if (s.missing || s.texture || !prescaling() || !scaled || (s.surface && !kept)) return;
    const Copy c = copy_for(item, m_offset, s.w, s.h, s.opaque, compositing());
    if (!c.valid) return;
    if (!c.wanted) {
      // Drawn from its source (a full-screen picture at its own size): decoded ahead of the
      // change, and kept until it shows.
      if (!kept) return;
      m_reserved_sources.insert(item.sprite);
      if (s.surface) return;
    } else if (m_scaled.find(c.key)) {
      // Made for an earlier visit: kept until the change is over, not left to age out under it.
      if (kept) m_reserved.insert(c.key);
      return;
    } else if (!m_asked.insert(c.key).second && !kept) {
      return;
    }
    source = s.surface;
    opaque = s.opaque;
  }
  Preparer::Job job{item.sprite, path_of(item.sprite),  item, m_offset,
                    form(),      prescaling() && scaled};
  job.source = std::move(source);
  job.opaque = opaque;
  job.ahead = ahead;
  job.kept = kept;
  m_prep->add(std::move(job));
}

void Renderer::draw(const std::vector<DrawItem>& items, Vec2 offset) {
  m_offset = offset;
  draw_frame(items, {});
}

void Renderer::draw_layered(const std::vector<DrawItem>& items, const Under& under) {
  m_offset = {};
  draw_frame(items, under);
}

void Renderer::draw_frame(const std::vector<DrawItem>& items, const Under& under) {
  start_frame();
  // What lies under the last full-screen opaque item (the cover of a change of scene) is hidden:
  // not drawn, but made ready off the frame loop.
  std::size_t first = 0;
  for (std::size_t i = items.size(); i-- > 1;) {
    if (covers_screen(items[i])) {
      first = i;
      break;
    }
  }
  const std::size_t below = std::min(under.count, items.size());
  const bool restored = under.restored && first <= below;
  if (restored) first = below;
  for (std::size_t i = 0; i < first; ++i) {
    keep(items[i]);
    if (!restored) prepare(items[i], true);
  }
  // A full-screen opaque backdrop hides whatever a clear would leave.
  if (!restored && (items.empty() || !covers_screen(items[first]))) {
    int w = 0, h = 0;
    if (m_comp && SDL_GetRendererOutputSize(m_renderer, &w, &h) == 0) {
      m_comp->set_clip(nullptr);
      m_comp->fill({0, 0, w, h}, {0, 0, 0, 255});
    } else {
      SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
      SDL_RenderClear(m_renderer);
    }
  }
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(m_renderer, &out_w, &out_h);
  // Pixels still missing a picture would keep it missing.
  const bool keeping = !restored && under.keep && first < below && below < items.size();
  m_deferred = false;
  if (restored && !under.mend.empty()) {
    mend(items, below, under.mend, out_w, out_h);
    if (m_comp) m_comp->finish();
    if (under.keep && !m_deferred) under.keep();
  }
  for (std::size_t i = first; i < items.size(); ++i) {
    if (keeping && i == below && !m_deferred) {
      if (m_comp) m_comp->finish();
      under.keep();
    }
    draw_visible(items[i], out_w, out_h);
  }
  if (m_comp) m_comp->finish();
  if (!m_turned_drawn) m_turned.clear();  // the swim is over
  if (m_sweep_in > 0 && --m_sweep_in == 0) sweep();
}

void Renderer::mend(const std::vector<DrawItem>& items, std::size_t count, const Rect& area,
                    int out_w, int out_h) {
  std::vector<Rect> reach;
  reach.reserve(count);
  for (std::size_t i = 0; i < count; ++i) reach.push_back(bounds(items[i]));
  std::vector<char> drawn(count, 0);
  draw_area(items, reach, area, drawn, out_w, out_h);
  m_in_area = false;
  set_clip(nullptr);
}

void Renderer::draw_area(const std::vector<DrawItem>& items, const std::vector<Rect>& reach,
                         const Rect& area, std::vector<char>& drawn, int out_w, int out_h) {
  m_area = {static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.w),
            static_cast<int>(area.h)};
  if (m_area.w <= 0 || m_area.h <= 0) return;
  m_in_area = true;
  set_clip(&m_area);
  const std::size_t count = reach.size();
  // Only from the last item that hides the whole area.
  std::size_t first = 0;
  for (std::size_t i = count; i-- > 1;) {
    if (reach[i].intersects(area) && covers(items[i], area)) {
      first = i;
      break;
    }
  }
  if (count == 0 || !covers(items[first], area)) {
    if (m_comp) {
      m_comp->fill(m_area, {0, 0, 0, 255});
    } else {
      SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
      SDL_RenderFillRect(m_renderer, &m_area);
    }
  }
  for (std::size_t i = first; i < count; ++i) {
    if (!reach[i].intersects(area)) continue;
    draw_visible(items[i], out_w, out_h);
    drawn[i] = 1;
  }
}

bool Renderer::covers_screen(const DrawItem& item) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(m_renderer, &w, &h) != 0) return false;
  return covers(item, {0, 0, static_cast<float>(w), static_cast<float>(h)});
}

bool Renderer::covers(const DrawItem& item, const Rect& area) {
  if (item.kind != DrawItem::Kind::Image || item.sprite.empty() || item.rotation != 0 ||
      item.preserve_aspect || item.color.a < 1 || item.uv_offset != Vec2{} ||
      item.uv_repeat != Vec2{1, 1})
    return false;
  // Only what is decoded already: finding out would cost the decoding this avoids.
  auto it = m_sprites.find(item.sprite);
  if (it == m_sprites.end() || it->second.missing || !it->second.opaque) return false;
  const Rect r =
      snapped({item.rect.x + m_offset.x, item.rect.y + m_offset.y, item.rect.w, item.rect.h});
  return r.x <= area.x && r.y <= area.y && r.right() >= area.right() && r.bottom() >= area.bottom();
}

void Renderer::draw_over(const std::vector<DrawItem>& items, Vec2 offset) {
  m_offset = offset;
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(m_renderer, &out_w, &out_h);
  for (const DrawItem& item : items) draw_visible(item, out_w, out_h);
  if (m_comp) m_comp->finish();
}

void Renderer::draw_visible(const DrawItem& item, int out_w, int out_h) {
  if (!usable(item.rect)) return;
  if (!(item.color.a > 0)) {
    // About to fade in, most likely: decoded by then (a copy made now would age unused).
    prepare(item, false);
    return;
  }
  // Off screen (a scrolled-away page, a piece flying in): no scaled copy, no drawing. A turned
  // image reaches past its corners, hence the margin; text may overflow its rectangle by any
  // amount and costs little once cached, so it is always drawn.
  const float margin = item.rotation != 0 ? std::max(item.rect.w, item.rect.h) : 0;
  const float x = item.rect.x + m_offset.x, y = item.rect.y + m_offset.y;
  if (item.kind == DrawItem::Kind::Image && out_w > 0 &&
      (x + item.rect.w + margin < 0 || y + item.rect.h + margin < 0 ||
       x - margin > static_cast<float>(out_w) || y - margin > static_cast<float>(out_h))) {
    // It may come in (a page scrolled to, a fish swimming in): decoded by then, not yet scaled.
    prepare(item, false);
    return;
  }
  if (item.kind == DrawItem::Kind::Text)
    draw_text(item);
  else if (item.sprite.empty())
    draw_rect(item);
  else
    draw_image(item);
}

void Renderer::draw_areas(const std::vector<DrawItem>& items, const std::vector<Rect>& areas) {
  start_frame();
  m_offset = {};
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(m_renderer, &out_w, &out_h);
  std::vector<Rect> reach;
  reach.reserve(items.size());
  for (const DrawItem& item : items) reach.push_back(bounds(item));
  std::vector<char> drawn(items.size(), 0);
  for (const Rect& area : areas) draw_area(items, reach, area, drawn, out_w, out_h);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (drawn[i]) continue;
    keep(items[i]);
    // Hidden where it was redrawn, it may show later.
    if (std::any_of(areas.begin(), areas.end(),
                    [&](const Rect& a) { return reach[i].intersects(a); }))
      prepare(items[i], true);
  }
  m_in_area = false;
  set_clip(nullptr);
  if (m_comp) m_comp->finish();
  if (!m_turned_drawn) m_turned.clear();  // the swim is over
  if (m_sweep_in > 0 && --m_sweep_in == 0) sweep();
}

Renderer::Copy Renderer::copy_for(const DrawItem& item, Vec2 offset, int sprite_w, int sprite_h,
                                  bool opaque, bool compositing) {
  Copy c;
  Rect r{item.rect.x + offset.x, item.rect.y + offset.y, item.rect.w, item.rect.h};
  if (item.preserve_aspect)
    r = fit_inside(r, static_cast<float>(sprite_w), static_cast<float>(sprite_h));
  const Rect exact = r;
  if (item.rotation == 0) r = snapped(r);
  c.rect = r;
  const Vec2 repeat = item.uv_repeat;
  if (!(repeat.x > 0) || !(repeat.y > 0)) return c;
  c.valid = true;
  c.tiled = item.uv_offset != Vec2{} || repeat != Vec2{1, 1};
  // A picture sliding by fractions of a pixel snaps a pixel wider or narrower from frame to
  // frame; its copy is made at the size it has wherever it lies, so that one copy serves the
  // whole slide (drawing makes up the pixel). Tiles fill the snapped width exactly.
  const Rect& sized = c.tiled ? r : exact;
  const long w = std::lround(sized.w / repeat.x), h = std::lround(sized.h / repeat.y);
  // Art with an alpha channel gets its colour baked into the scaled copy: a tinted or faded blit
  // is SDL's slowest path, a plain one with per-texel alpha among its fastest. Compositing, a
  // fade costs a second pass, which a picture that fades in and out is spared: only its colour is
  // baked in, and each step of a fade reuses the copy. A repeating layer is drawn across the
  // whole band every time it drifts and keeps its fade, so it gets its alpha baked in too,
  // premultiplied as its texels are.
  Color colour = item.color;
  c.baked_alpha = !opaque && (!compositing || c.tiled);
  if (compositing && c.baked_alpha)
    colour = {colour.r * colour.a, colour.g * colour.a, colour.b * colour.a, colour.a};
  else if (compositing)
    colour.a = 1;
  const std::uint32_t tint = !compositing && opaque ? kUntinted : pack(colour);
  c.key = {item.sprite, static_cast<int>(w), static_cast<int>(h),
           item.flip_x, !c.tiled && !opaque, tint};
  // Opaque art drawn at its own size is best copied as it is; everything else gets a copy at the
  // size drawn, cut to its visible part unless it repeats.
  const bool native = w == sprite_w && h == sprite_h && !item.flip_x;
  c.wanted = w >= 1 && h >= 1 && w * h <= kMaxScaledPixels && !(native && (opaque || c.tiled));
  return c;
}

void Renderer::keep(const DrawItem& item) {
  if (item.kind == DrawItem::Kind::Text) {
    if (item.text.empty() || !(item.font_px >= 1)) return;
    const int px = static_cast<int>(std::lround(std::min(item.font_px, 1000.f)));
    const TextKey key = text_key(item, px);
    // Hidden (under the cover, most likely): made a frame at a time before it shows.
    if (!m_texts.find(key) && m_options.copies_off_loop && m_texts_ahead.size() < kTextsAhead &&
        std::none_of(m_texts_ahead.begin(), m_texts_ahead.end(),
                     [&](const DrawItem& queued) { return text_key(queued, px) == key; }))
      m_texts_ahead.push_back(item);
    return;
  }
  if (item.sprite.empty() || !prescaling()) return;
  auto it = m_sprites.find(item.sprite);
  if (it == m_sprites.end() || it->second.missing) return;
  const Sprite& s = it->second;
  const Copy c = copy_for(item, {}, s.w, s.h, s.opaque, compositing());
  if (!c.valid) return;
  m_names_now.push_back(item.sprite);
  m_sizes_now.push_back(c.key);
  // Without a copy at its size (it is changing), the one that would stand in for it stays.
  ScaledKey near;
  if (!m_scaled.find(c.key) && m_options.copies_off_loop && !c.tiled) nearest_copy(c.key, near);
}

Rect Renderer::bounds(const DrawItem& item) {
  if (item.kind == DrawItem::Kind::Image) return image_bounds(item);
  if (item.text.empty() || !(item.font_px >= 1)) return item_bounds(item);
  const int px = static_cast<int>(std::lround(std::min(item.font_px, 1000.f)));
  const TextTexture* t = m_texts.find(text_key(item, px));
  if (!t && m_options.copies_off_loop) {
    // Not made yet: measured instead, so that a text hidden when it comes costs nothing to make
    // in that frame (a new scene arriving under the cover brings many).
    if (const std::optional<Rect> r = text_reach(item, px)) return *r;
  }
  if (!t) t = text_texture(item, px);
  if (!t) return item_bounds(item);
  const SDL_FRect d = text_place(item, *t);
  Rect r{d.x, d.y, d.w, d.h};
  if (item.rotation != 0) {
    // Turned about the item's centre: inside the circle through the farthest corner.
    const Vec2 c = item.rect.center();
    const float dx = std::max(std::abs(r.x - c.x), std::abs(r.right() - c.x));
    const float dy = std::max(std::abs(r.y - c.y), std::abs(r.bottom() - c.y));
    const float radius = std::sqrt(dx * dx + dy * dy);
    r = Rect::centered(c, {2 * radius, 2 * radius});
  }
  return {r.x - 1, r.y - 1, r.w + 2, r.h + 2};
}

Rect Renderer::image_bounds(const DrawItem& item) const {
  auto it = item.sprite.empty() || item.rotation != 0 || !usable(item.rect)
                ? m_sprites.end()
                : m_sprites.find(item.sprite);
  if (it == m_sprites.end() || it->second.missing) return item_bounds(item);
  const Sprite& s = it->second;
  if (s.visible.w <= 0 || s.visible.h <= 0) return {};
  // Transparent margins change no pixel however the picture moves: a drifting cloud marks only
  // the rows its clouds cross, and a layer's empty sky does not reach into what is drawn again.
  // Along an axis that repeats or is offset every texel may show anywhere, so that axis is kept.
  Rect r = item.rect;
  if (item.preserve_aspect) r = fit_inside(r, static_cast<float>(s.w), static_cast<float>(s.h));
  r = snapped(r);
  // One texel more either side for filtering, then a pixel for rounding.
  auto trim = [](float& pos, float& len, int texels, int from, int count, float repeat,
                 float offset) {
    if (repeat != 1 || offset != 0 || texels <= 0) return;
    const float per = len / static_cast<float>(texels);
    const float a = std::max(pos, pos + static_cast<float>(from - 1) * per);
    const float b = std::min(pos + len, pos + static_cast<float>(from + count + 1) * per);
    pos = a;
    len = b - a;
  };
  const int from_x = item.flip_x ? s.w - s.visible.x - s.visible.w : s.visible.x;
  trim(r.x, r.w, s.w, from_x, s.visible.w, item.uv_repeat.x, item.uv_offset.x);
  trim(r.y, r.h, s.h, s.visible.y, s.visible.h, item.uv_repeat.y, item.uv_offset.y);
  return {r.x - 1, r.y - 1, r.w + 2, r.h + 2};
}

void Renderer::draw_rect(const DrawItem& item) {
  Rect r{item.rect.x + m_offset.x, item.rect.y + m_offset.y, item.rect.w, item.rect.h};
  const SDL_Color c{to_byte(item.color.r), to_byte(item.color.g), to_byte(item.color.b),
                    to_byte(item.color.a)};
  if (item.rotation == 0 && m_comp) {
    const Rect s = snapped(r);
    m_comp->fill({static_cast<int>(s.x), static_cast<int>(s.y), static_cast<int>(s.w),
                  static_cast<int>(s.h)},
                 {c.r, c.g, c.b, c.a});
    return;
  }
  if (item.rotation == 0) {
    SDL_SetRenderDrawBlendMode(m_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
    const SDL_FRect f = frect(snapped(r));
    SDL_RenderFillRectF(m_renderer, &f);
    return;
  }
  const double a = item.rotation * std::numbers::pi / 180.0;
  const float cs = static_cast<float>(std::cos(a)), sn = static_cast<float>(std::sin(a));
  const Vec2 c0 = r.center();
  const Vec2 corners[4] = {
      {-r.w / 2, -r.h / 2}, {r.w / 2, -r.h / 2}, {r.w / 2, r.h / 2}, {-r.w / 2, r.h / 2}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    // Clockwise on screen for positive degrees, as the sprites turn.
    v[i].position = {c0.x + corners[i].x * cs - corners[i].y * sn,
                     c0.y + corners[i].x * sn + corners[i].y * cs};
    v[i].color = c;
    v[i].tex_coord = {0, 0};
  }
  if (m_comp) {
    const SDL_FPoint quad[4] = {v[0].position, v[1].position, v[2].position, v[3].position};
    m_comp->fill_quad(quad, {c.r, c.g, c.b, c.a});
    return;
  }
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(m_renderer, nullptr, v, 4, indices, 6);
}

// Width and height from a PNG's header, without decoding it.
bool png_size(const std::string& path, int& w, int& h) {
  unsigned char head[24];
  // Not through SDL, whose error text is kept per thread and never freed on a worker's.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  const bool read = std::fread(head, sizeof head, 1, file) == 1;
  std::fclose(file);
  if (!read || std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0 ||
      std::memcmp(head + 12, "IHDR", 4) != 0)
    return false;
  auto be32 = [&](int at) {
    return static_cast<std::uint32_t>(head[at]) << 24 |
           static_cast<std::uint32_t>(head[at + 1]) << 16 |
           static_cast<std::uint32_t>(head[at + 2]) << 8 | head[at + 3];
  };
  // PNG sizes are below 2^31.
  w = static_cast<int>(be32(16) & 0x7fffffff);
  h = static_cast<int>(be32(20) & 0x7fffffff);
  return true;
}

// A copy of a downloaded picture (the store keeps its own).
SDL_Surface* stored_surface(const std::string& name) {
  const auto picture = ImageStore::shared().find(name);
  if (!picture) {
    SDL_SetError("no downloaded picture of that name");
    return nullptr;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, picture->width, picture->height, 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  for (int y = 0; y < picture->height; ++y)
    std::memcpy(static_cast<char*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch,
                picture->argb.data() + static_cast<std::size_t>(y) * picture->width,
                static_cast<std::size_t>(picture->width) * 4);
  return surface;
}

#ifdef NUMBLOOM_LIBPNG
// Read straight into the surface that is kept, in its own format: a landscape layer costs tens of
// megabytes, and a reader's own buffer and a converted copy of it would be as much again twice.
SurfacePtr read_png(const std::string& path, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = image.message;
    return nullptr;
  }
  // 0xAARRGGBB in a 32-bit word, whichever way round its bytes lie.
  image.format = SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                              static_cast<int>(image.height), 32,
                                              SDL_PIXELFORMAT_ARGB8888));
  if (!s) {
    png_image_free(&image);
    return nullptr;
  }
  if (!png_image_finish_read(&image, nullptr, s->pixels, s->pitch, nullptr)) {
    error = image.message;
    return nullptr;
  }
  return s;
}
#endif

Decoded decode_picture(const std::string& name, const std::string& path, const PictureForm& form) {
  Decoded d;
  int w = 0, h = 0;
  const bool png = png_size(path, w, h);
  if (png && static_cast<long>(w) * h > Renderer::kMaxImagePixels) {
    // Refused before decoding: one such picture would cost seconds and gigabytes every frame.
    d.note = "Image \"" + name + "\" is " + std::to_string(w) + "x" + std::to_string(h) +
             ", more than " + std::to_string(Renderer::kMaxImagePixels) + " pixels; not drawn";
    return d;
  }
  SurfacePtr argb;
  std::string why;
  if (ImageStore::is_stored_name(name)) {
    argb.reset(stored_surface(name));
    if (!argb) why = SDL_GetError();
  } else if (std::error_code ec; !std::filesystem::is_regular_file(path, ec)) {
    why = "no such file";
#ifdef NUMBLOOM_LIBPNG
  } else if (png) {
    argb = read_png(path, why);
#endif
  } else if (SurfacePtr loaded{IMG_Load(path.c_str())}) {
    // Not a PNG after all (or no libpng here): whatever the image library reads.
    argb.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) why = SDL_GetError();
  } else {
    why = IMG_GetError();
  }
  if (!argb) {
    d.note = "Missing image \"" + name + "\" (" + path + "), not drawn: " + why;
    return d;
  }
  if ((form.max_w && argb->w > form.max_w) || (form.max_h && argb->h > form.max_h)) {
    // Too large for this renderer's textures: draw from the largest copy it takes.
    const Rect fit = fit_inside({0, 0, static_cast<float>(form.max_w ? form.max_w : argb->w),
                                 static_cast<float>(form.max_h ? form.max_h : argb->h)},
                                static_cast<float>(argb->w), static_cast<float>(argb->h));
    d.note = "Image \"" + name + "\" is " + std::to_string(argb->w) + "x" +
             std::to_string(argb->h) +
             ", more than this renderer's largest texture; drawn from a reduced copy";
    SurfacePtr reduced = stretched(argb.get(), std::max(1, static_cast<int>(fit.w)),
                                   std::max(1, static_cast<int>(fit.h)));
    if (reduced) argb = std::move(reduced);
  }
  // Premultiplied texels need no bleeding: a transparent one adds nothing when filtered.
  if (!form.premultiplied) bleed_edges(argb.get());
  d.opaque = fully_opaque(argb.get());
  d.w = argb->w;
  d.h = argb->h;
  d.visible = d.opaque ? SDL_Rect{0, 0, argb->w, argb->h} : visible_box(argb.get());
  if (d.opaque && form.software) {
    // Without alpha, in the target's own format, drawing it is a plain copy of rows. Opaque
    // texels are laid out alike in both formats: the same pixels are seen as RGB888.
    if (SDL_Surface* plain = SDL_CreateRGBSurfaceWithFormatFrom(
            argb->pixels, argb->w, argb->h, 32, argb->pitch, SDL_PIXELFORMAT_RGB888)) {
      SDL_Surface* owner = argb.release();
      d.surface.reset(plain, [owner](SDL_Surface* seen) {
        SDL_FreeSurface(seen);
        SDL_FreeSurface(owner);
      });
      return d;
    }
  } else if (form.premultiplied) {
    premultiply(argb.get());
  }
  d.surface = std::move(argb);
  return d;
}

namespace {

// A copy at its size made into what drawing takes: mirrored, coloured, cut to what shows.
ScaledPicture finish_scaled(SurfacePtr scaled, const ScaledShape& shape) {
  ScaledPicture out;
  if (!scaled) return out;
  if (shape.flip) flip_rows(scaled.get());
  out.crop = {0, 0, shape.w, shape.h};
  if (shape.tint != Renderer::kUntinted) {
    tint_texels(scaled.get(), shape.tint);
    out.tinted = true;
  }
  if (shape.crop) {
    // Transparent margins cost a blend per texel on every frame; most art has some.
    out.crop = visible_box(scaled.get());
    if (out.crop.w == 0) {
      out.made = true;  // nothing visible at this size
      return out;
    }
    if (out.crop.w * out.crop.h < shape.w * shape.h) {
      // Cut down in place: the visible rows move up, closed up, and the buffer shrinks (a
      // landscape layer's copy and its cut-down part are not held at once).
      auto* bytes = static_cast<Uint8*>(scaled->pixels);
      const std::size_t row = static_cast<std::size_t>(out.crop.w) * 4;
      for (int y = 0; y < out.crop.h; ++y)
        std::memmove(bytes + static_cast<std::size_t>(y) * row,
                     bytes + static_cast<std::size_t>(out.crop.y + y) * scaled->pitch +
                         static_cast<std::size_t>(out.crop.x) * 4,
                     row);
      const Uint32 format = scaled->format->format;
      void* pixels = scaled->userdata;
      scaled->userdata = nullptr;  // kept, not freed with the surface
      scaled.reset();
      void* smaller = std::realloc(pixels, row * static_cast<std::size_t>(out.crop.h));
      scaled = owned_surface(smaller ? smaller : pixels, out.crop.w, out.crop.h, format);
      if (!scaled) return out;
    }
    // A landscape layer is solid below its skyline: those rows are copied, not blended.
    std::tie(out.solid_y, out.solid_h) = solid_rows(scaled.get());
  }
  out.pixels = std::move(scaled);
  out.made = true;
  return out;
}

}  // namespace

ScaledPicture scale_picture(SDL_Surface* source, const ScaledShape& shape) {
  return finish_scaled(stretched(source, shape.w, shape.h, shape.crop), shape);
}

DecodedCopies decode_scaled(const std::string& name, const std::string& path,
                            const PictureForm& form, const ShapesFor& shapes_for) {
  DecodedCopies made;
  PngRows png(path);
  const int w = png.width(), h = png.height();
  // Left to the whole read: a file this reader does not take, a picture refused or reduced
  // there, and art not premultiplied, whose edges are bled with both neighbouring rows.
  if (!png.ok() || static_cast<long>(w) * h > Renderer::kMaxImagePixels ||
      (form.max_w && w > form.max_w) || (form.max_h && h > form.max_h) || !form.premultiplied ||
      !form.software || ImageStore::is_stored_name(name))
    return made;
  const std::size_t source_bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  std::vector<ScaledShape> shapes;
  std::vector<SurfacePtr> outs;
  std::vector<LinearRows> scalers;
  bool opaque = !png.has_alpha();
  // Whether any texel is translucent is known only once one is read: until then the rows are
  // kept, on pages touched only as rows are written (a picture opaque throughout is left to the
  // whole read).
  SurfacePtr kept;
  auto start = [&] {
    shapes = shapes_for(w, h, opaque);
    std::size_t bytes = 0, largest = 0;
    for (const ScaledShape& shape : shapes) {
      const std::size_t one =
          static_cast<std::size_t>(shape.w) * static_cast<std::size_t>(shape.h) * 4;
      bytes += one;
      largest = std::max(largest, one);
    }
    // Made whole, the source and one copy at a time are held: copies larger together than that
    // are made one after another from the source instead.
    if (shapes.empty() || bytes > source_bytes + largest) return false;
    const Uint32 format = opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    for (const ScaledShape& shape : shapes) {
      outs.push_back(owned_surface(std::malloc(static_cast<std::size_t>(shape.w) * shape.h * 4),
                                   shape.w, shape.h, format));
      if (!outs.back()) return false;
    }
    for (const SurfacePtr& out : outs) scalers.emplace_back(w, h, out.get());
    return true;
  };
  bool known = opaque;
  if (known && !start()) return made;
  std::vector<Uint32> row(static_cast<std::size_t>(w));
  int y0 = -1, y1 = -1, x0 = w, x1 = -1;
  for (int y = 0; y < h; ++y) {
    if (!png.next(row.data())) return {};  // damaged: the whole read says how
    if (png.has_alpha()) {
      const bool translucent = premultiply_row(row.data(), w);
      const auto seen = [](Uint32 p) { return (p >> 24) != 0; };
      const auto first = std::find_if(row.begin(), row.end(), seen);
      if (first != row.end()) {
        if (y0 < 0) y0 = y;
        y1 = y;
        x0 = std::min(x0, static_cast<int>(first - row.begin()));
        x1 = std::max(x1, static_cast<int>(std::find_if(row.rbegin(), row.rend(), seen).base() -
                                           row.begin()) -
                              1);
      }
      if (!known && translucent) {
        known = true;
        opaque = false;
        if (!start()) return {};
        for (int k = 0; k < y; ++k)
          for (LinearRows& s : scalers)
            s.add(reinterpret_cast<const Uint32*>(static_cast<Uint8*>(kept->pixels) +
                                                  static_cast<std::size_t>(k) * kept->pitch));
        kept.reset();
      }
    }
    if (known) {
      for (LinearRows& s : scalers) s.add(row.data());
      continue;
    }
    if (!kept) kept = owned_surface(std::malloc(source_bytes), w, h, SDL_PIXELFORMAT_ARGB8888);
    if (!kept) return {};
    std::memcpy(static_cast<Uint8*>(kept->pixels) + static_cast<std::size_t>(y) * kept->pitch,
                row.data(), static_cast<std::size_t>(w) * 4);
  }
  if (!known) return {};  // opaque throughout: its source is what it is drawn from
  made.decoded.w = w;
  made.decoded.h = h;
  made.decoded.opaque = opaque;
  made.decoded.visible = opaque   ? SDL_Rect{0, 0, w, h}
                         : y0 < 0 ? SDL_Rect{0, 0, 0, 0}
                                  : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  for (std::size_t i = 0; i < shapes.size(); ++i)
    made.copies.push_back(finish_scaled(std::move(outs[i]), shapes[i]));
  made.streamed = true;
  return made;
}

PictureForm Renderer::form() const {
  return {m_software, m_comp != nullptr, m_max_texture_w, m_max_texture_h};
}

std::string Renderer::path_of(const std::string& name) const {
  return m_assets + "/images/" + name + ".png";
}

Renderer::Sprite* Renderer::sprite(const std::string& name) {
  if (auto it = m_sprites.find(name); it != m_sprites.end())
    return it->second.missing ? nullptr : &it->second;
  // Being decoded off the frame loop already: waiting costs less than starting over.
  if (m_prep && m_prep->wait_for(name)) {
    take_prepared();
    if (auto it = m_sprites.find(name); it != m_sprites.end())
      return it->second.missing ? nullptr : &it->second;
  }
  return install(name, decode_picture(name, path_of(name), form()));
}

Renderer::Sprite* Renderer::install(const std::string& name, Decoded decoded) {
  Sprite& s = m_sprites[name];
  if (!decoded.note.empty()) report_missing(decoded.note);
  // Without its source (made into copies as it was decoded) only on the software path.
  if (!decoded.surface && (decoded.w <= 0 || !m_software)) {
    s.missing = true;
    return nullptr;
  }
  s.opaque = decoded.opaque;
  s.visible = decoded.visible;
  s.w = decoded.surface ? decoded.surface->w : decoded.w;
  s.h = decoded.surface ? decoded.surface->h : decoded.h;
  s.surface = std::move(decoded.surface);
  if (!s.surface) return &s;
  if (!m_software) {
    // The GPU keeps its own copy; ours is not needed again.
    if (!full_texture(s)) {
      s.missing = true;
      report_missing("Image \"" + name +
                     "\" could not become a texture, not drawn: " + SDL_GetError());
      return nullptr;
    }
    s.surface.reset();
  }
  return &s;
}

SDL_Texture* Renderer::full_texture(Sprite& s) {
  if (!s.texture && s.surface) s.texture = make_texture(m_renderer, s.surface.get());
  return s.texture;
}

const Renderer::Scaled* Renderer::scaled_texture(const std::string& name, Sprite& s, int w, int h,
                                                 bool flip, bool crop, std::uint32_t tint) {
  ScaledKey key{name, w, h, flip, crop, tint};
  if (const Scaled* t = m_scaled.find(key)) return t;
  if (!s.surface) return nullptr;
  s.used = m_drawn;
  ScaledPicture picture = scale_picture(s.surface.get(), {w, h, flip, crop, tint});
  // A large source is let go at once, so that a screen of them never holds them all together.
  if (!s.texture && static_cast<std::size_t>(s.surface->pitch) * static_cast<std::size_t>(s.h) >=
                        kKeptSourceBytes)
    s.surface.reset();
  return install_scaled(key, std::move(picture));
}

const Renderer::Scaled* Renderer::install_scaled(const ScaledKey& key, ScaledPicture picture) {
  if (!picture.made) return nullptr;
  Scaled entry;
  entry.crop = picture.crop;
  entry.tinted = picture.tinted;
  entry.solid_y = picture.solid_y;
  entry.solid_h = picture.solid_h;
  if (!picture.pixels) return &m_scaled.insert(key, std::move(entry), 0);
  const std::size_t cost =
      static_cast<std::size_t>(picture.pixels->w) * static_cast<std::size_t>(picture.pixels->h) * 4;
  if (m_comp) {
    entry.picture = std::move(picture.pixels);
  } else {
    entry.texture = make_texture(m_renderer, picture.pixels.get());
    if (!entry.texture) return nullptr;
  }
  return &m_scaled.insert(key, std::move(entry), cost);
}

void Renderer::draw_image(const DrawItem& item) {
  // A faint picture not decoded yet (the first frames of a fade-in) shows once it is, a few
  // frames later, rather than stall the frame it starts in; in the window, after its first frame,
  // so does any picture (a panel popping up).
  const bool faint = item.color.a < 0.5f || (m_options.copies_off_loop && m_drawn > 1);
  if (faint && m_prep && !m_sprites.count(item.sprite)) {
    prepare(item, true);
    m_deferred = true;
    if (std::find(m_left_out.begin(), m_left_out.end(), item.sprite) == m_left_out.end())
      m_left_out.push_back(item.sprite);
    return;
  }
  if (m_shown >= 0) {
    // What only a change of scene draws (the fish, the cover) is kept apart from the scenes.
    auto& shown = m_scene_pictures[m_shown];
    // The latest: a glide's first frames may have it a pixel wider than at rest.
    if (m_coming < 0 || shown.count(item.sprite))
      shown.insert_or_assign(item.sprite, item);
    else
      m_scene_pictures[kChange].insert_or_assign(item.sprite, item);
  }
  Sprite* s = sprite(item.sprite);
  if (!s) return;
  const Copy copy = copy_for(item, m_offset, s->w, s->h, s->opaque, compositing());
  if (!copy.valid) return;
  const Rect r = copy.rect;
  const Vec2 repeat = item.uv_repeat;
  const bool tiled = copy.tiled;
  SDL_Texture* tex = nullptr;
  SDL_Surface* picture = nullptr;  // what is composited, instead of `tex`
  int tw = s->w, th = s->h;
  bool flipped_in_texture = false;
  bool tinted = false;
  const Scaled* from = nullptr;
  const SDL_Rect* crop = nullptr;
  if (prescaling()) {
    const ScaledKey& key = copy.key;
    const auto [name, w, h, flip, cut, tint] = key;
    m_names_now.push_back(item.sprite);
    m_sizes_now.push_back(key);
    // A size that changes every frame (a zoom, a trail) is drawn from the full image: a copy at
    // each size would be made once and thrown away.
    bool changing = drawn_last(item.sprite) && !drawn_last(key);
    // Still changing until it has kept one size for a while (a swim that scales as it goes may
    // pause for a frame).
    if (changing) {
      m_resized[item.sprite] = m_drawn;
    } else if (auto it = m_resized.find(item.sprite); it != m_resized.end()) {
      if (m_drawn - it->second < kSettleFrames)
        changing = true;
      else
        m_resized.erase(it);
    }
    if (changing && item.rotation != 0 && draw_turned(item, *s)) return;
    const Scaled* ready = copy.wanted && !changing ? m_scaled.find(key) : nullptr;
    if (copy.wanted && !changing && !ready && m_options.copies_off_loop && m_prep) {
      // Drawn from its source this time, or from a copy at another size, while a worker makes
      // the copy (decoding the source itself if it was let go).
      const bool stood_in = draw_retinted(item, copy) || (!s->surface && draw_stand_in(item, copy));
      if (!stood_in && !s->surface && !(s = with_source(item.sprite))) return;
      if (m_asked.insert(key).second) {
        Preparer::Job job{item.sprite, path_of(item.sprite), item, m_offset, form(), true};
        job.source = s->surface;
        job.opaque = s->opaque;
        m_prep->add(std::move(job));
      }
      if (stood_in) return;
    } else if (copy.wanted && !changing) {
      if (!ready && !s->surface && !(s = with_source(item.sprite))) return;
      if (const Scaled* scaled =
              ready ? ready : scaled_texture(item.sprite, *s, w, h, flip, cut, tint)) {
        if (!scaled->texture && !scaled->picture) return;
        tex = scaled->texture;
        picture = scaled->picture.get();
        tinted = scaled->tinted;
        from = scaled;
        tw = w;
        th = h;
        flipped_in_texture = item.flip_x;
        if (!tiled) crop = &scaled->crop;
      }
    }
  }
  if (!tex && !picture) {
    if (!s->texture && !s->surface && m_options.copies_off_loop && m_prep &&
        draw_stand_in(item, copy)) {
      m_sources_wanted.insert(item.sprite);
      m_prep->add({item.sprite, path_of(item.sprite), item, m_offset, form(), false});
      return;
    }
    // While its size changes a little (a button pressed), a copy of about that size scaled costs
    // a fraction of the source scaled.
    if (!s->texture && m_options.copies_off_loop && draw_stand_in(item, copy, kNearCopy)) return;
    if (!s->texture && !s->surface && !(s = with_source(item.sprite))) return;
    // Drawn from its source while its size changes: a copy near that size is made off the frame
    // loop, to stand in once the large source is let go.
    ScaledKey near;
    if (m_options.copies_off_loop && m_prep && copy.wanted && !copy.tiled && s->surface &&
        !nearest_copy(copy.key, near)) {
      Preparer::Job job{item.sprite, path_of(item.sprite), item, m_offset, form(), true};
      job.source = s->surface;
      job.opaque = s->opaque;
      m_prep->add(std::move(job));
    }
    s->used = m_drawn;
    if (m_comp)
      picture = s->surface.get();
    else
      tex = full_texture(*s);
  }
  if (!tex && !picture) return;

  const Uint8 alpha = tinted && copy.baked_alpha ? 255 : to_byte(item.color.a);
  if (tex) {
    if (tinted)
      SDL_SetTextureColorMod(tex, 255, 255, 255);
    else
      SDL_SetTextureColorMod(tex, to_byte(item.color.r), to_byte(item.color.g),
                             to_byte(item.color.b));
    SDL_SetTextureAlphaMod(tex, alpha);
    SDL_SetTextureBlendMode(tex,
                            s->opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  }

  std::vector<TilePiece> pieces;
  std::vector<bool> solid;  // pieces drawn as a plain copy
  if (crop) {
    // Top to bottom: the blended rows above the solid band, the band, the rows below it.
    const bool split = from && from->solid_h >= 8 && item.rotation == 0 && alpha == 255;
    const int band[3][2] = {{0, split ? from->solid_y : crop->h},
                            {split ? from->solid_y : 0, split ? from->solid_h : 0},
                            {split ? from->solid_y + from->solid_h : 0,
                             split ? crop->h - from->solid_y - from->solid_h : 0}};
    for (int i = 0; i < 3; ++i) {
      if (band[i][1] <= 0) continue;
      TilePiece p;
      p.sy = band[i][0];
      p.sw = crop->w;
      p.sh = band[i][1];
      p.dst = {r.x + static_cast<float>(crop->x), r.y + static_cast<float>(crop->y + p.sy),
               static_cast<float>(crop->w), static_cast<float>(p.sh)};
      pieces.push_back(p);
      solid.push_back(i == 1);
    }
    make_up_last_pixel(pieces, solid, *crop, tw, th, r);
  } else {
    pieces = wrap_pieces(r, tw, th, item.uv_offset, repeat, item.flip_x);
    // A texture flipped beforehand holds the mirrored picture, so the sources are mirrored too.
    if (flipped_in_texture)
      for (TilePiece& p : pieces) p.sx = tw - p.sx - p.sw;
  }
  const bool clip = item.rotation == 0 && overhangs(pieces, r);
  if (clip) {
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    SDL_Rect c{x0, y0, static_cast<int>(std::ceil(r.x + r.w)) - x0,
               static_cast<int>(std::ceil(r.y + r.h)) - y0};
    if (m_in_area && !SDL_IntersectRect(&c, &m_area, &c)) return;
    set_clip(&c);
  }
  const SDL_RendererFlip flip =
      item.flip_x && !flipped_in_texture ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
  const Vec2 centre = r.center();
  // Compositing, a colour not baked in multiplies while drawing.
  const Rgba8 colour =
      tinted ? Rgba8{255, 255, 255, alpha}
             : Rgba8{to_byte(item.color.r), to_byte(item.color.g), to_byte(item.color.b), alpha};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const TilePiece& p = pieces[i];
    const SDL_Rect src{p.sx, p.sy, p.sw, p.sh};
    const SDL_FRect dst = frect(p.dst);
    if (picture) {
      m_comp->draw(picture, src, dst, item.rotation, {centre.x, centre.y}, flip != SDL_FLIP_NONE,
                   colour, i < solid.size() && solid[i]);
    } else if (i < solid.size() && solid[i]) {
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
      SDL_RenderCopyF(m_renderer, tex, &src, &dst);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    } else if (item.rotation == 0 && flip == SDL_FLIP_NONE) {
      SDL_RenderCopyF(m_renderer, tex, &src, &dst);
    } else {
      const SDL_FPoint pivot{centre.x - dst.x, centre.y - dst.y};
      SDL_RenderCopyExF(m_renderer, tex, &src, &dst, item.rotation, &pivot, flip);
    }
  }
  if (clip) set_clip(m_in_area ? &m_area : nullptr);
}

const Renderer::Scaled* Renderer::nearest_copy(const ScaledKey& key, ScaledKey& found) {
  // Named, not bound: a lambda may not capture structured bindings on every compiler we build with.
  const std::string& name = std::get<0>(key);
  const long w = std::get<1>(key), h = std::get<2>(key);
  const auto flip = std::get<3>(key);
  const auto crop = std::get<4>(key);
  const auto tint = std::get<5>(key);
  const Scaled* best = nullptr;
  long best_off = 0;
  m_scaled.visit_from({name, std::numeric_limits<int>::min(), 0, false, false, 0},
                      [&](const ScaledKey& k, const Scaled& v) {
                        if (std::get<0>(k) != name) return false;
                        if (std::get<3>(k) != flip || std::get<4>(k) != crop ||
                            std::get<5>(k) != tint || !v.picture)
                          return true;
                        const long off = std::labs(static_cast<long>(std::get<1>(k)) - w) +
                                         std::labs(static_cast<long>(std::get<2>(k)) - h);
                        if (!best || off < best_off) {
                          best = &v;
                          found = k;
                          best_off = off;
                        }
                        return true;
                      });
  if (best) m_scaled.find(found);
  return best;
}

bool Renderer::has_copy(const std::string& name) {
  bool found = false;
  m_scaled.visit_from({name, std::numeric_limits<int>::min(), 0, false, false, 0},
                      [&](const ScaledKey& k, const Scaled& v) {
                        found = std::get<0>(k) == name && v.picture != nullptr;
                        return std::get<0>(k) == name && !found;
                      });
  return found;
}

bool Renderer::draw_stand_in(const DrawItem& item, const Copy& copy, float most) {
  if (!m_comp || !copy.valid || copy.tiled) return false;
  ScaledKey key;
  const Scaled* best = nearest_copy(copy.key, key);
  if (!best) return draw_retinted(item, copy);
  const Rect r = copy.rect;
  const float sx = r.w / static_cast<float>(std::get<1>(key)),
              sy = r.h / static_cast<float>(std::get<2>(key));
  if (most > 0 && !(std::max({sx, 1 / sx, sy, 1 / sy}) <= most)) return false;
  draw_copy(item, copy, key, *best);
  return true;
}

bool Renderer::draw_retinted(const DrawItem& item, const Copy& copy) {
  if (!m_comp || !copy.valid || copy.tiled || copy.baked_alpha ||
      std::get<5>(copy.key) == kUntinted)
    return false;
  ScaledKey plain = copy.key;
  std::get<5>(plain) = kUntinted;
  const Scaled* from = m_scaled.find(plain);
  if (!from || !from->picture || from->tinted) return false;
  draw_copy(item, copy, plain, *from);
  return true;
}

void Renderer::draw_copy(const DrawItem& item, const Copy& copy, const ScaledKey& key,
                         const Scaled& from) {
  const Rect r = copy.rect;
  const float sx = r.w / static_cast<float>(std::get<1>(key)),
              sy = r.h / static_cast<float>(std::get<2>(key));
  m_names_now.push_back(item.sprite);
  const SDL_Rect& c = from.crop;
  const SDL_Rect whole{0, 0, from.picture->w, from.picture->h};
  const SDL_FRect to{r.x + static_cast<float>(c.x) * sx, r.y + static_cast<float>(c.y) * sy,
                     static_cast<float>(whole.w) * sx, static_cast<float>(whole.h) * sy};
  const Uint8 alpha = to_byte(item.color.a);
  const Rgba8 colour = from.tinted ? Rgba8{255, 255, 255, alpha}
                                   : Rgba8{to_byte(item.color.r), to_byte(item.color.g),
                                           to_byte(item.color.b), alpha};
  const Vec2 centre = r.center();
  m_comp->draw(from.picture.get(), whole, to, item.rotation, {centre.x, centre.y}, false, colour);
}

Renderer::Turned Renderer::make_turned(SDL_Surface* source, double degrees, bool mirror) {
  Turned made;
  SurfacePtr canvas = turned_picture(source, degrees, mirror);
  if (!canvas) return made;
  const SDL_Rect box = visible_box(canvas.get());
  if (box.w == 0) return made;
  made.picture.reset(SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, canvas->format->format));
  if (!made.picture) return made;
  SDL_SetSurfaceBlendMode(canvas.get(), SDL_BLENDMODE_NONE);
  SDL_Rect from = box;
  SDL_BlitSurface(canvas.get(), &from, made.picture.get(), nullptr);
  made.centre = {static_cast<float>(canvas->w) / 2 - static_cast<float>(box.x),
                 static_cast<float>(canvas->h) / 2 - static_cast<float>(box.y)};
  return made;
}

bool Renderer::draw_turned(const DrawItem& item, Sprite& s) {
  if (!m_comp || !m_prep || !s.surface || s.opaque ||
      static_cast<long>(s.w) * static_cast<long>(s.h) > kMaxTurnedPixels || item.preserve_aspect ||
      item.uv_offset != Vec2{} || item.uv_repeat != Vec2{1, 1})
    return false;
  const Rect r{item.rect.x + m_offset.x, item.rect.y + m_offset.y, item.rect.w, item.rect.h};
  const float scale = r.w / static_cast<float>(s.w);
  // Turned after scaling unevenly is not a scaled turned copy.
  if (!(scale > 0) || std::abs(r.h / static_cast<float>(s.h) - scale) > 0.01f * scale) return false;
  m_turned_drawn = true;
  s.used = m_drawn;
  const int steps = static_cast<int>(std::lround(item.rotation / kTurnStep));
  const Turned* t = m_turned.find({item.sprite, steps, item.flip_x});
  if (!t) {
    // The turns about this one are made on the workers (a wiggle comes back to them); until
    // this one is done the item is drawn the slow way.
    for (int k = steps - kTurnsAhead; k <= steps + kTurnsAhead; ++k) {
      const TurnedKey key{item.sprite, k, item.flip_x};
      if (m_turned.find(key)) continue;
      Preparer::Job job;
      job.name =
          "turned " + item.sprite + " " + std::to_string(k) + (item.flip_x ? " mirrored" : "");
      job.form = form();
      job.source = s.surface;
      job.turning = true;
      job.kept = true;  // the swim goes on over the change
      job.turn = key;
      m_prep->add(std::move(job));
    }
    return false;
  }
  if (!t->picture) return true;
  const Vec2 c = r.center();
  const SDL_FRect dst{c.x - t->centre.x * scale, c.y - t->centre.y * scale,
                      static_cast<float>(t->picture->w) * scale,
                      static_cast<float>(t->picture->h) * scale};
  m_comp->draw(
      t->picture.get(), {0, 0, t->picture->w, t->picture->h}, dst, 0, {c.x, c.y}, false,
      {to_byte(item.color.r), to_byte(item.color.g), to_byte(item.color.b), to_byte(item.color.a)});
  return true;
}

TTF_Font* Renderer::font(bool bold, bool outline) {
  if (!m_ttf || m_font_missing[bold]) return nullptr;
  TTF_Font*& f = m_fonts[bold][outline];
  if (f) return f;
  const std::string path = m_assets + "/fonts/" + (bold ? "Andika-Bold.ttf" : "Andika-Regular.ttf");
  f = TTF_OpenFont(path.c_str(), 48);
  if (!f) {
    m_font_missing[bold] = true;
    report_missing("Missing font " + path + ", text in it not drawn: " + TTF_GetError());
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  return f;
}

Renderer::TextKey Renderer::text_key(const DrawItem& item, int px) const {
  Color fg = item.color;
  fg.a = 1;  // alpha is applied when drawing, so a fade reuses one texture
  return {item.text, px,       static_cast<int>(item.align),
          item.bold, pack(fg), item.outline.a > 0 ? pack(item.outline) : 0};
}

const Renderer::TextTexture* Renderer::text_texture(const DrawItem& item, int px) {
  const bool outlined = item.outline.a > 0;
  Color fg = item.color;
  fg.a = 1;  // alpha is applied when drawing, so a fade reuses one texture
  const TextKey key = text_key(item, px);
  if (TextTexture* t = m_texts.find(key)) return t;
  if (m_shown >= 0 && m_coming < 0) {
    auto& texts = m_scene_texts[m_shown];
    if (texts.size() < kTextsAhead) texts.try_emplace(key, item);
  }

  const bool multiline = item.text.find('\n') != std::string::npos;
  const int wrapped_align = item.align == Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                            : item.align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                         : TTF_WRAPPED_ALIGN_CENTER;
  auto render = [&](TTF_Font* f, const Color& c) -> SurfacePtr {
    TTF_SetFontSize(f, px);
    const SDL_Color col{to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
    if (!multiline) return SurfacePtr(TTF_RenderUTF8_Blended(f, item.text.c_str(), col));
    TTF_SetFontWrappedAlign(f, wrapped_align);
    return SurfacePtr(TTF_RenderUTF8_Blended_Wrapped(f, item.text.c_str(), col, 0));
  };

  TTF_Font* plain = font(item.bold, false);
  if (!plain) return nullptr;
  SurfacePtr surface = render(plain, fg);
  if (!surface) return nullptr;
  int pad = 0;
  if (outlined) {
    TTF_Font* thick = font(item.bold, true);
    pad = std::max(1, static_cast<int>(std::lround(px * 0.055)));
    if (thick) {
      TTF_SetFontOutline(thick, pad);
      if (SurfacePtr outer = render(thick, item.outline)) {
        SDL_SetSurfaceBlendMode(surface.get(), SDL_BLENDMODE_BLEND);
        SDL_Rect at{pad, pad, surface->w, surface->h};
        SDL_BlitSurface(surface.get(), nullptr, outer.get(), &at);
        surface = std::move(outer);
      } else {
        pad = 0;
      }
    } else {
      pad = 0;
    }
  }
  TextTexture t;
  t.w = surface->w;
  t.h = surface->h;
  t.pad = pad;
  if (m_comp) {
    premultiply(surface.get());
    t.picture = std::move(surface);
  } else {
    t.texture = make_texture(m_renderer, surface.get());
    if (!t.texture) return nullptr;
  }
  const std::size_t cost = static_cast<std::size_t>(t.w) * static_cast<std::size_t>(t.h) * 4;
  return &m_texts.insert(key, std::move(t), cost);
}

std::optional<Rect> Renderer::text_reach(const DrawItem& item, int px) {
  if (item.rotation != 0 || item.text.find('\n') != std::string::npos) return std::nullopt;
  const Vec2 ink = measure_text(item.text, static_cast<float>(px), item.bold);
  if (!(ink.x > 0)) return std::nullopt;
  // The outline's width, as text_texture makes it, and a pixel more than that for rounding.
  const int pad =
      (item.outline.a > 0 ? std::max(1, static_cast<int>(std::lround(px * 0.055))) : 0) + 1;
  TextTexture t;
  t.w = static_cast<int>(ink.x) + 2 * pad;
  t.h = static_cast<int>(ink.y) + 2 * pad;
  t.pad = pad;
  const SDL_FRect d = text_place(item, t);
  return Rect{d.x - 1, d.y - 1, d.w + 2, d.h + 2};
}

Vec2 Renderer::measure_text(const std::string& text, float px, bool bold) {
  TTF_Font* f = font(bold, false);
  int w = 0, h = 0;
  if (!f || !(px >= 1) || TTF_SetFontSize(f, static_cast<int>(std::lround(px))) != 0 ||
      TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0)
    return {};
  return {static_cast<float>(w), static_cast<float>(h)};
}

SDL_FRect Renderer::text_place(const DrawItem& item, const TextTexture& t) const {
  const Rect r{item.rect.x + m_offset.x, item.rect.y + m_offset.y, item.rect.w, item.rect.h};
  const float ink_w = static_cast<float>(t.w - 2 * t.pad),
              ink_h = static_cast<float>(t.h - 2 * t.pad);
  float x = r.x + (r.w - ink_w) / 2;
  if (item.align == Align::Left)
    x = r.x;
  else if (item.align == Align::Right)
    x = r.x + r.w - ink_w;
  const float y = r.y + (r.h - ink_h) / 2;
  // Whole pixels keep the letters sharp.
  return {std::round(x) - static_cast<float>(t.pad), std::round(y) - static_cast<float>(t.pad),
          static_cast<float>(t.w), static_cast<float>(t.h)};
}

void Renderer::draw_text(const DrawItem& item) {
  if (item.text.empty() || !(item.font_px >= 1)) return;
  const int px = static_cast<int>(std::lround(std::min(item.font_px, 1000.f)));
  const TextTexture* t = text_texture(item, px);
  if (!t) return;
  const Rect r{item.rect.x + m_offset.x, item.rect.y + m_offset.y, item.rect.w, item.rect.h};
  const SDL_FRect dst = text_place(item, *t);
  if (t->picture) {
    const Vec2 c = r.center();
    m_comp->draw(t->picture.get(), {0, 0, t->w, t->h}, dst, item.rotation, {c.x, c.y}, false,
                 {255, 255, 255, to_byte(item.color.a)});
    return;
  }
  SDL_SetTextureAlphaMod(t->texture, to_byte(item.color.a));
  if (item.rotation == 0) {
    SDL_RenderCopyF(m_renderer, t->texture, nullptr, &dst);
  } else {
    const Vec2 c = r.center();
    const SDL_FPoint pivot{c.x - dst.x, c.y - dst.y};
    SDL_RenderCopyExF(m_renderer, t->texture, nullptr, &dst, item.rotation, &pivot, SDL_FLIP_NONE);
  }
}

SurfacePtr render_items(const std::vector<DrawItem>& items, int width, int height,
                        const std::string& assets_dir, LogFn log, Renderer::Options options,
                        std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "bad screen size " + std::to_string(width) + "x" + std::to_string(height);
    return nullptr;
  }
  SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
  if (!target) {
    error = std::string("cannot make a surface: ") + SDL_GetError();
    return nullptr;
  }
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target.get());
  if (!sdl) {
    error = std::string("cannot make a software renderer: ") + SDL_GetError();
    return nullptr;
  }
  {
    options.target = target.get();
    Renderer renderer(sdl, assets_dir, std::move(log), options);
    renderer.draw(items);
    SDL_RenderFlush(sdl);
  }
  SDL_DestroyRenderer(sdl);
  return target;
}

SurfacePtr render_frame(Engine& engine, const std::string& assets_dir, std::string& error) {
  const Vec2 size = engine.screen_size();
  auto log_once = [&engine](std::string_view line) {
    const auto& seen = engine.trace().log_lines();
    if (std::find(seen.begin(), seen.end(), line) == seen.end()) engine.log(line);
  };
  return render_items(build_draw_list(engine), static_cast<int>(std::lround(size.x)),
                      static_cast<int>(std::lround(size.y)), assets_dir, log_once,
                      Renderer::Options{}, error);
}

}  // namespace nb::sdl
