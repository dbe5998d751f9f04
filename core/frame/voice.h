// The voice choice: which of the two voice sets, the boy's or the girl's, speaks.
#pragma once

namespace nb {
class PreferenceStore;
}

namespace nb::app {

enum class Voice { Boy, Girl };

// Writes "BOY" and "GIRl" together, always opposite: 1 and 0 for the boy, 0 and 1 for the girl.
void select_voice(PreferenceStore& prefs, Voice voice);

// The boy's set only when "BOY" holds 1 and "GIRl" holds 0; anything else is the girl's.
Voice voice_choice(const PreferenceStore& prefs);

}  // namespace nb::app
