#pragma once

// What the Brushes palette draws, free of the widgets: which face a window
// gets, the raster grid's cells and their layout, the sliders' geometry,
// and the vector settings rows a brush shows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/brushes/WexoBrushDef.h"
#include "Brenlow/models/brushes/brush_requests.h"

namespace brenlow {

class WexoDivuzBrushesStore;
struct WexoDivuzBrush;

enum class WexoBrushesFace : std::uint8_t { vector, raster };
// No window or a vector window: the vector face.
WexoBrushesFace brushesFaceFor(bool has_window, bool window_is_raster);

struct WexoDivuzBrushCellData {
  std::string brushId;
  std::string name;
  std::string tooltip;
  // Borrowed from the store's thumbnails: valid until the store changes.
  const WexoTipImage* thumb = nullptr;
  bool selected = false;
  bool isHeader = false;
  std::string groupName;
  std::int64_t groupCount = 0;
  bool groupCollapsed = false;
};

// Built-ins, ungrouped customs, then each group's header and (unless
// collapsed) its presets.
std::vector<WexoDivuzBrushCellData> makeBrushGridCells(WexoDivuzBrushesStore& store);
std::string brushCellTooltip(const WexoDivuzBrush& preset);

struct WexoGridRect {
  double x = 0, y = 0, w = 0, h = 0;
  bool contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool operator==(const WexoGridRect&) const = default;
};

// Four columns of 40-point cells, headers across the width.
class WexoBrushGridLayout {
 public:
  void relayout(const std::vector<WexoDivuzBrushCellData>& cells, double width);
  const std::vector<WexoGridRect>& rects() const { return rects_; }
  double contentHeight() const { return content_h_; }
  static std::int64_t rowsCount(std::size_t entries) { return (static_cast<std::int64_t>(entries) + 3) / 4; }
  WexoGridRect cellRectAt(std::int64_t index) const;
  std::int64_t cellIndexAtPoint(double x, double y) const;

 private:
  std::vector<WexoGridRect> rects_;
  double content_h_ = 56;
};

// The three sliders under the raster grid.
struct WexoBrushSlidersGeometry {
  struct Row {
    const char* title;
    double minimum;
    double maximum;
    const char* unit;
  };
  static const Row kRows[3];
  static constexpr double kContentHeight = 78;
  static constexpr double kTrackX0 = 64;
  static double trackX1(double width);
  static double rowMidY(std::int64_t row) { return 6 + 22 * static_cast<double>(row) + 11; }
  static double valueForX(double x, std::int64_t row, double width);
  static double xForValue(double value, std::int64_t row, double width);
  static std::int64_t rowAtPoint(double x, double y, double width);
  // "13 px", "100%": the value rounded half away from zero.
  static std::string valueText(double value, std::int64_t row);
};

// The rows of the vector settings that a brush shows, by label.
std::vector<std::string> vectorSettingsRows(const WexoBrushDef& brush);
// The value text of a settings row ("Size" "1.5×", "Spacing" "Auto", …).
std::string vectorSettingsValueText(const std::string& label, const WexoBrushDef& brush);
// Spacing below 0.5 stores 0; Count rounds half away from zero.
double vectorSettingsStoredValue(const std::string& label, double value);

}  // namespace brenlow
