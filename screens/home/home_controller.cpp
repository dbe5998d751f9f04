#include "screens/home/home_controller.h"

#include <algorithm>

#include "core/audio/audio_controller.h"
#include "core/fish/fish_anim.h"
#include "core/frame/prefs_keys.h"
#include "parental/parent_gate.h"
#include "services/app_services.h"
#include "services/firebase_setup.h"
#include "services/json_controller.h"
#include "services/one_signal.h"

namespace nb::app {

CompRef<HomeController> HomeController::instance;

namespace {

bool navigation_allowed() {
  auto* fish = FishAnim::instance_FishAnim.get();
  return fish && fish->fish_Bool;
}

// Left behind among the persistent objects by the first home screen of a run.
constexpr const char* kGlideShown = "home_glide_shown";

float ease_in_out(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return static_cast<float>(t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t));
}

void show_one(const ObjRef& on, const ObjRef& off, bool first) {
  if (on) on->set_shown(first);
  if (off) off->set_shown(!first);
}

}  // namespace

void HomeController::on_create() {
  engine().device().set_never_sleep(true);
}

void HomeController::on_start() {
  instance = this;
  engine().input().set_multi_touch(false);
  if (auto* scroll = scrollRect.get()) scroll->set_position(0);
  mountpos();
  auto& prefs = engine().prefs();
  // Anything but 1 is off, as saved values outside 0 and 1 may be.
  show_setting(prefs.get_int(key::music_val, 1) == 1, on_music, off_music, true);
  show_setting(prefs.get_int(key::sound_val, 1) == 1, on_sound, off_sound, false);
  prefs.set_int(key::Addition_bool, 0);
  prefs.set_int(key::Subtraction_bool, 0);
  invoke("startPopUp", 0.7);
  Object& persistent = engine().persistent_root();
  if (!persistent.find_child(kGlideShown)) {
    persistent.add_child(kGlideShown);
    m_glide_time = 0;
    m_glide_at = scrollRect ? scrollRect->position() : 0.f;
    if (auto* services = AppServices::instance.get()) covers.push_back(services->oneSignal_popup);
  }
  show_more_cue();
}

void HomeController::on_remove() {
  if (instance.get() == this) instance = {};
}

void HomeController::on_update(double dt) {
  const bool allowed = navigation_allowed();
  for (auto& b : LevelBtn)
    if (auto* button = b.get()) button->interactable = allowed;
  glide(dt);
  show_more_cue();
}

void HomeController::glide(double dt) {
  auto* scroll = scrollRect.get();
  if (m_glide_time < 0 || !scroll) return;
  const bool moved_by_others = scroll->position() != m_glide_at;
  if (engine().input().touch_count() > 0 || moved_by_others) {
    m_glide_time = -1;
    return;
  }
  const bool covered = this->covered();
  // The child sees the landscape for the whole pause before it moves; a panel that comes up
  // over a glide under way takes it back to its start, to begin again once the panel has gone.
  if (covered && m_glide_time > kGlideDelay) {
    scroll->set_position(0);
    m_glide_at = scroll->position();
  }
  m_glide_time = covered ? 0 : m_glide_time + dt;
  const double t = m_glide_time - kGlideDelay;
  const float out = scroll->travel() > 0 ? std::min(1.f, kGlideDistance / scroll->travel()) : 0;
  float p = 0;
  if (t <= 0)
    p = 0;
  else if (t < kGlideOut)
    p = out * ease_in_out(t / kGlideOut);
  else if (t < kGlideOut + kGlideStay)
    p = out;
  else
    p = out * (1 - ease_in_out((t - kGlideOut - kGlideStay) / kGlideBack));
  if (t > 0) {
    scroll->set_position(p);
    m_glide_at = scroll->position();
  }
  if (t >= kGlideOut + kGlideStay + kGlideBack) {
    m_glide_time = -1;
  } else if (t >= 0) {
    engine().request_frame();
  } else if (!covered) {
    // The pause before it. Under a panel nothing is asked: the panel going changes the tree,
    // which brings the next frame.
    engine().request_frame_at(engine().now() + ticks_from_seconds(-t));
  }
}

