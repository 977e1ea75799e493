#pragma once

// The view preferences every document canvas shows: application-wide user
// defaults, read again at each application so a value another window or a
// dialog wrote reaches every canvas, plus the window's wire-frame state, the
// process-wide bounding-box switch and two fields of the settings record.

#include "SkiaBridge/values/WexoCanvasViewOptions.h"

namespace utilities {
struct CRSettings;
}

namespace platform {
class UserDefaults;
}  // namespace platform

namespace brenlow {

// The values stored under the view keys, each read by its rule: a missing or
// unusable number reads as its default, never as the nearest allowed value.
skiabridge::WexoCanvasViewOptions read_view_preferences(const platform::UserDefaults& defaults,
                                                        const utilities::CRSettings& settings, bool wireframe,
                                                        bool bounding_box_hidden);
// Grid snapping: "wexo_snap_grid", its step, and the page margin as origin
// when the grid is measured from the margin.
skiabridge::WexoSnapConfig read_snap_preferences(const platform::UserDefaults& defaults);

// The grid, snapping and margin values of Document Setup, in points.
struct WexoGridPreferences {
  bool showGrid = false;
  bool snapToGrid = false;
  double pageMargin = 36;
  double gridStep = 10;
  double snapStep = 10;
  int subdivX = 1;
  int subdivY = 1;
  bool originMargin = false;
  bool operator==(const WexoGridPreferences&) const = default;
};
WexoGridPreferences read_grid_preferences(const platform::UserDefaults& defaults);
// Clamped as they are written: a margin not above 0 (or no number) 0, steps
// at least 0.01, subdivisions 1 to 100.
void write_grid_preferences(platform::UserDefaults& defaults, const WexoGridPreferences& values);

}  // namespace brenlow
