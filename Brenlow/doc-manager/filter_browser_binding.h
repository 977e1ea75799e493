#pragma once

// What the Filters palette's model asks of one raster document window: the
// active layer's reduced copy, the on-canvas preview, running a filter and
// whether the document takes filters. The window is held weakly, so a closed
// window answers as gone. Main thread only.

#include <memory>

#include "Brenlow/models/palettes/WexoFilterBrowserVM.h"

namespace brenlow {

class WexoWindowSession;

WexoFilterBrowserVM::Binding filter_browser_binding(const std::shared_ptr<WexoWindowSession>& doc);

}  // namespace brenlow
