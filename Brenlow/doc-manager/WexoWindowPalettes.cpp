/*
 * Creates a window's palette models together, so each shared pointer is set from construction on
 * and the const members are never replaced.
 */
#include "Brenlow/doc-manager/WexoWindowPalettes.h"

#include "Brenlow/doc-manager/WexoLinksVM.h"
#include "Brenlow/models/palettes/WexoLayersVM.h"
#include "Brenlow/models/palettes/WexoMeasureVM.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "Brenlow/models/window-state/SVGBottomPanelVM.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/models/window-state/SVGToolVM.h"

namespace brenlow {

// The font catalogue is given the info panel model, so that model must stay declared before the
// catalogue in the class: members initialise in declaration order.
WexoWindowPalettes::WexoWindowPalettes()
    : svg_tool_sui_vm_(std::make_shared<SVGToolVM>()),
      svg_bottom_panel_sui_vm_(std::make_shared<SVGBottomPanelVM>()),
      svg_info_panel_sui_vm_(std::make_shared<SVGInfoPanelVM>()),
      font_catalogue_{svg_info_panel_sui_vm_},
      svg_measure_vm_(std::make_shared<WexoMeasureVM>()),
      svg_layers_vm_(std::make_shared<WexoLayersVM>()),
      svg_links_vm_(std::make_shared<WexoLinksVM>()),
      svg_swatches_vm_(std::make_shared<WexoSwatchesVM>()) {}

WexoWindowPalettes::~WexoWindowPalettes() = default;

// Asks the tool model each time, keeping no second copy.
wexo_tool WexoWindowPalettes::current_tool() const { return svg_tool_sui_vm_->svg_current_tool(); }

}  // namespace brenlow
