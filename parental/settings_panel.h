// The settings panel's own controls, for grown-ups: the music and sound switches, what the child
// has achieved (the seven medals, the activities whose hint hand has been retired), and starting
// afresh, which clears medals and hints after a second, confirming tap.
#pragma once

#include <array>
#include <string_view>

#include "core/frame/prefs_keys.h"
#include "platform/runtime.h"
#include "services/progress.h"

namespace nb::parental {

struct Achievement {
  std::string_view key;
  const char* name;
};

// The practice tests' medals, in the practice menu's order.
inline constexpr std::array<Achievement, 7> kMedals{{
    {app::key::counting_medal, "Counting"},
    {app::key::compare_medal, "Compare"},
    {app::key::arrangement_medal, "Order"},
    {app::key::addition_medal, "Adding"},
    {app::key::subtraction_medal, "Taking away"},
    {app::key::t_f__medal, "True or false"},
    {app::key::random_medal, "Mixed"},
}};

// The activities' hint hands.
inline constexpr auto kHints = [] {
  std::array<Achievement, services::kActivities.size()> out{};
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = {services::kActivities[i].hint_key, services::kActivities[i].name};
  return out;
}();

// The start-afresh bar at rest, and armed for its second tap.
inline const Color kAfreshColor = Color::rgb(226, 112, 64);
inline const Color kArmedColor = Color::rgb(198, 40, 40);

class SettingsPanel : public ComponentOf<SettingsPanel> {
 public:
  ObjRef music_on, music_off, sound_on, sound_off;
  // A medal picture per test, dimmed until won; a tick box per activity, ticked once its hint
  // has been retired.
  std::array<ObjRef, kMedals.size()> medals;
  std::array<CompRef<Image>, kHints.size()> hints;
  CompRef<Text> afresh_label;
  CompRef<Image> afresh_plate;

  // Shows what the preference store holds now.
  void refresh();
  // The first tap arms it for kArmedSeconds; only a second tap within them clears medals and
  // hints and the progress record. It disarms by itself, and when the panel closes, and says so.
  void start_afresh();
  bool armed() const { return m_armed; }

  void on_enable() override;
  void on_disable() override;
  std::string_view type_name() const override { return "SettingsPanel"; }

  static constexpr const char* kAfresh = "Start afresh";
  static constexpr const char* kConfirm = "Tap again now to clear medals, hints and progress";
  static constexpr const char* kCleared = "Medals, hints and progress cleared";
  static constexpr double kArmedSeconds = 3;

 private:
  Sequence disarm_later();
  void disarm();
  bool m_armed = false;
};

}  // namespace nb::parental
