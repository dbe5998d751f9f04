#include "platform/render.h"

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
    if (auto* animator = o->get<Animator>(); animator && animator->active())
      rotation += animator->rotation();
    const Vec2 scale = o->world_scale();
    if (auto* trail = o->get<Trail>(); trail && trail->active()) {
      const float count = static_cast<float>(trail->dots().size());
      float i = 0;
      for (auto& dot : trail->dots()) {
        DrawItem d;
        const float life = static_cast<float>(1 - dot.age / trail->lifetime);
        const float w = trail->width * std::abs(scale.x) * (0.4f + 0.6f * life);
        d.rect = Rect::centered(dot.position, {w, w});
        d.color = trail->color;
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

}  // namespace nb
