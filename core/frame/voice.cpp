/*
 * Keeps the voice choice as two preference integers; a pair such as 1 and 1, which select_voice
 * never writes, reads as the girl's.
 */
#include "core/frame/voice.h"

#include "core/frame/prefs_keys.h"
#include "platform/prefs.h"

namespace nb::app {

void select_voice(PreferenceStore& prefs, Voice voice) {
  const bool boy = voice == Voice::Boy;
  prefs.set_int(key::BOY, boy ? 1 : 0);
  prefs.set_int(key::GIRl, boy ? 0 : 1);
}

Voice voice_choice(const PreferenceStore& prefs) {
  const bool boy = prefs.get_int(key::BOY) == 1 && prefs.get_int(key::GIRl) == 0;
  return boy ? Voice::Boy : Voice::Girl;
}

}  // namespace nb::app
