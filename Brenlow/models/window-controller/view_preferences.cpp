/*
 * Maps stored user defaults to the records behind the canvas view, grid snapping and the grid
 * settings, and writes the grid settings back. The readers share the same small helpers, so a key
 * they have in common gives the same value in each. An unusable stored length reads as its
 * default, while the writer replaces it with a value in range, so what it stores passes the
 * readers' checks unchanged. Nothing is cached here: a changed default shows when a reader is next
 * called.
 */
#include "Brenlow/models/window-controller/view_preferences.h"

#include <algorithm>
#include <cmath>

#include "packages/utilities/settings/CRSettings.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// A stored length that is not finite or below `minimum` reads as `fallback`.
double length_at_least(const platform::UserDefaults& defaults, const char* key, double minimum, double fallback) {
  // The finite test is for positive infinity, which would pass the minimum; NaN fails the
  // comparison anyway. With a minimum of 0.01 and a fallback of 10, a stored 0.005 reads as 10,
  // not 0.01.
  double value = defaults.get_double(key, fallback);
  return std::isfinite(value) && value >= minimum ? value : fallback;
}

std::int32_t subdivisions(const platform::UserDefaults& defaults, const char* key) {
  // Clamped while still 64 bits wide, so a huge stored count becomes 100 before the narrowing cast
  // can change it. Unlike a length, a count out of range goes to the nearer bound: 0 reads as 1,
  // 250 as 100.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(defaults.get_int(key, 1), 1, 100));
}

double page_margin(const platform::UserDefaults& defaults) {
  return length_at_least(defaults, "wexo_page_margin", 0, 36);
}

bool grid_from_margin(const platform::UserDefaults& defaults) {
  return defaults.get_string("wexo_grid_origin", "") == "margin";
}

int display_quality(const platform::UserDefaults& defaults) {
  std::string performance = defaults.get_string("WexoDisplayPerformance", "typical");
  if (performance == "fast") return 0;
  if (performance == "high") return 2;
  // Text other than "fast" and "high" ends here, so an unknown value counts as "typical".
  return 1;
}

}  // namespace

skiabridge::WexoCanvasViewOptions read_view_preferences(const platform::UserDefaults& defaults,
                                                        const utilities::CRSettings& settings, bool wireframe,
                                                        bool bounding_box_hidden) {
  skiabridge::WexoCanvasViewOptions options;
  options.grid_visible = defaults.get_bool("wexo_show_grid", false);
  options.grid.step = length_at_least(defaults, "wexo_grid_step", 0.01, 10);
  options.grid.subdiv_x = subdivisions(defaults, "wexo_grid_subdiv_x");
  options.grid.subdiv_y = subdivisions(defaults, "wexo_grid_subdiv_y");
  options.grid.origin_margin = grid_from_margin(defaults);
  options.grid.margin = page_margin(defaults);
  // Copied from the grid's margin, so both fields come from one read and agree.
  options.page_margin = options.grid.margin;
  options.transparency_visible = defaults.get_bool("wexo_show_transparency", false);
  options.wireframe = wireframe;
  options.pixel_preview = settings.pixel_preview;
  options.pixel_preview_live_raster = defaults.get_bool("wexo_pixel_preview_live", false);
  options.bounding_box_hidden = bounding_box_hidden;
  options.guides_hidden = defaults.get_bool("wexo_hide_guides", false);
  options.selection_edges_hidden = defaults.get_bool("wexo_hide_edges", false);
  options.artboard_hidden = defaults.get_bool("wexo_hide_artboard", false);
  options.page_tiling_hidden = defaults.get_bool("wexo_hide_page_tiling", false);
  options.smart_guides = defaults.get_bool("wexo_smart_guides", true);
  options.snap_to_point = defaults.get_bool("wexo_snap_point", true);
  options.display_quality = display_quality(defaults);
  options.realtime_zoom = settings.realtime_zoom_on();
  return options;
}

skiabridge::WexoSnapConfig read_snap_preferences(const platform::UserDefaults& defaults) {
  skiabridge::WexoSnapConfig config;
  config.enabled = defaults.get_bool("wexo_snap_grid", false);
  config.step = length_at_least(defaults, "wexo_snap_step", 0.01, 10);
  // A stored margin moves the snap origin only in margin mode; otherwise the origin stays 0.
  config.origin = grid_from_margin(defaults) ? page_margin(defaults) : 0;
  return config;
}

WexoGridPreferences read_grid_preferences(const platform::UserDefaults& defaults) {
  WexoGridPreferences v;
  v.showGrid = defaults.get_bool("wexo_show_grid", false);
  v.snapToGrid = defaults.get_bool("wexo_snap_grid", false);
  v.pageMargin = page_margin(defaults);
  v.gridStep = length_at_least(defaults, "wexo_grid_step", 0.01, 10);
  v.snapStep = length_at_least(defaults, "wexo_snap_step", 0.01, 10);
  v.subdivX = subdivisions(defaults, "wexo_grid_subdiv_x");
  v.subdivY = subdivisions(defaults, "wexo_grid_subdiv_y");
  v.originMargin = grid_from_margin(defaults);
  return v;
}

void write_grid_preferences(platform::UserDefaults& defaults, const WexoGridPreferences& v) {
  // Infinity and NaN both become 0.01, the smallest step the readers accept; anything lower would
  // read back as 10.
  const auto step = [](double value) { return std::isfinite(value) ? std::max(value, 0.01) : 0.01; };
  defaults.set("wexo_show_grid", v.showGrid);
  defaults.set("wexo_snap_grid", v.snapToGrid);
  defaults.set("wexo_page_margin", std::isfinite(v.pageMargin) && v.pageMargin > 0 ? v.pageMargin : 0.0);
  defaults.set("wexo_grid_step", step(v.gridStep));
  defaults.set("wexo_snap_step", step(v.snapStep));
  defaults.set("wexo_grid_subdiv_x", std::clamp(v.subdivX, 1, 100));
  defaults.set("wexo_grid_subdiv_y", std::clamp(v.subdivY, 1, 100));
  defaults.set("wexo_grid_origin", v.originMargin ? "margin" : "page");
}

}  // namespace brenlow
