// Scene content that every guided activity shares: the canvases, the landscape, the character
// and its reactions, the win panel, the skip button, the drop box, the hint hand and the answer
// piece templates. An activity's scene builder assembles these and adds its own.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime.h"

namespace nb::activities {

struct ActivityCanvases {
  Object* main = nullptr;       // the playing field; its scale factor converts finger movement
  Object* win = nullptr;        // above it, the win panel
  Object* hud = nullptr;        // on top, the buttons that work while the win panel is shown
  Object* templates = nullptr;  // hidden container of the templates, under the playing field
};

// The three canvases at the reference size 1920x1080, blending width and height so that the same
// layout fits landscape screens from 4:3 to 21:9. Anything anchored to an edge stays at that edge.
ActivityCanvases add_canvases(Object& scene_root, std::string main_name);

// The scene's controller on an object of its own at the top of the scene, named `name`, with
// `MyCanvas` set to the playing field so that drags move in canvas units.
template <class Controller>
Controller& add_controller(Object& scene_root, const ActivityCanvases& canvases, std::string name) {
  auto& controller = scene_root.add_child(std::move(name)).template add<Controller>();
  controller.MyCanvas = canvases.main->template get<Canvas>();
  return controller;
}

// Sky, mountains and hills filling the canvas.
void add_landscape(Object& canvas);

// How a character reacts to the rising edge of one of its flags.
enum class Reaction { Cheer, Oops, Nudge };

// A character picture with an animator; `reactions` names the flags it reacts to.
Object& add_character(Object& parent, std::string name, std::string sprite, Vec2 anchor,
                      Vec2 anchored, float size, const std::map<std::string, Reaction>& reactions);

// The part of a board drawn with the "panel" art that lies inside its dotted rim, relative to the
// board's centre. Pictures laid out there keep clear of the rim.
Rect panel_inside(Vec2 board_size);

// `r` shrunk by `by` on every side.
Rect inset(Rect r, float by);

// A board with the "panel" art, centred at `at`; it lets touches through.
Object& add_board(Object& parent, std::string name, Vec2 at, Vec2 size);

// Where the pictures of `count` go in `area` (a rectangle relative to its parent's centre): a
// layout object at the area's centre, with one marker per picture, `item` units wide each, and
// `reach` apart where there is room (pictures that are tapped: `kTapSpacing`).
Object& add_fitted_layout(Object& parent, std::string name, int count, float item, Rect area,
                          float reach = 0);

struct WinPanelParts {
  Object* panel = nullptr;  // the object shown and hidden
  Object* title = nullptr;  // "win_title_text"
  Object* line = nullptr;   // "win__itom_text", under the pictures
  Object* area = nullptr;   // where the panel's pictures go, between the title and the line
};

// The win panel, hidden, over a dimmed screen that keeps touches off the question below. Its
// canvas fits the screen's height, so the panel keeps its size on the widest screens too.
WinPanelParts add_win_panel(Object& win_canvas);

// On a label that reads a statement of numbers and signs ("7 > 3"): the signs are drawn as tall as
// the digits, where the font draws them a third shorter. The label keeps its whole text (scripts
// and the trace read it there); its words are drawn by child labels, rebuilt when the text changes.
class StatementLine : public ComponentOf<StatementLine> {
 public:
  void on_enable() override;
  void on_disable() override;
  void on_update(double dt) override;
  std::string_view type_name() const override { return "StatementLine"; }

 private:
  void rebuild();
  std::string m_drawn;
  bool m_built = false;
};

// The skip button, at the top right corner.
Object& add_skip_button(Object& hud, std::function<void()> on_skip);

// The box a piece is dropped into, with a faint question mark that a placed piece covers. Its
// child "drop_area" reaches `kDropReach` beyond the drawn box on every side: a drop is judged
// where the finger lifts, and a tile that lies mostly over the box has its finger there.
// A reach of 0 leaves the receiving to the parent (a target that gives its own).
inline constexpr float kDropReach = 70;
Object& add_drop_box(Object& parent, std::string name, Vec2 at, float size,
                     float reach = kDropReach);

// The hint hand template. Made where a piece `piece` units tall stands, it points down at the
// piece's top edge from above, so the piece stays in sight; made on a drop box, it points into
// the box.
Object& add_hand_template(Object& templates, float piece = 210);

// Marker layout `name` under `parent` with one child marker per point, named by index.
Object& add_layout(Object& parent, std::string name, const std::vector<Vec2>& points);

// An empty container `name` covering its parent.
Object& add_container(Object& parent, std::string name);

// The name of entry `i` of a list field, which is how scene objects held in lists are named:
// "McqPos[2]".
std::string field_name(std::string_view field, int i);

// A text label centred at `at`, with an outline when `outline` is not transparent.
Object& add_label(Object& parent, std::string name, std::string text, Vec2 at, Vec2 size,
                  float font, Color color, Color outline);

// A picture template showing kind `kind` (0 to 8), `size` units square at scale 1.
Object& add_picture_template(Object& templates, std::string name, int kind, float size);

// The least tap area of a picture that is tapped to count, in canvas units: 48 dp on a 420 dpi
// phone of every shape from 4:3 (a unit is 0.87 px there) to 21:9, however small it is drawn.
inline constexpr float kTapReach = 146;

// How far apart pictures tapped to count stand where there is room: a sliver of board between
// their tap areas.
inline constexpr float kTapSpacing = kTapReach + 2;

// Makes a picture template tappable, with a tap area of at least `kTapReach` square.
TapArea& add_tap_area(Object& picture);

// The badge a tapped picture gets: its running count on a round orange disc.
Object& add_count_badge(Object& templates, std::string name, float size);

// An answer-piece template: an invisible touch image with the piece component, a touch group and
// a trail, and a child "sprite" showing the tile.
template <class Piece>
Piece& add_piece_template(Object& templates, std::string name, std::string sprite, int size) {
  Object& root = templates.add_child(std::move(name));
  root.set_size({210, 210});
  auto& touch = root.add<Image>();
  touch.color = {1, 1, 1, 0};
  root.add<TouchGroup>();
  auto& trail = root.add<Trail>();
  trail.width = 110;
  trail.lifetime = 0.3;
  trail.color = Color::rgb(255, 244, 170, 200);
  auto& piece = root.add<Piece>();
  piece.size = size;
  Object& picture = root.add_child("sprite");
  picture.set_size({210, 210});
  auto& image = picture.add<Image>();
  image.sprite = std::move(sprite);
  image.raycast = false;
  return piece;
}

}  // namespace nb::activities