bool HomeController::covered() const {
  return std::any_of(covers.begin(), covers.end(), [](const ObjRef& o) { return o && o->shown(); });
}

void HomeController::show_more_cue() {
  if (!more_cue) return;
  const auto* scroll = scrollRect.get();
  more_cue->set_shown(scroll && scroll->travel() > 0 && scroll->position() < 0.98f);
}

void HomeController::mountpos() {
  const float p = scrollRect ? scrollRect->position() : 0.f;
  // Horizontal only: their height and depth stay as the scene placed them.
  if (mount)
    mount->set_local_position({0.8f * p * kCanvasUnitsPerSceneUnit, mount->local_position().y});
  if (fogcloud)
    fogcloud->set_local_position(
        {2.f * p * kCanvasUnitsPerSceneUnit, fogcloud->local_position().y});
}

void HomeController::scene_change(int scene_no) {
  auto* fish = FishAnim::instance_FishAnim.get();
  if (!fish || !fish->fish_Bool) return;
  for (auto& b : LevelBtn)
    if (auto* button = b.get()) button->interactable = false;
  fish->Next_Scene3(scene_no);
}

void HomeController::adition_bool_set() {
  engine().prefs().set_int(key::Addition_bool, 1);
  engine().prefs().set_int(key::Subtraction_bool, 0);
}

void HomeController::Subtraction_bool_set() {
  engine().prefs().set_int(key::Addition_bool, 0);
  engine().prefs().set_int(key::Subtraction_bool, 1);
}

void HomeController::Practice_click() {
  engine().prefs().set_int(key::Win_medal, key::kNoMedalPending);
}

parental::ParentGate* HomeController::open_gate(const ObjRef& button) {
  auto* gate = parental::ParentGate::instance_ParentGate.get();
  if (!gate) return nullptr;
  if (Popup && button) Popup->set_world_position(button->world_position());
  if (ParentGate_Panel) ParentGate_Panel->set_shown(true);
  gate->new_Code();
  return gate;
}

void HomeController::Setting_Btn_Click() {
  if (auto* gate = open_gate(setting_btn)) gate->Setting_Bool = true;
}

void HomeController::Share_Btn_Click() {
  if (auto* gate = open_gate(share_btn)) gate->Share_Bool = true;
}

void HomeController::rate_Btn_Click() {
  if (auto* gate = open_gate(rate_btn)) gate->Rate_Bool = true;
}

// No challenge: the gate's success routine opens the panel, or the no-internet notice.
void HomeController::Moreapp_Btn_Click() {
  auto* gate = parental::ParentGate::instance_ParentGate.get();
  if (!gate) return;
  gate->Moreapp_Bool = true;
  gate->invoke("code_right", kMoreAppsDelay);
  auto* json = services::JSon_Controller::instance_JSon_Controller.get();
  auto* setup = services::FireBaseSetup::instance_FireBaseSetup.get();
  if (json && setup && json->icons.empty()) setup->FetchDataAsync();
}

void HomeController::close_parent() {
  if (ParentGate_Panel) ParentGate_Panel->set_shown(false);
  if (auto* gate = parental::ParentGate::instance_ParentGate.get()) gate->Bool_False();
}

void HomeController::BGMusic_Btn_Click() {
  flip_setting(key::music_val, on_music, off_music, true);
}

// After the change: the click is silent when the sound has just been switched off.
void HomeController::Sound_Btn_Click() {
  flip_setting(key::sound_val, on_sound, off_sound, false);
}

void HomeController::show_setting(bool on, const ObjRef& on_image, const ObjRef& off_image,
                                  bool music) {
  show_one(on_image, off_image, on);
  if (auto* audio = Audio_controller::instance_audioC.get()) {
    if (music) {
      audio->set_music_muted(!on);
    } else {
      audio->set_sound_muted(!on);
    }
  }
}

void HomeController::flip_setting(std::string_view key, const ObjRef& on_image,
                                  const ObjRef& off_image, bool music) {
  const bool on = engine().prefs().get_int(key, 1) != 1;
  show_setting(on, on_image, off_image, music);
  engine().prefs().set_int(key, on ? 1 : 0);
  play_sound(&Audio_controller::Button_Clip);
}

