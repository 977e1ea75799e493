#pragma once

// How a canvas shows its page: grid, margin, guides, transparency, selection
// chrome, snapping and display quality. The window controller sets them from
// the view preferences; which of them a document kind draws is the canvas's
// business. Lengths are points.

#include <cstdint>

namespace skiabridge {

struct WexoGridConfig {
  double step = 10;
  std::int32_t subdiv_x = 1;
  std::int32_t subdiv_y = 1;
  // Measured from the page margin instead of the page origin.
  bool origin_margin = false;
  double margin = 36;
  bool operator==(const WexoGridConfig&) const = default;
};

struct WexoSnapConfig {
  bool enabled = false;
  double step = 10;
  double origin = 0;
  bool operator==(const WexoSnapConfig&) const = default;
};

struct WexoCanvasViewOptions {
  bool grid_visible = false;
  WexoGridConfig grid;
  double page_margin = 36;
  bool transparency_visible = false;
  bool wireframe = false;
  bool pixel_preview = false;
  bool pixel_preview_live_raster = false;
  bool bounding_box_hidden = false;
  bool guides_hidden = false;
  bool selection_edges_hidden = false;
  bool artboard_hidden = false;
  bool page_tiling_hidden = false;
  bool smart_guides = true;
  bool snap_to_point = true;
  // 0 fast, 1 typical, 2 high.
  int display_quality = 1;
  bool realtime_zoom = true;
  bool operator==(const WexoCanvasViewOptions&) const = default;
};

// The values a canvas accepts: grid step above 0, subdivisions 1…100, margin
// at least 0, display quality 0…2 (anything else is 1).
WexoCanvasViewOptions clamped_view_options(WexoCanvasViewOptions options);

}  // namespace skiabridge
