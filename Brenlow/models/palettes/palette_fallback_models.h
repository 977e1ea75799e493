#pragma once

// The window models a palette shows while no document window is active: one
// of each, made on first use and never released. With no window, the tool
// model names the raster editor's rectangular marquee.

#include "Brenlow/models/palettes/WexoLayersVM.h"
#include "Brenlow/models/palettes/WexoMeasureVM.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/models/window-state/SVGToolVM.h"

namespace brenlow {

SVGToolVM& fallbackToolVM();
SVGInfoPanelVM& fallbackInfoPanelVM();
WexoLayersVM& fallbackLayersVM();
WexoMeasureVM& fallbackMeasureVM();

}  // namespace brenlow
