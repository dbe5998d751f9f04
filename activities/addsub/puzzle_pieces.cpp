/*
 * Adds to the shared piece and slot behaviour what the sum's tiles need: a spoken number, the end
 * of the hint on touch, a touch image switched back on, and debug log lines.
 */
#include "activities/addsub/puzzle_pieces.h"

#include "core/audio/audio_controller.h"

namespace nb::activities {

using app::Audio_controller;

void Puzzle_Drag::touched() {
  Puzzle_manager* m = Puzzle_manager::instance_Puzzle_manager.get();
  if (!m) return;
  m->mcq_orderChange(object());
  app::play_sound(&Audio_controller::number_sound, size);
  m->Hint_on = false;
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
  // ResetPos turns the touch image on, so its state is read before the base handler runs.
  const bool going_back = image && image->enabled();
  AnswerPiece::on_end_drag(event);
  if (going_back) engine().log("ResetPos");
}

void Puzzle_Drop::on_drop(PointerEvent& event) {
  engine().log("Drop");
  ActivityDropOf::on_drop(event);
}

}  // namespace nb::activities
