// Links that leave the game (a web page, a store page, another app) open only once a grown-up
// has passed the parent gate. The parental area puts its gate here while its scene is up; with
// none in place such a link opens nothing, which is the safe side for a child alone.
#pragma once

#include <functional>

#include "platform/runtime.h"

namespace nb::services {

class LinkGate {
 public:
  virtual ~LinkGate() = default;
  // Asks for the code and runs `leave` only once it has been given; a wrong digit or closing
  // the gate drops it.
  virtual void ask_before_leaving(std::function<void()> leave) = 0;
};

// The gate in place; nullptr takes it away.
void set_link_gate(LinkGate* gate);
LinkGate* link_gate();

// Leaves the game through the gate: `leave` runs only after the code.
void leave_game(Engine& engine, std::function<void()> leave);

}  // namespace nb::services
