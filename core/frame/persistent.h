// The keep-the-first rule of the objects that live for the whole process.
#pragma once

#include "platform/engine.h"
#include "platform/object.h"

namespace nb::app {

// What becomes of a copy created while another one already lives.
enum class SecondCopy { RemoveObject, RemoveBehaviour };

// Marks the copy's object to survive scene changes, then keeps it as `instance` if that is empty.
// Otherwise the copy goes as `rule` says, and the function returns false. A scene that holds a
// persistent object can so be loaded again without doubling it.
template <class T>
bool keep_first(T& copy, CompRef<T>& instance, SecondCopy rule = SecondCopy::RemoveObject) {
  copy.engine().keep_across_scenes(copy.object());
  if (!instance) {
    instance = &copy;
    return true;
  }
  if (rule == SecondCopy::RemoveObject) {
    copy.object().remove();
  } else {
    copy.object().remove_component(copy);
  }
  return false;
}

}  // namespace nb::app
