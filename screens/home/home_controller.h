// The home screen: a wide landscape the child scrolls sideways, with the activity buttons along it,
// mountains and fog that move at their own rates, drifting clouds, the music and sound toggles,
// and the grown-up buttons that lead behind the parent gate.
#pragma once

#include <vector>

#include "platform/runtime.h"

namespace nb::parental {
class ParentGate;
}

namespace nb::app {

class HomeController : public ComponentOf<HomeController> {
 public:
  static CompRef<HomeController> instance;

  CompRef<ScrollView> scrollRect;
  ObjRef mount;
  ObjRef fogcloud;
  ObjRef ParentGate_Panel;
  ObjRef setting_btn, rate_btn, share_btn;
  ObjRef Popup;
  std::vector<CompRef<Button>> LevelBtn;
  CompRef<Button> music_btn, sound_btn;
  ObjRef on_music, off_music, on_sound, off_sound;
  // The cue at the right edge that more of the landscape lies beyond, shown while it does.
  ObjRef more_cue;
  // Panels that hide the landscape when shown; the first-visit glide waits until none is.
  std::vector<ObjRef> covers;

  // One of the covers is up.
  bool covered() const;
  void mountpos();
  void scene_change(int scene_no);
  void adition_bool_set();
  void Subtraction_bool_set();
  void Practice_click();
  void Setting_Btn_Click();
  void Share_Btn_Click();
  void rate_Btn_Click();
  void Moreapp_Btn_Click();
  void close_parent();
  void BGMusic_Btn_Click();
  void Sound_Btn_Click();
  void play_sound_on_shotS(const Clip& clip);
  void startPopUp();

  void on_create() override;
  void on_start() override;
  void on_update(double dt) override;
  void on_remove() override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "HomeController"; }

 private:
  // The first home screen of a run glides along to show the next buttons and comes back; a
  // finger on the screen, or the landscape moved by anyone else, ends it where it stands.
  void glide(double dt);
  void show_more_cue();
  double m_glide_time = -1;  // seconds into the glide; negative once it has ended or never runs
  float m_glide_at = 0;      // the position the glide last set

  // The music or sound setting shown on its toggle and applied to its channel.
  void show_setting(bool on, const ObjRef& on_image, const ObjRef& off_image, bool music);
  void flip_setting(std::string_view key, const ObjRef& on_image, const ObjRef& off_image,
                    bool music);
  // Shows the gate's window at the tapped button with a fresh code; returns the gate.
  parental::ParentGate* open_gate(const ObjRef& button);
};

// Drifts a cloud image's repeating texture: offset = time since start x speed, in texture widths.
// The clouds rest while a panel covers the landscape, so that a panel is a still screen, and go on
// from where they were.
class cloudMove : public ComponentOf<cloudMove> {
 public:
  float cloudSpeed = 0;
  float cloudSpeed_y = 0;

  void on_update(double dt) override;
  std::string_view type_name() const override { return "cloudMove"; }

 private:
  // One repeat of the texture on screen, and how fast the drift crosses it.
  Vec2 tile_pixels() const;
  double pixels_per_second() const;
  // No layer beside it drifts faster.
  bool paces() const;

  Tick m_rested = 0;  // time they stood still under a cover
  bool m_covered = false;
};

// Leans the canvas scaler towards fitting the height on wide screens and the width on narrow ones.
class Canvas_match_Handler : public ComponentOf<Canvas_match_Handler> {
 public:
  void on_create() override;
  std::string_view type_name() const override { return "Canvas_match_Handler"; }
};

// The first-visit glide: a pause, out by about one button, a moment there, and back (seconds).
inline constexpr double kGlideDelay = 1.5, kGlideOut = 1.2, kGlideStay = 0.5, kGlideBack = 1.0;
inline constexpr float kGlideDistance = 640;  // canvas units

// The more-apps button opens its panel this long after the tap.
inline constexpr double kMoreAppsDelay = 0.3;

// One scene unit of the landscape layers, in canvas units.
inline constexpr float kCanvasUnitsPerSceneUnit = 100;

void build_home_scene(Engine& engine, Object& scene_root);

}  // namespace nb::app
