#include "activities/counting/count_pieces.h"

#include <string>

#include "activities/counting/count_manager.h"
#include "activities/framework/question_loop.h"
#include "app/audio/audio_controller.h"

namespace nb::activities {

using app::Audio_controller;

void Cound_Drag::touched() {
  auto* manager = CountManager::instance_CountManager.get();
  if (!manager) return;
  manager->mcq_orderChange(object());
  app::play_sound(&Audio_controller::number_sound, size);
  manager->Hint_on = false;
}

Component* Cound_Drag::controller() const {
  return CountManager::instance_CountManager.get();
}

const Canvas* Cound_Drag::canvas() const {
  auto* manager = CountManager::instance_CountManager.get();
  return manager ? manager->MyCanvas.get() : nullptr;
}

void Count_Drop::on_drop(PointerEvent& event) {
  AnswerPiece* piece = AnswerPiece::dropped(event);
  auto* manager = CountManager::instance_CountManager.get();
  if (!piece || !manager) return;
  manager->judge(*this, size, *piece);
}

void Count_Drop::animatiom_off() {
  auto* manager = CountManager::instance_CountManager.get();
  if (!manager) return;
  manager->clear_reactions();
}

const Operations& Count_Drop::operations() const {
  static const Operations ops =
      Operations::of<Count_Drop>({{"animatiom_off", &Count_Drop::animatiom_off}});
  return ops;
}

void countClick::on_tap() {
  auto* manager = CountManager::instance_CountManager.get();
  if (!manager) return;
  const int counted = count_tap(*this, manager->CountNo);
  manager->countAudio_play();
  put_badge(*manager->countImageNo, counted, object(), *manager->Main_obj);
}

}  // namespace nb::activities
