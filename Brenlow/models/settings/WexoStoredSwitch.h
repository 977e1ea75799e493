#pragma once

// The switches of Settings ▸ Workspace and Settings ▸ Tools: each bound to
// one user default, written whenever the control changes and read by its
// user at the moment it acts (the next document opened, key, scroll or
// pinch), so nothing is cached here.

#include <span>

namespace brenlow {

struct WexoStoredSwitch {
  const char* key;
  // What a missing key stands for.
  bool missing;

  bool read() const;
  void write(bool on) const;
};

// Documents open as tabs of the window on screen (else windows of their own).
inline constexpr WexoStoredSwitch kTabbedDocumentsSwitch{"WexoPrefTabbedDocuments", true};
// Shift with a tool letter steps through its group (else the bare letter does).
inline constexpr WexoStoredSwitch kShiftToolSwitch{"WexoPrefShiftToolSwitch", true};
// The wheel zooms and the modifiers scroll (else the other way round).
inline constexpr WexoStoredSwitch kZoomWithWheelSwitch{"WexoPrefZoomWithScrollWheel", false};
// A pinch zooms the canvas.
inline constexpr WexoStoredSwitch kGesturesSwitch{"WexoPrefEnableGestures", true};

}  // namespace brenlow
