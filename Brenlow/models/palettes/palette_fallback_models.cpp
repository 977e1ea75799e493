#include "Brenlow/models/palettes/palette_fallback_models.h"

namespace brenlow {

SVGToolVM& fallbackToolVM() {
  static SVGToolVM* vm = [] {
    auto* made = new SVGToolVM();
    made->svg_is_divuz.set(true);
    made->svg_current_tool.set(wexo_tool::tool_marquee_rect);
    return made;
  }();
  return *vm;
}

SVGInfoPanelVM& fallbackInfoPanelVM() {
  static SVGInfoPanelVM* vm = new SVGInfoPanelVM();
  return *vm;
}

WexoLayersVM& fallbackLayersVM() {
  static WexoLayersVM* vm = new WexoLayersVM();
  return *vm;
}

WexoMeasureVM& fallbackMeasureVM() {
  static WexoMeasureVM* vm = new WexoMeasureVM();
  return *vm;
}

}  // namespace brenlow
