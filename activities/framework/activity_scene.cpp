/*
 * Builds the shared scene parts as small trees of objects with pictures, texts and animations; the
 * helpers add to the parent they are given, and most return the new object for the caller to wire
 * up. Positions are offsets from an anchor with y growing downwards, so a negative y is up.
 * Templates sit under a hidden container. StatementLine goes on working after the build: it
 * compares its label's text on each update and redraws it as separate words when one of them is a
 * sign.
 */
#include "activities/framework/activity_scene.h"

#include <algorithm>

#include "activities/framework/layouts.h"
#include "core/frame/scene_parts.h"

namespace nb::activities {

namespace {

using app::add_canvas;

Object& add_picture(Object& parent, std::string name, std::string sprite, Vec2 anchor, Vec2 at,
                    Vec2 size) {
  return app::add_anchored_picture(parent, std::move(name), std::move(sprite), anchor, at, size);
}

// Key frames relative to where the character rests.
std::vector<AnimationClip::Key<Vec2>> moves(Vec2 rest,
                                            std::initializer_list<std::pair<double, Vec2>> keys) {
  std::vector<AnimationClip::Key<Vec2>> out;
  // The clip's position keys are absolute, so the rest position is added to each offset: resting
  // at {-215, -205}, the top of the first hop, {0, -120}, becomes {-215, -325}.
  for (auto& [t, offset] : keys) out.push_back({t, rest + offset});
  return out;
}

// Every track starts and ends in the rest pose (no offset, scale 1, rotation 0), so a finished
// reaction leaves the character where it stood. Keep that when changing keys.
AnimationClip reaction_clip(Reaction reaction, Vec2 rest) {
  AnimationClip clip;
  switch (reaction) {
    case Reaction::Cheer:
      // Two happy hops with a squash on each landing.
      clip.length = 1.0;
      clip.anchored_position = moves(rest, {{0, {0, 0}},
                                            {0.12, {0, 12}},
                                            {0.32, {0, -120}},
                                            {0.5, {0, 0}},
                                            {0.64, {0, -60}},
                                            {0.82, {0, 0}}});
      clip.scale = {{0, {1, 1}},         {0.12, {1.12f, 0.86f}}, {0.32, {0.94f, 1.1f}},
                    {0.5, {1.1f, 0.9f}}, {0.64, {0.97f, 1.05f}}, {0.82, {1.05f, 0.95f}},
                    {1.0, {1, 1}}};
      clip.rotation = {{0, 0}, {0.32, -10}, {0.5, 0}, {0.64, 9}, {0.82, 0}};
      break;
    case Reaction::Oops:
      // Shakes its head and sinks a little.
      clip.length = 0.9;
      clip.anchored_position = moves(rest, {{0, {0, 0}}, {0.2, {0, 26}}, {0.9, {0, 0}}});
      clip.scale = {{0, {1, 1}}, {0.2, {1.05f, 0.93f}}, {0.9, {1, 1}}};
      clip.rotation = {{0, 0},    {0.1, -14}, {0.22, 12}, {0.34, -10},
                       {0.46, 8}, {0.58, -4}, {0.7, 0}};
      break;
    case Reaction::Nudge:
      // Leans from side to side and bobs up, to call the child back.
      clip.length = 1.3;
      clip.anchored_position = moves(
          rest, {{0, {0, 0}}, {0.25, {0, -36}}, {0.55, {0, 0}}, {0.85, {0, -36}}, {1.15, {0, 0}}});
      clip.scale = {{0, {1, 1}}, {0.55, {1.06f, 1.06f}}, {1.15, {1, 1}}};
      clip.rotation = {{0, 0}, {0.25, 12}, {0.55, -12}, {0.85, 10}, {1.15, 0}};
      break;
  }
  return clip;
}

}  // namespace

ActivityCanvases add_canvases(Object& scene_root, std::string main_name) {
  ActivityCanvases c;
  c.main = &add_canvas(scene_root, std::move(main_name), 0);
  c.win = &add_canvas(scene_root, "WinCanvas", 10);
  c.hud = &add_canvas(scene_root, "HudCanvas", 20);
  // Hiding the container hides all templates at once, so they need no hiding of their own.
  c.templates = &c.main->add_child("Templates");
  c.templates->set_shown(false);
  return c;
}

void add_landscape(Object& canvas) {
  Object& sky = add_picture(canvas, "sky", "land_sky", {0.5f, 0.5f}, {}, {0, 0});
  sky.set_stretch(true);
  // The strips are wider than any screen; anchored to the bottom edge they always meet it.
  add_picture(canvas, "mountains", "land_mountains", {0.5f, 1}, {0, -330}, {4200, 394});
  add_picture(canvas, "hills", "land_hills", {0.5f, 1}, {0, -380}, {4800, 900});
}

Object& add_character(Object& parent, std::string name, std::string sprite, Vec2 anchor,
                      Vec2 anchored, float size, const std::map<std::string, Reaction>& reactions) {
  // The sprite name is copied here because it is moved into the animator below.
  Object& character = add_picture(parent, std::move(name), sprite, anchor, anchored, {size, size});
  auto& animator = character.add<Animator>();
  animator.rest_sprite = std::move(sprite);
  // The clips are built around `anchored`; a character moved after this call would still react at
  // the old place.
  for (const auto& [flag, reaction] : reactions)
    animator.on_rise[flag] = reaction_clip(reaction, anchored);
  return character;
}

Rect panel_inside(Vec2 board_size) {
  // Where the panel art (1400x800) draws its dotted rim.
  const float left = 80.f / 1400, top = 72.f / 800, bottom = 106.f / 800;
  // The rim is thicker at the bottom, so the result is not centred on the board. For 1080x460 it
  // is about x -478.3, y -188.6, width 956.6, height 357.7, with its centre 9.8 above the board's.
  const Vec2 half = board_size / 2;
  return {-half.x + left * board_size.x, -half.y + top * board_size.y,
          board_size.x * (1 - 2 * left), board_size.y * (1 - top - bottom)};
}

Rect inset(Rect r, float by) {
  // The size is not clamped: `by` must stay under half the shorter side, or the width or height
  // turns negative.
  return {r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by};
}

Object& add_board(Object& parent, std::string name, Vec2 at, Vec2 size) {
  return add_picture(parent, std::move(name), "panel", {0.5f, 0.5f}, at, size);
}

Object& add_fitted_layout(Object& parent, std::string name, int count, float item, Rect area,
                          float reach) {
  Object& layout =
      add_layout(parent, std::move(name), fitted_layout(count, item, {area.w, area.h}, reach));
  // fitted_layout gets only the area's size, so its points are taken about the middle, and moving
  // the whole layout to the area's centre puts them in place.
  layout.set_anchored_position(area.center());
  return layout;
}

WinPanelParts add_win_panel(Object& win_canvas) {
  if (auto* scaler = win_canvas.get<CanvasScaler>()) scaler->match = 1;
  WinPanelParts parts;
  Object& panel = add_container(win_canvas, "Win_Panel");
  parts.panel = &panel;
  Object& dim = panel.add_child("dim");
  dim.set_stretch(true);
  dim.set_size({0, 0});
  // Catches every touch, so the question under the panel stays as it was won.
  dim.add<Image>().color = {0.05f, 0.1f, 0.25f, 0.55f};

  // Low enough to stay clear of the back slider above its top left corner on every screen.
  const Vec2 size{1300, 760};
  Object& board = add_board(panel, "board", {0, 55}, size);
  const Rect inside = panel_inside(size);
  add_picture(board, "popper_left", "party", {0.5f, 0.5f}, {-540, -290}, {160, 160})
      .get<Image>()
      ->flip_x = true;
  add_picture(board, "popper_right", "party", {0.5f, 0.5f}, {540, -290}, {160, 160});
  parts.title = &add_label(board, "win_title_text", "", {0, inside.y + 77}, {900, 120}, 96,
                           Color::rgb(236, 84, 56), Color::rgb(255, 255, 255));
  parts.line = &add_label(board, "win__itom_text", "", {0, inside.y + inside.h - 64}, {1100, 110},
                          88, Color::rgb(40, 92, 170), Color::rgb(255, 255, 255));
  parts.line->add<StatementLine>();
  // Between the title and the line, with a little air to each.
  const float top = inside.y + 147, bottom = inside.y + inside.h - 129;
  // The inside runs from -311.6 to 279.3. The title ends at -174.6 and the line starts at 160.3,
  // so an area from -164.6 to 150.3 leaves 10 units to each.
  parts.area = &board.add_child("items");
  parts.area->set_anchored_position({0, (top + bottom) / 2});
  parts.area->set_size({1100, bottom - top});
  panel.set_shown(false);
  return parts;
}

namespace {

// Andika Bold, in ems: every digit advances 0.61 and stands 0.73 tall, the signs advance 0.59 and
// stand 0.49 tall (the "=" is as wide as the others), and a space is 0.27.
constexpr float kDigitAdvance = 0.61f, kSignAdvance = 0.59f, kOtherAdvance = 0.55f;
constexpr float kSpace = 0.27f;
// About 1.49, the enlargement that brings a sign to digit height. Its advance grows with it, from
// 0.59 to about 0.88 em.
constexpr float kSignScale = 0.73f / 0.49f;
// A larger font sits its glyphs lower in the line; this lifts a sign back level with the digits.
constexpr float kSignLift = 0.065f * kSignScale - 0.055f;

// Only a whole word counts as a sign: "-" is one, while "-3" is drawn as an ordinary word. The
// last entry is the Unicode minus, accepted beside the hyphen.
bool is_sign(std::string_view word) {
  return word == "<" || word == ">" || word == "=" || word == "+" || word == "-" ||
         word == "\u2212";
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      // Testing for an empty word makes a run of spaces act as one. The clear after the move gives
      // the string a known state before it is filled again.
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

float advance_of(std::string_view word) {
  if (is_sign(word)) return kSignAdvance * kSignScale;
  float ems = 0;
  // UTF-8 continuation bytes (binary 10xxxxxx) are skipped, so a character of several bytes is
  // counted once. "12" gives 1.22 ems.
  for (char c : word)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ems += c >= '0' && c <= '9' ? kDigitAdvance : kOtherAdvance;
  return ems;
}

}  // namespace

void StatementLine::on_enable() {
  rebuild();
}

// Clearing the flag makes the next update rebuild even when the text has not changed, since the
// drawn words are gone.
void StatementLine::on_disable() {
  object().remove_children();
  m_built = false;
}

void StatementLine::on_update(double) {
  const Text* text = object().get<Text>();
  // The flag also covers a first rebuild that found no Text: it stays false, so drawing is tried
  // again once there is one.
  if (text && (!m_built || text->text() != m_drawn)) rebuild();
}

void StatementLine::rebuild() {
  Text* text = object().get<Text>();
  if (!text) return;
  object().remove_children();
  m_drawn = text->text();
  m_built = true;
  const auto words = words_of(m_drawn);
  const bool signs = std::any_of(words.begin(), words.end(), is_sign);
  // Without a sign the label draws itself.
  text->set_enabled(!signs);
  // An empty text has no signs and leaves here, before words.size() - 1 below could wrap around.
  if (!signs) return;
  const float em = text->font_size;
  float width = kSpace * em * static_cast<float>(words.size() - 1);
  for (const auto& w : words) width += advance_of(w) * em;
  // The words are laid out from the left and centred as a whole. "7 > 3" at size 88 is about 232
  // wide, so x starts near -116; the digits are centred near -89 and 89, and the sign at 0.
  float x = -width / 2;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool sign = is_sign(words[i]);
    const float w = advance_of(words[i]) * em;
    Object& word = object().add_child("word");
    // At size 88 a sign is drawn at about 131 and raised by about 3.7 units.
    word.set_anchored_position({x + w / 2, sign ? -kSignLift * em : 0});
    word.set_size({w, object().size().y});
    auto& label = word.add<Text>(words[i]);
    label.font_size = sign ? em * kSignScale : em;
    label.color = text->color;
    label.outline = text->outline;
    label.bold = text->bold;
    x += w + kSpace * em;
  }
}

Object& add_skip_button(Object& hud, std::function<void()> on_skip) {
  Object& skip = hud.add_child("skip_button");
  skip.set_anchor({1, 0});
  skip.set_anchored_position({-115, 115});
  skip.set_size({160, 160});
  skip.add<Image>().sprite = "skip";
  skip.add<Button>().add_listener(std::move(on_skip));
  return skip;
}

Object& add_drop_box(Object& parent, std::string name, Vec2 at, float size, float reach) {
  Object& box = parent.add_child(std::move(name));
  box.set_anchored_position(at);
  box.set_size({size, size});
  box.add<Image>().sprite = "drop_box";
  add_label(box, "question_mark", "?", {0, 6}, {size, size}, size * 0.55f,
            Color::rgb(120, 160, 210, 150), Color::rgb(255, 255, 255, 0));
  if (reach > 0) {
    Object& area = box.add_child("drop_area");
    // A box of 270 with a reach of 70 gets a receiving area of 410, centred on it. The image is
    // fully transparent, so the larger area does not show.
    area.set_size({size + 2 * reach, size + 2 * reach});
    area.add<Image>().color = {1, 1, 1, 0};
  }
  return box;
}

Object& add_hand_template(Object& templates, float piece) {
  Object& hand = templates.add_child("Hint_hand");
  hand.set_size({10, 10});
  hand.set_draw_order(50);
  // It pops in about the fingertip, so the fingertip stays where it points.
  Object& pop = hand.add_child("pop");
  pop.set_size({10, 10});
  auto& anim = pop.add<Animation>();
  anim.clip.length = 0.25;
  anim.clip.scale = {{0, {0.4f, 0.4f}}, {0.18, {1.1f, 1.1f}}, {0.25, {1, 1}}};
  // The sprite points down, its fingertip at 60% across and 95% down; that fingertip rests on the
  // piece's top edge (the tile art's face starts a twentieth below its rectangle's top).
  const float size = 200;
  // For a piece of 210 the tip is at y -94.5, just inside the top edge at -105. The sprite's
  // centre then goes to {-20, -184.5}, because its fingertip lies 20 right of and 90 below that
  // centre.
  const Vec2 tip{0, -piece * 0.45f};
  add_picture(pop, "hand", "hand", {0.5f, 0.5f},
              tip + Vec2{size * (0.5f - 0.6f), size * (0.5f - 0.95f)}, {size, size});
  return hand;
}

Object& add_layout(Object& parent, std::string name, const std::vector<Vec2>& points) {
  Object& layout = parent.add_child(std::move(name));
  layout.set_size({0, 0});
  // Callers fetch markers by child index, so the order of the points is the order in which
  // pictures are placed. Markers have no size because only their position matters.
  for (std::size_t i = 0; i < points.size(); ++i) {
    Object& marker = layout.add_child(std::to_string(i));
    marker.set_size({0, 0});
    marker.set_anchored_position(points[i]);
  }
  return layout;
}

Object& add_container(Object& parent, std::string name) {
  Object& o = parent.add_child(std::move(name));
  o.set_stretch(true);
  o.set_size({0, 0});
  return o;
}

std::string field_name(std::string_view field, int i) {
  return std::string(field) + "[" + std::to_string(i) + "]";
}

Object& add_label(Object& parent, std::string name, std::string text, Vec2 at, Vec2 size,
                  float font, Color color, Color outline) {
  Object& o = parent.add_child(std::move(name));
  o.set_anchored_position(at);
  o.set_size(size);
  auto& label = o.add<Text>(std::move(text));
  label.font_size = font;
  label.color = color;
  label.outline = outline;
  return o;
}

Object& add_picture_template(Object& templates, std::string name, int kind, float size) {
  Object& picture = templates.add_child(std::move(name));
  picture.set_size({size, size});
  auto& image = picture.add<Image>();
  image.sprite = "item_" + std::to_string(kind);
  // The picture itself takes no touches; one that is tapped to count gets a separate area from
  // add_tap_area.
  image.raycast = false;
  return picture;
}

TapArea& add_tap_area(Object& picture) {
  auto& tap = picture.add<TapArea>();
  // The minimum matters for large counts: nine pictures of 340 units at scale 0.3 are only 102
  // wide, yet each can be tapped across 146.
  tap.min_size = {kTapReach, kTapReach};
  return tap;
}

Object& add_count_badge(Object& templates, std::string name, float size) {
  Object& badge = templates.add_child(std::move(name));
  badge.set_size({size, size});
  auto& disc = badge.add<Image>();
  disc.sprite = "button_round";
  disc.color = Color::rgb(255, 190, 60);
  // The disc ignores touches, so a badge does not block taps on the pictures beneath it.
  disc.raycast = false;
  auto& text = badge.add<Text>();
  text.font_size = size * 0.64f;
  text.color = Color::rgb(255, 255, 255);
  text.outline = Color::rgb(200, 90, 20);
  return badge;
}

}  // namespace nb::activities
