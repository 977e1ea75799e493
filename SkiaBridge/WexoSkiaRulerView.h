#pragma once

// A ruler along the canvas (or the corner square where two rulers meet),
// drawn with Cairo in view points: labelled ticks at least 50 points apart,
// nine minor ticks between them. The widget that shows it owns the drawing
// surface and repaints when asked. Main thread only.

#include <cairo.h>

#include <functional>
#include <string>

namespace skiabridge {

class WexoSkiaRulerView {
 public:
  static constexpr double kThickness = 16;
  static constexpr unsigned kBackground = 0xFF2C2C2C;
  static constexpr unsigned kTickColour = 0xFF686868;

  // Where the value 0 lies along the ruler, and view points per document unit.
  void updateWithBase(double base, double zoom);
  // Document units per displayed unit.
  void setUnitScale(double scale);
  void setHorizontal(bool horizontal) { horizontal_ = horizontal; }
  void setCornerOnly(bool corner) { cornerOnly_ = corner; }
  double base() const { return base_; }
  double zoom() const { return zoom_; }
  double unitScale() const { return unitScale_; }
  bool horizontal() const { return horizontal_; }
  bool cornerOnly() const { return cornerOnly_; }

  // Asked for each change that needs a repaint; the host coalesces them.
  std::function<void()> onNeedsRender;

  // Background, then the ticks unless the view is the corner.
  void render(cairo_t* cr, double width, double height) const;
  void drawTicks(cairo_t* cr, double width, double height) const;

  // The spacing of labelled values for `points_per_unit` view points per
  // displayed unit: the first of 0.1, 0.2, 0.5, 1, 2, 5 … 50000 at least
  // 50 points long, else 50000.
  static double labelStep(double points_per_unit);
  // "2K" for 2000, "1000", "0.3" for 0.30000000000000004 at step 0.1.
  static std::string labelText(double value, double step);

 private:
  void setNeedsRender() const {
    if (onNeedsRender) onNeedsRender();
  }

  double base_ = 0;
  double zoom_ = 1;
  double unitScale_ = 1;
  bool horizontal_ = false;
  bool cornerOnly_ = false;
};

}  // namespace skiabridge
