/*
 * Flattens the engine's drawn objects into a back-to-front list of items, then works out which
 * screen areas differ from the previous frame. RedrawTracker::update() pairs the new list with the
 * one it kept, marks the pixel bounds of unpaired items, merges those marks and falls back to one
 * larger area when they are too many or too big. The tracker's result depends on the item order
 * that build_draw_list() produces.
 */
#include "platform/render.h"

#include <cmath>

#include "platform/animation.h"
#include "platform/engine.h"

namespace nb {

std::vector<DrawItem> build_draw_list(const Engine& engine) {
  std::vector<DrawItem> items;
  for (const auto& drawn : engine.draw_list()) {
    Object* o = drawn.object;
    const float alpha = drawn.alpha;
    if (alpha <= 0) continue;
    const Rect rect = o->world_rect();
    float rotation = 0;
    if (auto* anim = o->get<Animation>(); anim && anim->active()) rotation = anim->rotation();
    // The animator's turn is added to the animation's, so an object with both active shows the
    // sum.
    if (auto* animator = o->get<Animator>(); animator && animator->active())
      rotation += animator->rotation();
    const Vec2 scale = o->world_scale();
    // An object's trail goes in before its image and its text, so it is drawn behind them.
    if (auto* trail = o->get<Trail>(); trail && trail->active()) {
      const float count = static_cast<float>(trail->dots().size());
      float i = 0;
      for (auto& dot : trail->dots()) {
        DrawItem d;
        const float life = static_cast<float>(1 - dot.age / trail->lifetime);
        const float w = trail->width * std::abs(scale.x) * (0.4f + 0.6f * life);
        d.rect = Rect::centered(dot.position, {w, w});
        d.color = trail->color;
        // The counter rises before the division, so four dots get order factors of 0.625, 0.75,
        // 0.875 and 1: later dots are more opaque, on top of the fading by age.
        d.color.a *= alpha * life * (0.5f + 0.5f * (++i / count));
        d.sprite = trail->sprite;
        items.push_back(std::move(d));
      }
    }
    if (auto* image = o->get<Image>(); image && image->active() && image->color.a > 0) {
      DrawItem d;
      d.rect = rect;
      d.rotation = rotation;
      d.color = image->color;
      d.color.a *= alpha;
      if (auto* button = o->get<Button>(); button && button->active()) {
        if (!button->interactable)
          d.color = d.color.times({0.65f, 0.65f, 0.65f, 0.6f});
        else if (button->pressed())
          d.color = d.color.times({0.85f, 0.85f, 0.85f, 1});
      }
      d.sprite = image->sprite;
      // A negative horizontal scale mirrors the image too, and two mirrorings cancel out.
      d.flip_x = image->flip_x != (scale.x < 0);
      d.preserve_aspect = image->preserve_aspect;
      d.uv_offset = image->uv_offset;
      d.uv_repeat = image->uv_repeat;
      items.push_back(std::move(d));
    }
    if (auto* text = o->get<Text>(); text && text->active() && !text->text().empty()) {
      DrawItem d;
      d.kind = DrawItem::Kind::Text;
      d.rect = rect;
      d.rotation = rotation;
      d.color = text->color;
      d.color.a *= alpha;
      d.text = text->text();
      d.font_px = text->font_size * std::abs(scale.y);
      d.align = text->align;
      d.bold = text->bold;
      d.outline = text->outline;
      items.push_back(std::move(d));
    }
  }
  return items;
}

Rect item_bounds(const DrawItem& item) {
  Rect r = item.rect;
  if (item.rotation != 0) {
    // Turned about its centre, it stays inside the circle through its corners.
    const float d = std::sqrt(r.w * r.w + r.h * r.h);
    // A 30 by 40 rectangle has a diagonal of 50, so its bounds become a 50 by 50 square at the
    // same centre, whatever the angle.
    r = Rect::centered(r.center(), {d, d});
  }
  float pad = 1;
  if (item.kind == DrawItem::Kind::Text && item.outline.a > 0)
    pad += std::ceil(item.font_px * 0.06f);
  return {r.x - pad, r.y - pad, r.w + 2 * pad, r.h + 2 * pad};
}

namespace {

float area_of(const Rect& r) {
  return r.w * r.h;
}

Rect whole_pixels(const Rect& r) {
  // Edges are rounded outwards: x 1.2 with width 2.5 ends at 3.7 and becomes 1 to 4.
  const float x0 = std::floor(r.x), y0 = std::floor(r.y);
  return {x0, y0, std::ceil(r.right()) - x0, std::ceil(r.bottom()) - y0};
}

// Rectangles that overlap, or whose joint box is hardly larger than the two, become one, until
// none overlap; so no pixel is drawn twice and a row of small changes makes one strip.
void merge(std::vector<Rect>& rects) {
  // The scan restarts after each merge because the grown box may now reach a rectangle already
  // passed. Each merge removes one, so the loop ends.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        const Rect joint = bounding(rects[i], rects[j]);
        // Two 10 by 10 squares side by side, 2 pixels apart, have a joint box of 220 against a
        // limit of 250 and merge; 6 pixels apart it is 260 and they stay separate.
        if (rects[i].intersects(rects[j]) ||
            area_of(joint) <= 1.25f * (area_of(rects[i]) + area_of(rects[j]))) {
          rects[i] = joint;
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
      }
    }
  }
}

}  // namespace

