/*
 * Turns the brush store and a vector brush's definition into plain data for the palette to draw
 * and hit-test. Presets become a flat list of cells, and the grid layout gives that list one
 * rectangle per cell in the same order, so an index found under a point is also an index into the
 * cells. The layout must run again whenever the list or the width changes. Slider and settings
 * functions keep no state: they convert between positions, values and text, joined by row number
 * or by label.
 */
#include "Brenlow/models/brushes/brush_palette_faces.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "platform/numbers.h"

namespace brenlow {

WexoBrushesFace brushesFaceFor(bool has_window, bool window_is_raster) {
  return has_window && window_is_raster ? WexoBrushesFace::raster : WexoBrushesFace::vector;
}

std::string brushCellTooltip(const WexoDivuzBrush& preset) {
  return preset.name + " \u2014 " + std::to_string(preset.diameter) + " px, hardness " +
         std::to_string(preset.hardness) + "%, spacing " + std::to_string(preset.spacing) + "%";
}

// Can fill the store's thumbnail cache as it goes, hence the non-const store. Cells hold pointers
// into that map; adding later thumbnails leaves them valid, but erasing an entry does not.
std::vector<WexoDivuzBrushCellData> makeBrushGridCells(WexoDivuzBrushesStore& store) {
  std::vector<WexoDivuzBrushCellData> cells;
  auto cell = [&store](const WexoDivuzBrush& preset) {
    WexoDivuzBrushCellData c;
    c.brushId = preset.id;
    c.name = preset.name;
    c.tooltip = brushCellTooltip(preset);
    // The store's cached picture itself: the same object until it changes.
    auto it = store.thumbs.find(preset.id);
    // The returned picture is a temporary copy, so the map is searched again for an entry that
    // outlives this call. If there is still none, the cell keeps a null thumb.
    if (it == store.thumbs.end() && store.thumbnail(preset)) it = store.thumbs.find(preset.id);
    if (it != store.thumbs.end()) c.thumb = &it->second;
    c.selected = preset.id == store.selectedId;
    return c;
  };
  for (const WexoDivuzBrush& preset : store.builtIns) cells.push_back(cell(preset));
  for (const WexoDivuzBrush& preset : store.ungroupedCustoms()) cells.push_back(cell(preset));
  for (const std::string& group : store.groups()) {
    const std::vector<WexoDivuzBrush> members = store.customs_in_group(group);
    WexoDivuzBrushCellData header;
    header.brushId = "group:" + group;
    header.name = group;
    header.isHeader = true;
    header.groupName = group;
    header.groupCount = static_cast<std::int64_t>(members.size());
    header.groupCollapsed = store.collapsedGroups.count(group) > 0;
    cells.push_back(header);
    // A collapsed group still gets its header with the full member count; only its cells are left
    // out.
    if (header.groupCollapsed) continue;
    for (const WexoDivuzBrush& preset : members) cells.push_back(cell(preset));
  }
  return cells;
}

// Here y is the top of the current row, and open tells that the row holds cells no header has
// closed yet. With five cells and then a header, the cells' rows start at 8 and 54, the header
// sits at 100 and the next cells at 126.
void WexoBrushGridLayout::relayout(const std::vector<WexoDivuzBrushCellData>& cells, double width) {
  rects_.clear();
  double y = 8;
  int column = 0;
  bool open = false;
  for (const WexoDivuzBrushCellData& c : cells) {
    if (c.isHeader) {
      if (open) {
        y += 46;
        column = 0;
      }
      rects_.push_back({0, y, std::max(width, 56.0), 20});
      y += 26;
      open = false;
    } else {
      // Wrapping waits until a fifth cell arrives, so a full last row adds no blank row below it.
      if (column == 4) {
        column = 0;
        y += 46;
      }
      rects_.push_back({8 + 46.0 * column, y, 40, 40});
      ++column;
      open = true;
    }
  }
  double end = 10;
  // Both cases leave 8 points below the last item: y has already moved 26 past a 20-point header,
  // but still marks the top of a 40-point cell.
  if (!cells.empty()) end = cells.back().isHeader ? y + 2 : y + 48;
  content_h_ = std::max(end, 56.0);
}

WexoGridRect WexoBrushGridLayout::cellRectAt(std::int64_t index) const {
  if (index < 0 || index >= static_cast<std::int64_t>(rects_.size())) return {};
  return rects_[static_cast<std::size_t>(index)];
}

// The 6-point gaps between cells give -1. Headers have rectangles too, so the index found may be a
// header's.
std::int64_t WexoBrushGridLayout::cellIndexAtPoint(double x, double y) const {
  for (std::size_t i = 0; i < rects_.size(); ++i)
    if (rects_[i].contains(x, y)) return static_cast<std::int64_t>(i);
  return -1;
}

// Indexed by the row number that the functions below share; out-of-range rows are clamped to the
// nearest one.
const WexoBrushSlidersGeometry::Row WexoBrushSlidersGeometry::kRows[3] = {
    {"Diameter", 1, 300, " px"}, {"Hardness", 0, 100, "%"}, {"Spacing", 1, 200, "%"}};

double WexoBrushSlidersGeometry::trackX1(double width) { return std::max(width - 8 - 38 - 6, kTrackX0 + 10); }

// At width 280 the track runs from 64 to 228, so x = 146 is halfway and Diameter gives 1 + 0.5 ×
// 299 = 150.5. Nothing is rounded here.
double WexoBrushSlidersGeometry::valueForX(double x, std::int64_t row, double width) {
  const Row& r = kRows[std::clamp<std::int64_t>(row, 0, 2)];
  const double x1 = trackX1(width);
  const double t = std::clamp((x - kTrackX0) / std::max(x1 - kTrackX0, 1.0), 0.0, 1.0);
  return r.minimum + t * (r.maximum - r.minimum);
}

// A value outside the slider's range pins the knob to an end: a diameter of 500 sits at the far
// right, though valueText still reads "500 px".
double WexoBrushSlidersGeometry::xForValue(double value, std::int64_t row, double width) {
  const Row& r = kRows[std::clamp<std::int64_t>(row, 0, 2)];
  const double t = std::clamp((value - r.minimum) / (r.maximum - r.minimum), 0.0, 1.0);
  return kTrackX0 + t * (trackX1(width) - kTrackX0);
}

// The bands are 22 points high and meet without overlap: 6 to 28, 28 to 50, 50 to 72. The 7 points
// of slack at each end of the track are harmless, since valueForX clamps them to the minimum or
// maximum.
std::int64_t WexoBrushSlidersGeometry::rowAtPoint(double x, double y, double width) {
  const double x1 = trackX1(width);
  for (std::int64_t i = 0; i < 3; ++i) {
    const double c = rowMidY(i);
    if (y >= c - 11 && y < c + 11 && x >= kTrackX0 - 7 && x <= x1 + 7) return i;
  }
  return -1;
}

std::string WexoBrushSlidersGeometry::valueText(double value, std::int64_t row) {
  const double r = std::isfinite(value) ? std::round(value) : 0;
  // Clamped before the cast because converting a double beyond the integer's range is undefined.
  return std::to_string(static_cast<long long>(std::clamp(r, -1e15, 1e15))) + kRows[std::clamp<std::int64_t>(row, 0, 2)].unit;
}

std::vector<std::string> vectorSettingsRows(const WexoBrushDef& b) {
  std::vector<std::string> rows = {"Spread"};
  if (b.space_type == "count") rows.push_back("Count");
  if (b.space_type != "fixed" && b.space_type != "count") rows.push_back("Fit Adj");
  if (b.markups.size() >= 2) rows.push_back("Artwork");
  for (const char* label : {"Fade In", "Fade Out", "Follow Path", "Rotate"}) rows.push_back(label);
  if (b.rot_style == "rotate") rows.push_back("Step");
  if (b.rot_style == "vibra") rows.push_back("\u00B1 Angle");
  for (const char* label : {"Anchor X", "Anchor Y", "Scatter", "Size Var", "Opacity Var", "Velocity", "Size Vel",
                            "Opacity Vel", "Spacing Vel", "Seed", "Reset Scatter"})
    rows.push_back(label);
  return rows;
}

// Matches labels by exact text, so a label changed in vectorSettingsRows must change here too. A
// label not listed gives an empty string.
std::string vectorSettingsValueText(const std::string& label, const WexoBrushDef& b) {
  using platform::format_fixed;
  auto percent = [](double v) { return format_fixed(v, 0) + "%"; };
  auto degrees = [](double v) { return format_fixed(v, 0) + "\u00B0"; };
  if (label == "Size") return format_fixed(b.scale, 1) + "\u00D7";
  if (label == "Spacing") return b.spacing < 0.5 ? "Auto" : format_fixed(b.spacing, 0);
  if (label == "Count") return std::to_string(b.count);
  if (label == "Fit Adj") return percent(b.adjust_fit);
  if (label == "Fade In") return format_fixed(b.fade_start, 2);
  if (label == "Fade Out") return format_fixed(b.fade_end, 2);
  if (label == "Step") return degrees(b.rot_step);
  if (label == "\u00B1 Angle") return degrees(b.rot_jitter);
  if (label == "Anchor X") return percent(b.rot_center_x);
  if (label == "Anchor Y") return percent(b.rot_center_y);
  if (label == "Scatter") return format_fixed(b.offset_jitter, 0);
  if (label == "Size Var") return percent(b.scale_jitter);
  if (label == "Opacity Var") return percent(b.opacity_jitter);
  if (label == "Size Vel") return percent(b.size_velocity);
  if (label == "Opacity Vel") return percent(b.opacity_velocity);
  if (label == "Spacing Vel") return percent(b.spacing_velocity);
  if (label == "Seed") return std::to_string(b.seed);
  return {};
}

double vectorSettingsStoredValue(const std::string& label, double value) {
  // Agrees with the "Auto" text above: 0.4 is stored as 0, which then reads as "Auto".
  if (label == "Spacing") return value < 0.5 ? 0 : value;
  if (label == "Count") return std::round(value);
  return value;
}

}  // namespace brenlow
