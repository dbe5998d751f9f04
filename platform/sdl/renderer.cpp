#include "platform/sdl/renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/engine.h"
#include "platform/image_downloads.h"
#include "platform/sdl/tiling.h"

namespace nb::sdl {

namespace {

// Scaled copies and text textures together stay below this many bytes; the least recently used
// go first. Sized so that a full-screen layer or two at 4K still fit.
constexpr std::size_t kScaledBudget = 96u << 20;
constexpr std::size_t kTextBudget = 24u << 20;
// Scaled copies larger than this are not made; the sprite is scaled while drawing instead.
constexpr long kMaxScaledPixels = 16l << 20;
// Decoded sources at least this large are let go once no frame needs them (their scaled copies
// draw): a landscape layer costs tens of megabytes, decoding it again some tens of milliseconds.
constexpr std::size_t kKeptSourceBytes = 2u << 20;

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

SurfacePtr stretched(SDL_Surface* src, int w, int h) {
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, src->format->format));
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

// The smallest rectangle holding every texel that is not fully transparent; empty if none.
SDL_Rect visible_box(const SDL_Surface* s) {
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  for (int y = 0; y < s->h; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if (!(row[x] >> 24)) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x);
      y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return {0, 0, 0, 0};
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

}  // namespace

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
      m_texts(options.idle_frames, kTextBudget,
              [](TextTexture& t) { destroy_texture(t.texture); }) {
  read_renderer_info();
  if (m_software) m_comp = Compositor::on(options.target);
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
  m_scaled.clear();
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

void Renderer::start_frame() {
  m_scaled.begin_frame();
  m_texts.begin_frame();
  ++m_drawn;
  std::swap(m_names_last, m_names_now);
  std::swap(m_sizes_last, m_sizes_now);
  m_names_now.clear();
  m_sizes_now.clear();
  if (!m_software) return;
  for (auto& [name, s] : m_sprites) {
    if (!s.surface || s.used + 1 >= m_drawn ||
        static_cast<std::size_t>(s.surface->pitch) * static_cast<std::size_t>(s.h) <
            kKeptSourceBytes)
      continue;
    s.surface.reset();
    destroy_texture(s.texture);
  }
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

void Renderer::draw(const std::vector<DrawItem>& items, Vec2 offset) {
  start_frame();
  m_offset = offset;
  // A full-screen opaque backdrop hides whatever a clear would leave.
  if (items.empty() || !covers_screen(items.front())) {
    int w = 0, h = 0;
    if (m_comp && SDL_GetRendererOutputSize(m_renderer, &w, &h) == 0) {
      m_comp->set_clip(nullptr);
      m_comp->fill({0, 0, w, h}, {0, 0, 0, 255});
    } else {
      SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
      SDL_RenderClear(m_renderer);
    }
  }
  draw_over(items, offset);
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
  const Sprite* s = sprite(item.sprite);
  if (!s || !s->opaque) return false;
  const Rect r =
      snapped({item.rect.x + m_offset.x, item.rect.y + m_offset.y, item.rect.w, item.rect.h});
  return r.x <= area.x && r.y <= area.y && r.right() >= area.right() && r.bottom() >= area.bottom();
}

void Renderer::draw_over(const std::vector<DrawItem>& items, Vec2 offset) {
  m_offset = offset;
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(m_renderer, &out_w, &out_h);
  for (const DrawItem& item : items) draw_visible(item, out_w, out_h);
}

void Renderer::draw_visible(const DrawItem& item, int out_w, int out_h) {
  if (!(item.color.a > 0) || !usable(item.rect)) return;
  // Off screen (a scrolled-away page, a piece flying in): no scaled copy, no drawing. A turned
  // image reaches past its corners, hence the margin; text may overflow its rectangle by any
  // amount and costs little once cached, so it is always drawn.
  const float margin = item.rotation != 0 ? std::max(item.rect.w, item.rect.h) : 0;
  const float x = item.rect.x + m_offset.x, y = item.rect.y + m_offset.y;
  if (item.kind == DrawItem::Kind::Image && out_w > 0 &&
      (x + item.rect.w + margin < 0 || y + item.rect.h + margin < 0 ||
       x - margin > static_cast<float>(out_w) || y - margin > static_cast<float>(out_h)))
    return;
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
  for (const Rect& area : areas) {
    m_area = {static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.w),
              static_cast<int>(area.h)};
    if (m_area.w <= 0 || m_area.h <= 0) continue;
    m_in_area = true;
    set_clip(&m_area);
    if (items.empty() || !covers(items.front(), area)) {
      if (m_comp) {
        m_comp->fill(m_area, {0, 0, 0, 255});
      } else {
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderFillRect(m_renderer, &m_area);
      }
    }
    for (std::size_t i = 0; i < items.size(); ++i)
      if (reach[i].intersects(area)) draw_visible(items[i], out_w, out_h);
  }
  for (std::size_t i = 0; i < items.size(); ++i)
    if (std::none_of(areas.begin(), areas.end(),
                     [&](const Rect& a) { return reach[i].intersects(a); }))
      keep(items[i]);
  m_in_area = false;
  set_clip(nullptr);
}

// Art with an alpha channel gets its colour baked into the scaled copy: a tinted or faded blit is
// SDL's slowest path, a plain one with per-texel alpha among its fastest. Compositing fades
// cost nothing extra, so only a colour is baked in, and a fade reuses the copy.
std::uint32_t Renderer::tint_for(const DrawItem& item, bool opaque) const {
  if (!m_comp) return opaque ? kUntinted : pack(item.color);
  Color c = item.color;
  c.a = 1;
  return pack(c);  // white is kUntinted
}

void Renderer::keep(const DrawItem& item) {
  if (item.kind == DrawItem::Kind::Text) {
    if (!item.text.empty() && item.font_px >= 1)
      m_texts.find(text_key(item, static_cast<int>(std::lround(std::min(item.font_px, 1000.f)))));
    return;
  }
  if (item.sprite.empty() || !prescaling()) return;
  auto it = m_sprites.find(item.sprite);
  if (it == m_sprites.end() || it->second.missing) return;
  const Sprite& s = it->second;
  Rect r = item.rect;
  if (item.preserve_aspect) r = fit_inside(r, static_cast<float>(s.w), static_cast<float>(s.h));
  if (item.rotation == 0) r = snapped(r);
  const Vec2 repeat = item.uv_repeat;
  if (!(repeat.x > 0) || !(repeat.y > 0)) return;
  const bool tiled = item.uv_offset != Vec2{} || repeat != Vec2{1, 1};
  const ScaledKey key{item.sprite,
                      static_cast<int>(std::lround(r.w / repeat.x)),
                      static_cast<int>(std::lround(r.h / repeat.y)),
                      item.flip_x,
                      !tiled && !s.opaque,
                      tint_for(item, s.opaque)};
  m_names_now.insert(item.sprite);
  m_sizes_now.insert(key);
  m_scaled.find(key);
}

Rect Renderer::bounds(const DrawItem& item) {
  if (item.kind != DrawItem::Kind::Text || item.text.empty() || !(item.font_px >= 1))
    return item_bounds(item);
  const int px = static_cast<int>(std::lround(std::min(item.font_px, 1000.f)));
  const TextTexture* t = text_texture(item, px);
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
static bool png_size(const std::string& path, int& w, int& h) {
  unsigned char head[24];
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) return false;
  const bool read = SDL_RWread(file, head, sizeof head, 1) == 1;
  SDL_RWclose(file);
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
static SDL_Surface* stored_surface(const std::string& name) {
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

Renderer::Sprite* Renderer::sprite(const std::string& name) {
  if (auto it = m_sprites.find(name); it != m_sprites.end())
    return it->second.missing ? nullptr : &it->second;
  Sprite& s = m_sprites[name];
  const std::string path = m_assets + "/images/" + name + ".png";
  if (int w = 0, h = 0; png_size(path, w, h) && static_cast<long>(w) * h > kMaxImagePixels) {
    // Refused before decoding: one such picture would cost seconds and gigabytes every frame.
    s.missing = true;
    report_missing("Image \"" + name + "\" is " + std::to_string(w) + "x" + std::to_string(h) +
                   ", more than " + std::to_string(kMaxImagePixels) + " pixels; not drawn");
    return nullptr;
  }
  SurfacePtr loaded(ImageStore::is_stored_name(name) ? stored_surface(name)
                                                     : IMG_Load(path.c_str()));
  SurfacePtr argb(loaded ? SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0)
                         : nullptr);
  if (!argb) {
    s.missing = true;
    report_missing("Missing image \"" + name + "\" (" + path + "), not drawn: " + IMG_GetError());
    return nullptr;
  }
  loaded.reset();
  if ((m_max_texture_w && argb->w > m_max_texture_w) ||
      (m_max_texture_h && argb->h > m_max_texture_h)) {
    // Too large for this renderer's textures: draw from the largest copy it takes.
    const Rect fit =
        fit_inside({0, 0, static_cast<float>(m_max_texture_w ? m_max_texture_w : argb->w),
                    static_cast<float>(m_max_texture_h ? m_max_texture_h : argb->h)},
                   static_cast<float>(argb->w), static_cast<float>(argb->h));
    report_missing("Image \"" + name + "\" is " + std::to_string(argb->w) + "x" +
                   std::to_string(argb->h) +
                   ", more than this renderer's largest texture; drawn from a reduced copy");
    SurfacePtr reduced = stretched(argb.get(), std::max(1, static_cast<int>(fit.w)),
                                   std::max(1, static_cast<int>(fit.h)));
    if (reduced) argb = std::move(reduced);
  }
  // Premultiplied texels need no bleeding: a transparent one adds nothing when filtered.
  if (!m_comp) bleed_edges(argb.get());
  s.opaque = fully_opaque(argb.get());
  if (s.opaque && m_software) {
    // Without alpha, in the target's own format, drawing it is a plain copy of rows.
    if (SurfacePtr plain{SDL_ConvertSurfaceFormat(argb.get(), SDL_PIXELFORMAT_RGB888, 0)})
      argb = std::move(plain);
  } else if (m_comp) {
    premultiply(argb.get());
  }
  s.w = argb->w;
  s.h = argb->h;
  s.surface = std::move(argb);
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
  SurfacePtr scaled = stretched(s.surface.get(), w, h);
  if (!scaled) return nullptr;
  // A large source is let go at once, so that a screen of them never holds them all together.
  if (!s.texture && static_cast<std::size_t>(s.surface->pitch) * static_cast<std::size_t>(s.h) >=
                        kKeptSourceBytes)
    s.surface.reset();
  if (flip) flip_rows(scaled.get());
  Scaled entry;
  entry.crop = {0, 0, w, h};
  if (tint != kUntinted) {
    tint_texels(scaled.get(), tint);
    entry.tinted = true;
  }
  if (crop) {
    // Transparent margins cost a blend per texel on every frame; most art has some.
    entry.crop = visible_box(scaled.get());
    if (entry.crop.w == 0) return &m_scaled.insert(key, std::move(entry), 0);
    if (entry.crop.w * entry.crop.h < w * h) {
      SurfacePtr part(SDL_CreateRGBSurfaceWithFormat(0, entry.crop.w, entry.crop.h, 32,
                                                     scaled->format->format));
      if (!part) return nullptr;
      SDL_SetSurfaceBlendMode(scaled.get(), SDL_BLENDMODE_NONE);
      SDL_BlitSurface(scaled.get(), &entry.crop, part.get(), nullptr);
      scaled = std::move(part);
    }
    // A landscape layer is solid below its skyline: those rows are copied, not blended.
    std::tie(entry.solid_y, entry.solid_h) = solid_rows(scaled.get());
  }
  const std::size_t cost =
      static_cast<std::size_t>(scaled->w) * static_cast<std::size_t>(scaled->h) * 4;
  if (m_comp) {
    entry.picture = std::move(scaled);
  } else {
    entry.texture = make_texture(m_renderer, scaled.get());
    if (!entry.texture) return nullptr;
  }
  return &m_scaled.insert(key, std::move(entry), cost);
}

void Renderer::draw_image(const DrawItem& item) {
  Sprite* s = sprite(item.sprite);
  if (!s) return;
  Rect r{item.rect.x + m_offset.x, item.rect.y + m_offset.y, item.rect.w, item.rect.h};
  if (item.preserve_aspect) r = fit_inside(r, static_cast<float>(s->w), static_cast<float>(s->h));
  if (item.rotation == 0) r = snapped(r);
  const Vec2 repeat = item.uv_repeat;
  if (!(repeat.x > 0) || !(repeat.y > 0)) return;

  const bool tiled = item.uv_offset != Vec2{} || repeat != Vec2{1, 1};
  SDL_Texture* tex = nullptr;
  SDL_Surface* picture = nullptr;  // what is composited, instead of `tex`
  int tw = s->w, th = s->h;
  bool flipped_in_texture = false;
  bool tinted = false;
  const Scaled* from = nullptr;
  const SDL_Rect* crop = nullptr;
  if (prescaling()) {
    const long w = std::lround(r.w / repeat.x), h = std::lround(r.h / repeat.y);
    const bool native = w == s->w && h == s->h && !item.flip_x;
    const std::uint32_t tint = tint_for(item, s->opaque);
    const ScaledKey key{item.sprite, static_cast<int>(w),  static_cast<int>(h),
                        item.flip_x, !tiled && !s->opaque, tint};
    m_names_now.insert(item.sprite);
    m_sizes_now.insert(key);
    // A size that changes every frame (a zoom, a trail) is drawn from the full image: a copy at
    // each size would be made once and thrown away.
    const bool changing = m_names_last.count(item.sprite) > 0 && m_sizes_last.count(key) == 0;
    // Opaque art drawn at its own size is best copied as it is; everything else gets a copy at
    // the size drawn, cut to its visible part unless it repeats.
    if (w >= 1 && h >= 1 && w * h <= kMaxScaledPixels && !(native && (s->opaque || tiled)) &&
        !changing) {
      if (!m_scaled.find(key) && !s->surface && !(s = with_source(item.sprite))) return;
      if (const Scaled* scaled =
              scaled_texture(item.sprite, *s, static_cast<int>(w), static_cast<int>(h), item.flip_x,
                             !tiled && !s->opaque, tint)) {
        if (!scaled->texture && !scaled->picture) return;
        tex = scaled->texture;
        picture = scaled->picture.get();
        tinted = scaled->tinted;
        from = scaled;
        tw = static_cast<int>(w);
        th = static_cast<int>(h);
        flipped_in_texture = item.flip_x;
        if (!tiled) crop = &scaled->crop;
      }
    }
  }
  if (!tex && !picture) {
    if (!s->texture && !s->surface && !(s = with_source(item.sprite))) return;
    s->used = m_drawn;
    if (m_comp)
      picture = s->surface.get();
    else
      tex = full_texture(*s);
  }
  if (!tex && !picture) return;

  const Uint8 alpha = tinted && !m_comp ? 255 : to_byte(item.color.a);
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
