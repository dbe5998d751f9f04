/*
 * Keeps one bubbleON reachable through instance_bubbleON and switches its object on by request;
 * nothing here switches it off again.
 */
#include "core/bubble/bubble_on.h"

#include "core/frame/persistent.h"

namespace nb::app {

CompRef<bubbleON> bubbleON::instance_bubbleON;

void bubbleON::on_create() {
  keep_first(*this, instance_bubbleON, SecondCopy::RemoveBehaviour);
}

void bubbleON::Enable_Bubble(int) {
  object().set_shown(true);
}

Object& add_bubble_on(Object& parent) {
  Object& object = parent.add_child("bubbleON");
  object.add<bubbleON>();
  return object;
}

}  // namespace nb::app
