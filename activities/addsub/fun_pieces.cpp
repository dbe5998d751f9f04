/*
 * Connects touches in the fun scene to Fun_manager: number pieces speak and end the hint, and
 * pictures count.
 */
#include "activities/addsub/fun_pieces.h"

#include "activities/framework/question_loop.h"
#include "core/audio/audio_controller.h"

namespace nb::activities {

using app::Audio_controller;

void Fun_Drag::touched() {
  Fun_manager* m = Fun_manager::instance_Fun_manager.get();
  if (!m) return;
  m->mcq_orderChange(object());
  app::play_sound(&Audio_controller::G_number_sound, size);
  m->Hint_on = false;
}

void Fun_Count_Click::on_tap() {
  Fun_manager* m = Fun_manager::instance_Fun_manager.get();
  if (!m) return;
  const int n = count_tap(*this, m->CountNo);
  // Sub_obj_parent is passed for additions too; next_Fun_que() empties it before a new question.
  put_badge(*m->countImageNo, n, object(), *m->Sub_obj_parent);
  app::play_sound(&Audio_controller::G_number_sound, n);
}

}  // namespace nb::activities
