#include "activities/addsub/fun_pieces.h"

#include "activities/addsub/fun_manager.h"
#include "activities/framework/question_loop.h"
#include "core/audio/audio_controller.h"

namespace nb::activities {

using app::Audio_controller;

namespace {

Fun_manager* manager() {
  return Fun_manager::instance_Fun_manager.get();
}

}  // namespace

void Fun_Drag::touched() {
  Fun_manager* m = manager();
  if (!m) return;
  m->mcq_orderChange(object());
  app::play_sound(&Audio_controller::G_number_sound, size);
  m->Hint_on = false;
}

Component* Fun_Drag::controller() const {
  return manager();
}

const Canvas* Fun_Drag::canvas() const {
  Fun_manager* m = manager();
  return m ? m->MyCanvas.get() : nullptr;
}

void Fun_Drop::on_drop(PointerEvent& event) {
  AnswerPiece* piece = AnswerPiece::dropped(event);
  Fun_manager* m = manager();
  if (!piece || !m) return;
  m->judge(*this, size, *piece);
}

void Fun_Drop::animatiom_off() {
  if (Fun_manager* m = manager()) m->clear_reactions();
}

const Operations& Fun_Drop::operations() const {
  static const Operations ops =
      Operations::of<Fun_Drop>({{"animatiom_off", &Fun_Drop::animatiom_off}});
  return ops;
}

void Fun_Count_Click::on_tap() {
  Fun_manager* m = manager();
  if (!m) return;
  const int n = count_tap(*this, m->CountNo);
  put_badge(*m->countImageNo, n, object(), *m->Sub_obj_parent);
  app::play_sound(&Audio_controller::G_number_sound, n);
}

}  // namespace nb::activities
