/*
 * Fills the hooks of a canvas's raster tools, so that what the tools ask for lands in the window's
 * palettes and tools, the shared tool options, the Transform model or the Errors window. Hooks
 * that need the window lock a weak pointer at each call and do nothing once it is gone, except the
 * colour query, which still writes its outputs. Brush steps, the beep and failure reports work
 * without a window.
 */
#include "Brenlow/doc-manager/WexoRasterToolRoads.h"

#include <QApplication>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/doc-manager/WexoTextEditSlots.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/models/tools/wexo_tool.h"
#include "Brenlow/models/window-controller/failure_reporting.h"
#include "Brenlow/doc-manager/WexoTransformVM.h"
#include "SkiaBridge/canvas_raster_host.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

// The requested value cut toward zero, as the log shows it.
std::string whole_text(double value) { return platform::format_fixed(std::trunc(value), 0); }

}  // namespace

// The mask drops whatever lies above the low 24 bits, so 0xFF3366CC gives "#3366cc". The lambda
// takes unsigned char because tolower is undefined for negative values.
std::string tool_colour_text(std::uint32_t rgb) {
  std::string text = hex_of_rgb(rgb & 0xFFFFFFu);
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool applyBrushStep(std::optional<double> diameter, std::optional<double> hardness) {
  WexoToolOptionsModel& options = WexoToolOptionsModel::shared();
  bool handled = false;
  // NaN and infinity count as absent, since clamp would let NaN through. Rounding comes before
  // clamping: 0.4 rounds to 0 and is stored as 1, and 1200 is stored as 999, while the log shows
  // the requested 0 and 1200.
  if (diameter && std::isfinite(*diameter)) {
    options.set_brushDiameter(std::clamp(std::round(*diameter), 1.0, 999.0));
    utilities::WexoDebugLog::log("tool", "Brush diameter " + whole_text(*diameter) + " px ([ / ])");
    handled = true;
  }
  if (hardness && std::isfinite(*hardness)) {
    options.set_brushHardness(std::clamp(std::round(*hardness), 0.0, 100.0));
    utilities::WexoDebugLog::log("tool", "Brush hardness " + whole_text(*hardness) + " % (\u21e7[ / \u21e7])");
    handled = true;
  }
  return handled;
}

void install_raster_tool_roads(const std::weak_ptr<WexoWindowSession>& weak, skiabridge::CanvasRasterSinks& canvas) {
  // Either output may be null and is then skipped. The other is written even after the window is
  // gone, so the caller does not read an unset colour.
  canvas.rtToolboxColours = [weak](std::uint32_t* foreground, std::uint32_t* background) {
    auto self = weak.lock();
    if (foreground) {
      *foreground =
          hex_to_rgb_default_black(self ? std::string(self->palettes().svg_info_panel_sui_vm()->fillHex.get()) : "");
    }
    if (background) {
      *background =
          hex_to_rgb_default_white(self ? std::string(self->palettes().svg_info_panel_sui_vm()->strokeHex.get()) : "");
    }
  };
  // The eyedropper's pick becomes the toolbox foreground, or with Option the background.
  canvas.onRasterColourPicked = [weak](std::uint32_t rgb, bool background) {
    if (auto self = weak.lock()) self->tools().setToolColor(tool_colour_text(rgb), background);
  };
  canvas.onRasterBrushStep = [](std::optional<double> diameter, std::optional<double> hardness) {
    return applyBrushStep(diameter, hardness);
  };
  canvas.onBeep = [] { QApplication::beep(); };
  canvas.onRasterSelectTool = [weak](const std::string& id) {
    auto self = weak.lock();
    if (!self) return;
    // An id that names no tool leaves the current tool selected.
    if (const std::optional<wexo_tool> tool = wexo_tool_from_raw(id)) self->tools().select_tool(*tool);
  };
  canvas.onRasterToolColours = [weak](bool swap) {
    auto self = weak.lock();
    if (!self) return;
    swap ? self->tools().swapColors() : self->tools().defaultColors();
  };
  // The Transform palette follows the cage and the Free Transform box.
  canvas.onDivuzTransformChanged = [weak] {
    if (auto self = weak.lock()) WexoTransformVM::shared().documentDidChange(self);
  };
  // An empty error is passed on as none, so reportFailureTo can tell a refusal without a reason
  // from one with text.
  canvas.onRasterToolFailure = [](const std::string& operation, const std::string& error) {
    reportFailureTo(operation, error.empty() ? std::nullopt : std::optional<std::string>(error),
                    [](const std::string& text) { WexoErrorWindow::report(text); });
  };
}

}  // namespace brenlow
