/*
 * Holds one process-wide pointer to the gate without owning it, so it must be reset to nullptr
 * before the gate is destroyed.
 */
#include "services/link_gate.h"

namespace nb::services {

namespace {
LinkGate* g_gate = nullptr;
}

void set_link_gate(LinkGate* gate) {
  g_gate = gate;
}

LinkGate* link_gate() {
  return g_gate;
}

void leave_game(Engine& engine, std::function<void()> leave) {
  if (!g_gate) {
    engine.log("A link out of the game needs the parent gate, and none is up: nothing opened");
    return;
  }
  g_gate->ask_before_leaving(std::move(leave));
}

}  // namespace nb::services
