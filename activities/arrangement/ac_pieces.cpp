#include "activities/arrangement/ac_pieces.h"

#include "activities/arrangement/ac_controller.h"
#include "app/audio/audio_controller.h"
#include "app/frame/voice.h"

namespace nb::activities {

using app::Audio_controller;

namespace {

AC_Controller* manager() {
  return AC_Controller::instance_AC_Controller.get();
}

}  // namespace

void Ac_Drag::touched() {
  AC_Controller* m = manager();
  if (!m) return;
  m->mcq_orderChange(object());
  const bool boy = app::voice_choice(engine().prefs()) == app::Voice::Boy;
  app::play_sound(boy ? &Audio_controller::number_sound : &Audio_controller::G_number_sound, size);
  m->Hint_on = false;
}

Component* Ac_Drag::controller() const {
  return manager();
}

const Canvas* Ac_Drag::canvas() const {
  AC_Controller* m = manager();
  return m ? m->MyCanvas.get() : nullptr;
}

void Ac_Drop::on_drop(PointerEvent& event) {
  AnswerPiece* piece = AnswerPiece::dropped(event);
  AC_Controller* m = manager();
  if (!piece || !m) return;
  m->judge(*this, size, *piece);
}

void Ac_Drop::animatiom_off() {
  if (AC_Controller* m = manager()) m->clear_reactions();
}

const Operations& Ac_Drop::operations() const {
  static const Operations ops =
      Operations::of<Ac_Drop>({{"animatiom_off", &Ac_Drop::animatiom_off}});
  return ops;
}

}  // namespace nb::activities
