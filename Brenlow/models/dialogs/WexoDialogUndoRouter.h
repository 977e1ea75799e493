#pragma once

// The edit history of a dialog that keeps one of its own (Curves, Liquify,
// Pin Warp): the dialog window asks it whether Undo and Redo are possible
// and sends them to it. A router whose answers are false does nothing.

#include <functional>

namespace brenlow {

struct WexoDialogUndoRouter {
  std::function<bool()> canUndo;
  std::function<bool()> canRedo;
  std::function<void()> performUndo;
  std::function<void()> performRedo;
};

}  // namespace brenlow
