#pragma once

// What the Settings panes ask of the windows above them: the document
// windows and the application, which set these roads when launching
// finishes. An unset road does nothing (tests, a window built alone).
// Main thread.

#include <functional>

namespace brenlow {

struct WexoSettingsRoads {
  // Every open document window applies its view preferences again.
  std::function<void()> applyViewPreferences;
  // The default Color Proof changed: the menu and every window follow.
  std::function<void()> broadcastProof;
  // The stored diagnostics switch goes to every open window's editor engine.
  std::function<void()> applyDiagnosticsSwitch;
  // Quits (reviewing unsaved documents) and starts again.
  std::function<void()> relaunch;

  static WexoSettingsRoads& shared();
  static void run(const std::function<void()>& road) {
    if (road) road();
  }
};

}  // namespace brenlow
