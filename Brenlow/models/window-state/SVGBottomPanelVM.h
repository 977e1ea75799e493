#pragma once

// The status-bar and navigator state of a document window: canvas size, zoom,
// undo position, scroll extents and raster status texts. Written by the
// window controller. Main thread only.

#include <memory>
#include <optional>

#include "Brenlow/models/geometry/WexoRect.h"
#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"
#include "Brenlow/models/window-state/window_state_records.h"

namespace brenlow {

class SVGBottomPanelVM : public WexoObservableObject {
 public:
  std::weak_ptr<WexoDocManagerProtocol> svg_gui_delegatex;
  WexoPublished<bool> svg_is_pan_activated{*this, false};
  WexoPublished<WexoSize> svg_canvas_size{*this, {}};
  WexoPublished<long long> svg_undo_stack{*this, 0};
  // Percent.
  WexoPublished<float> svg_zoom{*this, 100};
  WexoPublished<std::optional<WexoWorkareaScroll>> svg_workarea_scroll{*this, std::nullopt};
  WexoPublished<std::optional<WexoDivuzStatus>> svg_divuz_status{*this, std::nullopt};
  // Raised to make the navigator redraw.
  WexoPublished<long long> svg_navigator_refresh_nonce{*this, 0};
};

}  // namespace brenlow
