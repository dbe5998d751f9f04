/*
 * Creates the fish object and registers its component, through keep_first, in the static reference
 * that navigation checks read.
 */
#include "app/fish/fish_anim.h"

#include "app/frame/persistent.h"

namespace nb::app {

CompRef<FishAnim> FishAnim::instance_FishAnim;

void FishAnim::on_create() {
  keep_first(*this, instance_FishAnim);
}

Object& add_fish_anim(Object& parent) {
  Object& object = parent.add_child("FishAnim");
  object.add<FishAnim>();
  return object;
}

}  // namespace nb::app
