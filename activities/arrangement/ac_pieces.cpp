/*
 * Answers a touch on a number piece: the piece's size picks the clip from the selected voice's
 * number sounds. Without a live controller the touch does nothing.
 */
#include "activities/arrangement/ac_pieces.h"

#include "core/audio/audio_controller.h"
#include "core/frame/voice.h"

namespace nb::activities {

using app::Audio_controller;

void Ac_Drag::touched() {
  AC_Controller* m = AC_Controller::instance_AC_Controller.get();
  if (!m) return;
  m->mcq_orderChange(object());
  const bool boy = app::voice_choice(engine().prefs()) == app::Voice::Boy;
  app::play_sound(boy ? &Audio_controller::number_sound : &Audio_controller::G_number_sound, size);
  m->Hint_on = false;
}

}  // namespace nb::activities
