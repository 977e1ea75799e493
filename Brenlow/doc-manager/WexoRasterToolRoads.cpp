#include "Brenlow/doc-manager/WexoRasterToolRoads.h"

#include <QApplication>

#include <optional>
#include <string>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/tools/wexo_tool.h"
#include "Brenlow/models/window-controller/failure_reporting.h"
#include "Brenlow/doc-manager/WexoTransformVM.h"
#include "SkiaBridge/WexoSkiaView.h"

namespace brenlow {

void install_raster_tool_roads(const std::weak_ptr<WexoDocManager>& weak, skiabridge::WexoSkiaView& canvas) {
  canvas.rtToolboxColours = [weak](std::uint32_t* foreground, std::uint32_t* background) {
    auto self = weak.lock();
    if (foreground) {
      *foreground = hex_to_rgb_default_black(self ? std::string(self->svg_info_panel_sui_vm->fillHex.get()) : "");
    }
    if (background) {
      *background = hex_to_rgb_default_white(self ? std::string(self->svg_info_panel_sui_vm->strokeHex.get()) : "");
    }
  };
  // The eyedropper's pick becomes the toolbox foreground, or with Option the background.
  canvas.onRasterColourPicked = [weak](std::uint32_t rgb, bool background) {
    auto self = weak.lock();
    if (!self) return;
    SVGInfoPanelVM& paint = *self->svg_info_panel_sui_vm;
    (background ? paint.strokeHex : paint.fillHex).set(hex_of_rgb(rgb));
  };
  canvas.onBeep = [] { QApplication::beep(); };
  canvas.onRasterSelectTool = [weak](const std::string& id) {
    auto self = weak.lock();
    if (!self) return;
    if (const std::optional<wexo_tool> tool = wexo_tool_from_raw(id)) self->select_tool(*tool);
  };
  canvas.onRasterToolColours = [weak](bool swap) {
    auto self = weak.lock();
    if (!self) return;
    swap ? self->swapColors() : self->defaultColors();
  };
  // The Transform palette follows the cage and the Free Transform box.
  canvas.onDivuzTransformChanged = [weak] {
    if (auto self = weak.lock()) WexoTransformVM::shared().documentDidChange(self);
  };
  canvas.onRasterToolFailure = [](const std::string& operation, const std::string& error) {
    reportFailureTo(operation, error.empty() ? std::nullopt : std::optional<std::string>(error),
                    [](const std::string& text) { WexoErrorWindow::report(text); });
  };
}

}  // namespace brenlow
