#pragma once

// The current and previous tool of a document window, and whether it shows a
// raster document. The window controller writes it; the Tools palette, the
// options bar and the status bar read it. Main thread only.

#include <memory>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/tools/wexo_tool.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"

namespace brenlow {

class SVGToolVM : public WexoObservableObject {
 public:
  std::weak_ptr<WexoDocManagerProtocol> svg_gui_delegatex;
  // The last tool other than the selection tool.
  WexoPublished<wexo_tool> svg_prev_current_tool{*this, wexo_tool::tool_rect};
  WexoPublished<wexo_tool> svg_current_tool{*this, wexo_tool::tool_selection};
  WexoPublished<bool> svg_is_divuz{*this, true};

  // A detour through the selection tool keeps the previous tool.
  void set_current_tool(wexo_tool tool);
};

}  // namespace brenlow
