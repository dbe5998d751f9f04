#include "activities/addsub/puzzle_pieces.h"

#include "activities/addsub/puzzle_manager.h"
#include "core/audio/audio_controller.h"

namespace nb::activities {

using app::Audio_controller;

namespace {

Puzzle_manager* manager() {
  return Puzzle_manager::instance_Puzzle_manager.get();
}

}  // namespace

void Puzzle_Drag::touched() {
  Puzzle_manager* m = manager();
  if (!m) return;
  m->mcq_orderChange(object());
  app::play_sound(&Audio_controller::number_sound, size);
  m->Hint_on = false;
}

Component* Puzzle_Drag::controller() const {
  return manager();
}

const Canvas* Puzzle_Drag::canvas() const {
  Puzzle_manager* m = manager();
  return m ? m->MyCanvas.get() : nullptr;
}

void Puzzle_Drag::ResetPos() {
  if (Image* image = touch_image()) image->set_enabled(true);
  engine().log("reset");
  AnswerPiece::ResetPos();
}

void Puzzle_Drag::on_end_drag(PointerEvent& event) {
  if (!being_dragged()) return;
  engine().log("EndDrag");
  const Image* image = touch_image();
  const bool going_back = image && image->enabled();
  AnswerPiece::on_end_drag(event);
  if (going_back) engine().log("ResetPos");
}

void Puzzle_Drop::on_drop(PointerEvent& event) {
  engine().log("Drop");
  AnswerPiece* piece = AnswerPiece::dropped(event);
  Puzzle_manager* m = manager();
  if (!piece || !m) return;
  m->judge(*this, size, *piece);
}

void Puzzle_Drop::animatiom_off() {
  if (Puzzle_manager* m = manager()) m->clear_reactions();
}

const Operations& Puzzle_Drop::operations() const {
  static const Operations ops =
      Operations::of<Puzzle_Drop>({{"animatiom_off", &Puzzle_Drop::animatiom_off}});
  return ops;
}

}  // namespace nb::activities