void HomeController::play_sound_on_shotS(const Clip& clip) {
  play_sound(clip);
}

void HomeController::startPopUp() {
  auto* services = AppServices::instance.get();
  if (!services || !services->notiClick) return;
  if (auto* push = services::oneSignal::ons.get()) push->selPopUPBtn();
  if (services->oneSignal_popup) services->oneSignal_popup->set_shown(true);
}

const Operations& HomeController::operations() const {
  static const Operations ops =
      Operations::of<HomeController>({{"startPopUp", &HomeController::startPopUp},
                                      {"mountpos", &HomeController::mountpos},
                                      {"Setting_Btn_Click", &HomeController::Setting_Btn_Click},
                                      {"Share_Btn_Click", &HomeController::Share_Btn_Click},
                                      {"rate_Btn_Click", &HomeController::rate_Btn_Click},
                                      {"Moreapp_Btn_Click", &HomeController::Moreapp_Btn_Click},
                                      {"close_parent", &HomeController::close_parent}});
  return ops;
}

Vec2 cloudMove::tile_pixels() const {
  const auto* image = object().get<Image>();
  if (!image) return {};
  const Rect rect = object().world_rect();
  return {image->uv_repeat.x > 0 ? rect.w / image->uv_repeat.x : 0,
          image->uv_repeat.y > 0 ? rect.h / image->uv_repeat.y : 0};
}

double cloudMove::pixels_per_second() const {
  const Vec2 tile = tile_pixels();
  // Along an axis whose tile is under a pixel the drift asks for no frames (on_update).
  auto rate = [](float speed, float tile_px) {
    return tile_px >= 1 ? std::abs(speed) * tile_px : 0;
  };
  return std::max(rate(cloudSpeed, tile.x), rate(cloudSpeed_y, tile.y));
}

bool cloudMove::paces() const {
  const Object* parent = object().parent();
  if (!parent) return true;
  const double mine = pixels_per_second();
  for (const auto& child : parent->children()) {
    const auto* other = child->get<cloudMove>();
    if (other && other != this && other->active() && other->pixels_per_second() > mine)
      return false;
  }
  return true;
}

void cloudMove::on_update(double) {
  auto* image = object().get<Image>();
  if (!image) return;
  // The drift moves in whole screen pixels, and the next frame is asked for when it has moved
  // one: a cloud a few pixels a second needs a few frames a second, not sixty.
  const Vec2 tile = tile_pixels();
  // The frame after a cover went spans the time it was up: that is not drifted.
  if (m_covered) m_rested += engine().frame_ticks();
  const auto* home = HomeController::instance.get();
  m_covered = home && home->covered();
  if (m_covered) return;
  const double t = seconds_from_ticks(engine().now() - m_rested);
  Tick next = kNever;
  auto drift = [&](float speed, float tile_px) -> float {
    const double pixels_per_second = std::abs(speed) * tile_px;
    if (!(pixels_per_second > 0) || !(tile_px >= 1)) return static_cast<float>(t * speed);
    // A frame asked for at the step lands on the nearest tick, which may be a hair early.
    const double moved = std::floor(t * pixels_per_second + 1e-6);
    next = std::min(next, m_rested + ticks_from_seconds((moved + 1) / pixels_per_second));
    return static_cast<float>((speed < 0 ? -moved : moved) / tile_px);
  };
  image->uv_offset = {drift(cloudSpeed, tile.x), drift(cloudSpeed_y, tile.y)};
  // Only the fastest layer asks for frames; slower ones take their next pixel in the first of its
  // frames after it is due, at most one of its steps late, so the sky is drawn again once where
  // it would be twice.
  if (next != kNever && paces()) engine().request_frame_at(next);
}

void Canvas_match_Handler::on_create() {
  auto* scaler = object().get<CanvasScaler>();
  if (!scaler) return;
  const Vec2 screen = engine().screen_size();
  const Vec2 ref = scaler->reference_resolution;
  if (screen.y <= 0 || ref.y <= 0) return;
  scaler->match = screen.x / screen.y + (0.5f - ref.x / ref.y);
}

}  // namespace nb::app
