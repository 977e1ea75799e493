#pragma once

// The Navigator's mapping of the document onto its thumbnail area: where
// the page is drawn and where the part the canvas shows (the red
// rectangle) lies, in thumbnail points with the origin at the top left and
// y pointing down. The camera comes from the canvas; without one the
// window's bottom panel (canvas size, zoom, scroll record) stands in.

#include <optional>

#include "Brenlow/models/geometry/WexoRect.h"
#include "Brenlow/models/window-state/window_state_records.h"

namespace brenlow {

// What the canvas reports about its camera, in document units.
struct WexoNavigatorCamera {
  WexoRect page;
  WexoRect visible;
  // View points per document unit.
  double pointsPerUnit = 0;
  bool operator==(const WexoNavigatorCamera&) const = default;
};

struct WexoNavigatorFit {
  double scale = 0;
  WexoRect rect;
};

struct WexoNavigatorGeometry {
  static constexpr double kAreaWidth = 208;
  static constexpr double kAreaHeight = 156;
  static constexpr double kMaxMargin = 6;
  static constexpr double kSmallestMark = 2;

  // Thumbnail points per document unit.
  double scale = 0;
  WexoRect pageRect;
  // The red rectangle; equals `pageRect` when `hasCamera` is false.
  WexoRect viewRect;
  // View points per document unit of the canvas.
  double zoom = 0;
  // `viewRect` shows the real visible part; when false it is drawn faint.
  bool hasCamera = false;

  // `content` scaled to fit inside `container` less a margin, centred in
  // the whole container; none for degenerate or non-finite sizes.
  static std::optional<WexoNavigatorFit> fit(WexoSize container, WexoSize content);
  static std::optional<WexoNavigatorGeometry> make(const WexoNavigatorCamera& camera, WexoSize size);
  // From the bottom panel's canvas size, zoom (percent) and scroll record.
  static std::optional<WexoNavigatorGeometry> from_panel(WexoSize canvas, double zoom_percent,
                                                         const std::optional<WexoWorkareaScroll>& scroll,
                                                         WexoSize size);

  // The red rectangle as drawn: at least 2 × 2 points, never clipped.
  WexoRect mark() const;
};

}  // namespace brenlow
