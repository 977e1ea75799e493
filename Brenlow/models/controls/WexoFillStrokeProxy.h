#pragma once

// What the Tools palette's fill and stroke proxy shows and does, without
// its widget: the two paint circles of the window's paint model (the fill
// and stroke of the vector selection, or the raster foreground and
// background), which circle a point of the 48-point proxy area hits, and
// the actions (make a paint active, swap, defaults, the quick paints None
// and Black, the in-place text's paint family). The colour picker and the
// Swatches palette are not built: a click only makes its paint the target.
// Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"

namespace brenlow {

class WexoFillStrokeProxy {
 public:
  using Target = SVGPanelEnumColorType;
  // The raster face's swap and default colours of the active window; empty
  // without one.
  struct RasterColours {
    std::function<void()> swap;
    std::function<void()> defaults;
  };

  static constexpr double kArea = 48;
  static constexpr double kCircle = 26;
  static constexpr double kShift = 6;

  WexoFillStrokeProxy(SVGInfoPanelVM& vm, WexoTextEditState& text_edit, bool is_divuz, RasterColours raster = {})
      : vm_(vm), text_edit_(text_edit), is_divuz_(is_divuz), raster_(std::move(raster)) {}

  bool is_divuz() const { return is_divuz_; }
  // The circle's paint text: the fill "#000000" when empty; the stroke
  // "#ffffff" (raster) or "#000000" (vector) when empty.
  std::string paintText(Target target) const;
  bool isMixed(Target target) const;
  bool isNone(Target target) const;
  bool isActive(Target target) const { return vm_.active_paint() == target; }
  // The gradient or pattern to preview; never in the raster face.
  std::optional<WexoPaintPreview> preview(Target target) const;
  // White for no paint, else the paint text's colour.
  WexoDisplayColor circleColor(Target target) const;
  bool colorAppliesToText() const;
  // Bottom circle first.
  Target drawnFirst() const;
  // The circle's centre in the proxy area, points from its top left.
  static double centerOffset(Target target) { return kArea / 2 + (target == Target::fill ? -kShift : kShift); }
  // The circle under (x, y), the one drawn on top where they overlap.
  std::optional<Target> circleAt(double x, double y) const;
  // "active", "text", "mixed", "none" where they hold, joined by ",".
  std::string accessibilityValue(Target target) const;

  // ---- Actions ----

  // Makes the paint the target and asks the engine for its picker, unless
  // the paint is mixed outside in-place text editing, or this is a repeat of
  // the same target within the double-click interval (at least 0.4 s).
  void openColorPicker(Target target, double double_click_seconds = 0.4);
  // The throttle's record is process-wide; times in seconds.
  static bool colorPickerOpenAllowed(Target target, double now_seconds, double double_click_seconds);
  void swapPaints();
  void resetPaints();
  // The active paint takes "none" or a colour.
  void applyQuickPaint(const std::string& value);
  void setPaintFamily(const std::string& family);
  // The family button shown selected: "text" exactly, else the object's.
  bool familySelected(const std::string& family) const {
    return (family == "text") == (text_edit_.paint_family() == "text");
  }

 private:
  SVGInfoPanelVM& vm_;
  WexoTextEditState& text_edit_;
  bool is_divuz_;
  RasterColours raster_;
};

}  // namespace brenlow
