#pragma once

// The View menu's switches and zoom steps of a document window: rulers,
// grid, snapping, guides, smart guides, bounding box, edges, Outline /
// Preview, Display Performance, Fit Selection, 200 % and Print Size. The
// stored switches are application-wide: a flip re-applies the view
// preferences of every open window. Each row says its current title or
// check mark as its menu opens. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class WexoWindowSession;

class WexoViewSwitchRoads {
 public:
  static WexoMenuRowCommands menuCommands();

  // A flip of one stored switch; `absent` is its value when none is stored.
  static void flip(std::string_view key, bool absent);
  // Zoom for one document inch at 72 screen points; none for a resolution
  // that is not positive and finite.
  static std::optional<double> printSizePercent(double dpi);

  // The transparency grid behind every window's page (the canvas's
  // Control-T); stored like the menu's switches.
  static void toggleTransparencyGrid();

  static void toggleOutline(WexoWindowSession& window);
  static void toggleRulers(WexoWindowSession& window);
  // A vector window zooms to its selected objects.
  static void zoomToSelection(WexoWindowSession& window);
};

}  // namespace brenlow
