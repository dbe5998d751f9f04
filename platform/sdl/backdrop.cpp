/*
 * Decides, for a frame drawn whole, whether kept pixels can stand in for the first items of the
 * draw list, and copies them from and to the screen. plan() compares the list with m_items, the
 * items the pixels show; restore() puts the pixels back, and keep() takes them once those first
 * items are drawn. m_pixels is only a view over m_store, so the surface must go before that memory
 * is resized or freed. prepare() has a worker make a store ahead of need, which keep() or drop()
 * collects through m_coming.
 */
#include "platform/sdl/backdrop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <utility>

namespace nb::sdl {

namespace {

// All of it, or the whole pixels of `area` inside it.
void copy_pixels(const SDL_Surface* from, SDL_Surface* to, const Rect& area = {}) {
  // Bounds come from `from` alone, so `to` must match it in size and format. An area from x 10.5
  // to 20.2 copies columns 10 to 20.
  int x0 = 0, y0 = 0, x1 = from->w, y1 = from->h;
  if (!area.empty()) {
    x0 = std::clamp(static_cast<int>(area.x), 0, from->w);
    y0 = std::clamp(static_cast<int>(area.y), 0, from->h);
    x1 = std::clamp(static_cast<int>(std::ceil(area.right())), x0, from->w);
    y1 = std::clamp(static_cast<int>(std::ceil(area.bottom())), y0, from->h);
  }
  const int bpp = from->format->BytesPerPixel;
  const std::size_t row = static_cast<std::size_t>(x1 - x0) * bpp;
  const auto* src = static_cast<const Uint8*>(from->pixels) + static_cast<std::size_t>(x0) * bpp;
  auto* dst = static_cast<Uint8*>(to->pixels) + static_cast<std::size_t>(x0) * bpp;
  // Equal pitches let the whole block, row padding included, go in one copy.
  if (area.empty() && from->pitch == to->pitch) {
    std::memcpy(dst, src, static_cast<std::size_t>(from->pitch) * from->h);
    return;
  }
  for (int y = y0; y < y1; ++y)
    std::memcpy(dst + static_cast<std::size_t>(y) * to->pitch,
                src + static_cast<std::size_t>(y) * from->pitch, row);
}

int row_bytes(const SDL_Surface* screen) {
  // Rows are rounded up to four bytes: 3 pixels of 2 bytes take 8, not 6.
  return (screen->w * screen->format->BytesPerPixel + 3) / 4 * 4;
}

std::size_t store_bytes(const SDL_Surface* screen) {
  return static_cast<std::size_t>(row_bytes(screen)) * screen->h;
}

bool fits(const SDL_Surface* pixels, const SDL_Surface* screen) {
  return pixels && pixels->w == screen->w && pixels->h == screen->h &&
         pixels->format->format == screen->format->format;
}

}  // namespace

std::size_t Backdrop::first_difference(const std::vector<DrawItem>& a,
                                       const std::vector<DrawItem>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

Backdrop::Plan Backdrop::plan(const std::vector<DrawItem>& items, std::size_t changed_from,
                              const Bounds& bounds, Vec2 screen) {
  Plan p;
  changed_from = std::min(changed_from, items.size());
  const std::size_t before = std::exchange(m_changed_from, changed_from);
  const std::size_t held = m_pixels ? m_items.size() : 0;
  // Stays 0 when the kept items are not fewer than the list, which rules out both ways of reusing
  // them below.
  const std::size_t same = held > 0 && held < items.size() ? first_difference(m_items, items) : 0;
  // With 10 items held and the change starting at 14, this is passed over, so that the pixels are
  // kept anew higher up.
  if (same == held && held > 0 && changed_from <= held) {
    p.under = held;
    p.restore = true;
    return p;
  }
  if (held > 0 && held < items.size() && changed_from <= held && bounds) {
    // Where the items held differ from those now, as they were and as they are.
    Rect area;
    for (std::size_t i = same; i < held; ++i) {
      if (m_items[i] == items[i]) continue;
      for (const Rect& r : {bounds(m_items[i]), bounds(items[i])})
        if (!r.empty()) area = area.empty() ? r : bounding(area, r);
    }
    area = overlap(area, {0, 0, screen.x, screen.y});
    const float x0 = std::floor(area.x), y0 = std::floor(area.y);
    // Rounded outwards to whole pixels, so the mended part covers partly touched ones at its
    // edges.
    area = {x0, y0, std::ceil(area.right()) - x0, std::ceil(area.bottom()) - y0};
    if (!area.empty() && area.w * area.h <= kMendShare * screen.x * screen.y) {
      p.under = held;
      p.restore = true;
      p.keep = true;
      p.mend = area;
      return p;
    }
  }
  // If item 3 changes now and item 40 did the frame before, 40 are kept, ready for a next frame
  // that changes only from 40 again.
  const std::size_t under = std::max(changed_from, before);
  // Nothing under the change, or nothing over it: nothing worth keeping.
  if (under == 0 || under >= items.size()) return p;
  p.under = under;
  p.keep = true;
  return p;
}

void Backdrop::keep(const SDL_Surface* screen, const std::vector<DrawItem>& items,
                    std::size_t under, const Rect& mended) {
  if (!screen || !screen->pixels || under == 0 || under > items.size()) {
    drop();
    return;
  }
  // Read before the surface is replaced: a new one holds nothing yet, so it needs the full copy
  // even when only a part was mended.
  const bool fitted = fits(m_pixels.get(), screen);
  if (!fitted) {
    m_pixels.reset();
    const std::size_t bytes = store_bytes(screen);
    // Waits if the worker is still writing. The size is checked afterwards, as the screen may have
    // changed since prepare().
    if (m_coming.valid()) m_store = m_coming.get();
    if (m_store.size() != bytes) {
      m_store.clear();
      m_store.shrink_to_fit();
      m_store.resize(bytes);
    }
    m_pixels.reset(SDL_CreateRGBSurfaceWithFormatFrom(m_store.data(), screen->w, screen->h,
                                                      screen->format->BitsPerPixel,
                                                      row_bytes(screen), screen->format->format));
  }
  if (!m_pixels) {
    m_items.clear();
    return;
  }
  copy_pixels(screen, m_pixels.get(), fitted ? mended : Rect{});
  m_items.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(under));
}

bool Backdrop::restore(SDL_Surface* screen) const {
  if (!m_pixels || !screen || !screen->pixels || screen->w != m_pixels->w ||
      screen->h != m_pixels->h || screen->format->format != m_pixels->format->format)
    return false;
  copy_pixels(m_pixels.get(), screen);
  return true;
}

void Backdrop::prepare(const SDL_Surface* screen) {
  if (!screen || !screen->pixels || m_coming.valid() || fits(m_pixels.get(), screen)) return;
  if (m_store.size() == store_bytes(screen)) return;
  try {
    // The size is worked out here, on the calling thread, so the worker never touches the surface.
    m_coming = std::async(std::launch::async, [bytes = store_bytes(screen)] {
      return std::vector<Uint8>(bytes);  // written as made: zeroed
    });
  } catch (const std::system_error&) {
    // No thread to spare: keep() makes it when it is needed.
  }
}

void Backdrop::drop() {
  m_pixels.reset();
  m_items.clear();
  // A worker still writing is waited for: the loop is about to sleep, and the memory must go.
  if (m_coming.valid()) m_coming.get();
  // Swapping with an empty vector gives the memory back, where clear() would keep its capacity.
  std::vector<Uint8>().swap(m_store);
}

}  // namespace nb::sdl
