/*
 * Supplies the fixed swatch strings and hands a chosen one to the editor engine as the stroke or
 * fill paint, whichever the panel model has active.
 */
#include "Brenlow/models/palettes/WexoColorsFace.h"

#include "Brenlow/models/window-state/SVGInfoPanelVM.h"

namespace brenlow {

const std::vector<std::string>& WexoColorsFace::swatches() {
  static const std::vector<std::string> list = {
      "none",    "#000000", "#ffffff", "#7f7f7f", "#c3c3c3", "#ff0000", "#ff7f00", "#ffff00", "#00ff00",
      "#00ffff", "#0000ff", "#7f00ff", "#ff00ff", "#7f0000", "#007f00", "#00007f", "#7f7f00", "#007f7f",
      "#7f007f", "#ff7f7f", "#ffbf7f", "#ffff7f", "#7fff7f", "#7fffff", "#7f7fff"};
  return list;
}

void WexoColorsFace::applySwatch(const std::string& swatch) const {
  std::shared_ptr<SVGInfoPanelVMProtocol> engine = vm_->svg_info_delegatex.lock();
  if (!engine) return;
  // Any active paint other than stroke goes to the fill; "none" is passed on as text, like the
  // colours.
  engine->set_paint(vm_->active_paint() == SVGPanelEnumColorType::stroke ? "stroke" : "fill", swatch);
}

}  // namespace brenlow
