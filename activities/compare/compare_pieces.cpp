/*
 * Turns touches on sign pieces and taps on pictures into sounds, count badges and changes to the
 * controller, reached through its static instance; without one they do nothing. Both picture
 * counters share one routine, which takes member pointers to the group's tally and badge
 * container, so the left and right counts stay separate.
 */
#include "activities/compare/compare_pieces.h"

#include "activities/compare/compare_manager.h"
#include "activities/framework/question_loop.h"
#include "core/audio/audio_controller.h"

namespace nb::activities {

using app::Audio_controller;

namespace {

compare_manager* manager() {
  return compare_manager::instance_compare_manager.get();
}

// Both groups count the same way, each with its own tally and its own container for the badges.
void count_picture(Component& picture, int compare_manager::*count,
                   ObjRef compare_manager::*container) {
  compare_manager* m = manager();
  if (!m) return;
  const int n = count_tap(picture, m->*count);
  // The badge and the voice use the same number, so they cannot disagree.
  put_badge(*m->countNo_image, n, picture.object(), *(m->*container));
  app::play_sound(&Audio_controller::G_number_sound, n);
}

}  // namespace

void Compare_Drag::touched() {
  compare_manager* m = manager();
  if (!m) return;
  m->mcq_orderChange(object());
  app::play_sound(sign);
  m->Hint_on = false;
}

void compare_one_count::on_tap() {
  count_picture(*this, &compare_manager::Count_one, &compare_manager::left_obj_parent);
}

void compare_two_count::on_tap() {
  count_picture(*this, &compare_manager::count_Two, &compare_manager::right_obj_parent);
}

}  // namespace nb::activities
