/*
 * Mirrors the preference store in the settings panel and runs the two-tap clearing of what it
 * shows. The first tap arms the bar and starts a timed sequence that disarms it; a second tap in
 * time cancels that sequence and clears the stored values. Opening or closing the panel also
 * disarms, so an armed bar does not carry over to the next visit.
 */
#include "parental/settings_panel.h"

namespace nb::parental {

namespace {

// A setting is on unless it holds something other than 1, as the home screen reads it.
void show_switch(const PreferenceStore& prefs, std::string_view key, const ObjRef& on,
                 const ObjRef& off) {
  const bool is_on = prefs.get_int(key, 1) == 1;
  if (on) on->set_shown(is_on);
  if (off) off->set_shown(!is_on);
}

constexpr float kNotWonAlpha = 0.22f;

}  // namespace

void SettingsPanel::on_enable() {
  disarm();
  refresh();
}

void SettingsPanel::on_disable() {
  stop_sequences();
  disarm();
}

// Also replaces the "cleared" message, which otherwise stays until the panel closes or the bar is
// tapped again.
void SettingsPanel::disarm() {
  m_armed = false;
  if (auto* label = afresh_label.get()) label->set_text(kAfresh);
  if (auto* plate = afresh_plate.get()) plate->color = kAfreshColor;
}

Sequence SettingsPanel::disarm_later() {
  co_await wait(kArmedSeconds);
  if (m_armed) engine().log("Settings: start afresh disarmed");
  disarm();
}

void SettingsPanel::refresh() {
  const PreferenceStore& prefs = engine().prefs();
  show_switch(prefs, app::key::music_val, music_on, music_off);
  show_switch(prefs, app::key::sound_val, sound_on, sound_off);
  for (std::size_t i = 0; i < kMedals.size(); ++i)
    if (medals[i])
      if (auto* image = medals[i]->get<Image>())
        image->color.a = prefs.get_int(kMedals[i].key) == 1 ? 1.f : kNotWonAlpha;
  for (std::size_t i = 0; i < kHints.size(); ++i)
    if (auto* mark = hints[i].get())
      mark->sprite = prefs.get_int(kHints[i].key) == 1 ? "check_on" : "check_off";
}

void SettingsPanel::start_afresh() {
  auto* label = afresh_label.get();
  if (!m_armed) {
    m_armed = true;
    if (label) label->set_text(kConfirm);
    if (auto* plate = afresh_plate.get()) plate->color = kArmedColor;
    start_sequence(disarm_later());
    return;
  }
  // Without this the pending disarm_later() would wake and overwrite the "cleared" message with
  // the resting label.
  stop_sequences();
  m_armed = false;
  if (auto* plate = afresh_plate.get()) plate->color = kAfreshColor;
  PreferenceStore& prefs = engine().prefs();
  for (const Achievement& medal : kMedals) prefs.set_int(medal.key, 0);
  for (const Achievement& hint : kHints) prefs.set_int(hint.key, 0);
  if (auto* progress = services::Progress::instance.get()) progress->clear();
  engine().log("Settings: medals and hints cleared");
  if (label) label->set_text(kCleared);
  // Redraws from the values just written: at 0, medals dim and ticks go out. The music and sound
  // settings are untouched.
  refresh();
}

}  // namespace nb::parental