RedrawTracker::RedrawTracker(Bounds bounds) : m_bounds(std::move(bounds)) {
  if (!m_bounds) m_bounds = item_bounds;
}

std::vector<Rect> RedrawTracker::update(std::vector<DrawItem> items, Vec2 offset, Vec2 screen) {
  const Rect whole{0, 0, std::round(screen.x), std::round(screen.y)};
  // A changed offset or screen size shifts or invalidates everything drawn before, so comparing
  // items would prove nothing.
  const bool full = m_full || offset != m_offset || screen != m_screen;
  std::vector<Rect> marks;
  auto mark = [&](const DrawItem& item) {
    Rect b = m_bounds(item);
    b.x += offset.x;
    b.y += offset.y;
    b = overlap(whole_pixels(b), whole);
    if (!b.empty()) marks.push_back(b);
  };
  if (!full) {
    // Items are paired with equal ones in the same order, looking a few places ahead for one that
    // came, went or changed places; whatever finds no partner is marked. A pixel that no marked
    // item touches is covered by the same items in the same order as before, so it is unchanged.
    const std::vector<DrawItem>& old = m_items;
    std::size_t i = 0, j = 0;
    while (i < old.size() && j < items.size()) {
      if (old[i] == items[j]) {
        ++i, ++j;
        continue;
      }
      // One more than the look-ahead stands for "no match found".
      std::size_t gone = kLookAhead + 1, came = kLookAhead + 1;
      for (std::size_t d = 1; d <= kLookAhead && i + d < old.size(); ++d)
        if (old[i + d] == items[j]) {
          gone = d;
          break;
        }
      for (std::size_t d = 1; d <= kLookAhead && j + d < items.size(); ++d)
        if (items[j + d] == old[i]) {
          came = d;
          break;
        }
      // The shorter skip wins, and a tie counts as items gone. From A B to B A both distances are
      // 1: the old A is marked, B pairs with B, and the new A is marked as a leftover, which
      // covers the swap.
      if (gone <= kLookAhead && gone <= came) {
        for (std::size_t k = 0; k < gone; ++k) mark(old[i++]);
      } else if (came <= kLookAhead) {
        for (std::size_t k = 0; k < came; ++k) mark(items[j++]);
      } else {
        mark(old[i++]);
        mark(items[j++]);
      }
    }
    for (; i < old.size(); ++i) mark(old[i]);
    for (; j < items.size(); ++j) mark(items[j]);
  }
  // The new list is stored only after the comparison, which reads the old one by reference, and
  // before the early returns, so the next frame compares with this one whichever area is returned.
  m_items = std::move(items);
  m_offset = offset;
  m_screen = screen;
  m_full = false;
  if (whole.empty()) return {};
  if (full) return {whole};
  merge(marks);
  // Merging comes first so that no overlap is counted twice in this sum.
  float changed = 0;
  for (const Rect& r : marks) changed += area_of(r);
  if (changed > kFullShare * area_of(whole)) return {whole};
  if (marks.size() > kMaxAreas) {
    Rect all = marks.front();
    for (const Rect& r : marks) all = bounding(all, r);
    return {all};
  }
  return marks;
}

}  // namespace nb
