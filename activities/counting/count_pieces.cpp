/*
 * Answers touches on the number pieces and pictures through the shared CountManager instance, and
 * does nothing while there is none.
 */
#include "activities/counting/count_pieces.h"

#include <string>

#include "activities/counting/count_manager.h"
#include "activities/framework/question_loop.h"
#include "core/audio/audio_controller.h"

namespace nb::activities {

using app::Audio_controller;

void Cound_Drag::touched() {
  auto* manager = CountManager::instance_CountManager.get();
  if (!manager) return;
  manager->mcq_orderChange(object());
  app::play_sound(&Audio_controller::number_sound, size);
  manager->Hint_on = false;
}

void countClick::on_tap() {
  auto* manager = CountManager::instance_CountManager.get();
  if (!manager) return;
  // count_tap is handed CountNo first, because countAudio_play then speaks whatever that field
  // holds.
  const int counted = count_tap(*this, manager->CountNo);
  manager->countAudio_play();
  put_badge(*manager->countImageNo, counted, object(), *manager->Main_obj);
}

}  // namespace nb::activities
