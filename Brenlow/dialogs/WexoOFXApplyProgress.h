#pragma once

// The progress window of a long OpenFX apply: while the plug-in renders off
// the main thread, the window keeps answering; after a short while a small
// modal window shows progress and a Cancel button that asks the plug-in to
// abort. Main thread only.

#include <functional>

class QWidget;

namespace brenlow {

// Returns once `done` answers true; `cancel` runs when the user cancels.
void waitForOFXApply(QWidget* parent, const std::function<bool()>& done, const std::function<void()>& cancel);

}  // namespace brenlow
