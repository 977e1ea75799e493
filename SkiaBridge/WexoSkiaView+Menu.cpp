// The right-click menu of a shown vector scene: what enables its entries
// and the requests they send.

#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/transform_tool.h"

namespace skiabridge {

CanvasMenuState WexoSkiaView::contextMenuState() const {
  CanvasMenuState state;
  state.sceneShown = divuz_ == nullptr && sceneShown();
  if (!state.sceneShown) return state;
  state.selected = selection_.size();
  state.canPaste = onCanPaste && onCanPaste();
  state.hasGroup = selectionHasGroup();
  state.hasOwnTransform = selectionHasOwnTransform();
  return state;
}

bool WexoSkiaView::runContextCommand(std::string_view command, int value) {
  CanvasMenuRequest request;
  if (!canvas_menu_enabled(command, contextMenuState()) || !canvas_menu_request(command, value, &request)) {
    return false;
  }
  if (request.canvas) {
    // The pivot goes back to the selection's centre.
    if (TransformTool* tool = toolAs<TransformTool>()) tool->resetPivot();
    return true;
  }
  if (request.window) return onWindowAction && onWindowAction(request.name);
  if (!onEditorAction) return false;
  onEditorAction(request.name);
  return true;
}

}  // namespace skiabridge
