#include "Brenlow/doc-manager/WexoWindowSession.h"

#include "Brenlow/doc-manager/WexoLinksVM.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/models/dialogs/WexoDocumentSetupModel.h"
#include "Brenlow/models/palettes/WexoLayersVM.h"
#include "Brenlow/models/palettes/WexoMeasureVM.h"
#include "Brenlow/models/window-controller/WexoSelectionQueries.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "Brenlow/models/window-state/SVGBottomPanelVM.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/models/window-state/SVGToolVM.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/ai/WexoAIConsoleVM.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "packages/utilities/settings/CRPrefUIObj.h"

namespace brenlow {

WexoWindowSession::WexoWindowSession()
    : svg_tool_sui_vm(std::make_shared<SVGToolVM>()),
      svg_bottom_panel_sui_vm(std::make_shared<SVGBottomPanelVM>()),
      svg_info_panel_sui_vm(std::make_shared<SVGInfoPanelVM>()),
      font_catalogue{svg_info_panel_sui_vm},
      svg_measure_vm(std::make_shared<WexoMeasureVM>()),
      svg_layers_vm(std::make_shared<WexoLayersVM>()),
      svg_links_vm(std::make_shared<WexoLinksVM>()),
      svg_swatches_vm(std::make_shared<WexoSwatchesVM>()),
      document_setup_model(std::make_shared<WexoDocumentSetupModel>()) {}

WexoWindowSession::~WexoWindowSession() = default;

wexo_tool WexoWindowSession::current_tool() const { return svg_tool_sui_vm->svg_current_tool(); }

utilities::CRSettings WexoWindowSession::settings() const {
  return settings_source ? settings_source() : utilities::CRPrefUIObj::shared().settings();
}

skiabridge::WexoSkiaView* WexoWindowSession::canvas() const { return main_skia_view ? &main_skia_view->canvas() : nullptr; }

skiabridge::CanvasNavigation* WexoWindowSession::canvas_navigation() const {
  skiabridge::WexoSkiaView* view = canvas();
  return view ? &view->navigation() : nullptr;
}

skiabridge::CanvasRasterHost* WexoWindowSession::canvas_raster() const {
  skiabridge::WexoSkiaView* view = canvas();
  return view ? &view->rasterHost() : nullptr;
}

std::optional<skiabridge::ToolRoles> WexoWindowSession::canvas_roles() const {
  skiabridge::WexoSkiaView* view = canvas();
  if (!view) return std::nullopt;
  return view->toolRoles();
}

}  // namespace brenlow
