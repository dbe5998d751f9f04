// Scene content of the parental area, in the home scene: the gate's window and digit templates,
// and the settings, more-apps, privacy, exit and no-internet panels.
#pragma once

#include "parental/parent_gate.h"
#include "parental/settings_panel.h"
#include "platform/runtime.h"

namespace nb::parental {

// What the home screen wires to its own operations.
struct ParentalArea {
  ParentGate* gate = nullptr;
  SettingsPanel* settings = nullptr;
  Button* gate_close = nullptr;  // the gate window's close control
  Button* music = nullptr;       // the settings panel's switches
  Button* sound = nullptr;
  Object* more_list = nullptr;   // the list inside the more-apps panel
  Object* more_empty = nullptr;  // what that panel says while the list is empty
};

// Builds everything on `canvas`. `gate_panel` is the home screen's gate panel (dimmed, hidden)
// and `popup` the point inside it that moves to the tapped grown-up button; the gate's window
// hangs from that point so that it stays on screen under the top-right buttons.
ParentalArea build_parental_area(Object& canvas, Object& gate_panel, Object& popup);

}  // namespace nb::parental
