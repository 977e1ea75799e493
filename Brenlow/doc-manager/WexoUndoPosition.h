#pragma once

// A window's undo position and what follows it: the boot window that tells
// loading from editing, the published position, and the Undo and Redo
// titles, retitled once after a quiet moment from the raster history or the
// vector engine's step names. Main thread only; the timers hold the window's
// controller weakly.

#include <cstdint>
#include <optional>
#include <string>

#include "Brenlow/models/window-controller/WexoBootWindow.h"
#include "platform/timer.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoDocManager;

class WexoUndoPosition {
 public:
  explicit WexoUndoPosition(WexoDocManager& manager) : manager_(manager) {}
  WexoUndoPosition(const WexoUndoPosition&) = delete;
  WexoUndoPosition& operator=(const WexoUndoPosition&) = delete;

  // Every new undo position: advances the boot window, refreshes the rulers,
  // publishes the position and retitles Undo and Redo after a quiet moment.
  void note(std::optional<std::int64_t> pointer);
  // The last noted position (0 before any).
  std::int64_t position() const { return position_; }

  const WexoBootWindow& bootWindow() const { return bootWindow_; }
  void advanceBootWindow(std::int64_t position);
  // Loading is over: a rise of the undo position from now on is an edit; a
  // quiet settling period ends the boot window without an edit mark.
  void beginBootWindowSettling();

  // Retitles Undo and Redo from the raster history, or (on a later turn)
  // from the vector engine's step names.
  void refreshTitles();
  void setTitles(const std::string& undo_label, const std::string& redo_label);
  void setTitlesFromDivuz(const skiabridge::RasterSession& model);
  void refreshTitlesFromEngine();
  // Plain "Undo" and "Redo".
  static void resetMenuTitles();

  // The window closes: nothing pending runs.
  void cancel();

 private:
  WexoDocManager& manager_;
  WexoBootWindow bootWindow_;
  platform::Timer refreshTitlesTask_;
  std::int64_t position_ = 0;
};

}  // namespace brenlow
