// The commands a shown vector scene takes: Command chords and plain keys,
// run through the key rules and handed to the current tool, the camera or
// the window, and the right-click menu's entries (what enables them and the
// requests they send).

#include <string>

#include "SkiaBridge/canvas_vector_commands.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/transform_tool.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/canvas-tools/tool_catalogue.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

VectorKeyContext CanvasVectorCommands::vectorKeyContext() const {
  VectorKeyContext context;
  context.selected = view_.selection().size();
  if (view_.scene()) {
    for (std::uint64_t id : view_.selection()) {
      const svgscene::Node* node = view_.scene()->find(id);
      if (node && (node->tag == "text" || node->tag == "svg:text")) context.selectionHasText = true;
    }
    context.oneText = view_.selection().size() == 1 && context.selectionHasText;
  }
  context.toolOpen = view_.tool()->gestureOpen();
  context.pathPoints = view_.tool()->pathEdit().selectedCount > 0;
  context.spacePanning = !view_.navigation().spaceHand().cursor().empty();
  return context;
}

bool CanvasVectorCommands::vectorKeyEquivalent(const VectorKeyEvent& event) {
  // On a raster image only text being typed reads keys here.
  if (view_.divuzDocument() != nullptr) return event.command && vectorKeyTaken(event) && view_.tool()->keyDown(event);
  if (!view_.sceneShown() || !event.command) return false;
  if (view_.tool()->keyDown(event)) return true;
  return runVectorKey(vector_key_equivalent(event, vectorKeyContext()));
}

bool CanvasVectorCommands::vectorKeyDown(const VectorKeyEvent& event) {
  // While the button is down only the tool reads keys, and only those it
  // takes (the Type tool's, typed before its text is made on the release).
  if (view_.divuzDocument() != nullptr) return vectorKeyTaken(event) && view_.tool()->keyDown(event);
  if (!view_.sceneShown()) return false;
  if (view_.leftButtonDown()) return view_.tool()->takesKey(event) && view_.tool()->keyDown(event);
  // A text being edited reads its keys before the canvas's rules.
  if (view_.tool()->keyDown(event)) return true;
  return runVectorKey(vector_key_down(event, vectorKeyContext()));
}

bool CanvasVectorCommands::vectorKeyTaken(const VectorKeyEvent& event) const {
  if (view_.divuzDocument() != nullptr) return view_.toolAs<TextTool>() != nullptr && view_.tool()->takesKey(event);
  if (!view_.sceneShown()) return false;
  if (view_.tool()->takesKey(event)) return true;
  const VectorKeyContext context = vectorKeyContext();
  if (event.command) return vector_key_equivalent(event, context).kind != VectorKeyAction::Kind::passOn;
  // The menus' shortcuts answer a plain key before the canvas does: a key
  // the canvas would only swallow (F5, F6, a letter it has no use for)
  // stays theirs.
  const VectorKeyAction::Kind kind = vector_key_down(event, context).kind;
  return kind != VectorKeyAction::Kind::passOn && kind != VectorKeyAction::Kind::swallow;
}

bool CanvasVectorCommands::runVectorKey(const VectorKeyAction& action) {
  using Kind = VectorKeyAction::Kind;
  const auto call = [](const auto& block, auto&&... args) {
    if (block) block(args...);
    return true;
  };
  switch (action.kind) {
    case Kind::passOn:
      return false;
    case Kind::swallow:
      return true;
    case Kind::selectTool:
      // A letter picks only a tool some canvas draws with.
      if (!canvas_handles_tool(action.name, false) || !view_.onSelectTool) return true;
      view_.onSelectTool(action.name);
      return true;
    case Kind::editorAction:
      // In path edit the Delete keys take the selected anchors, not objects.
      if (action.name == "delete" && view_.tool()->pathEdit().selectedCount > 0) {
        if (PathEditGesture* edit = view_.tool()->pathEditing()) edit->deleteSelected();
        return true;
      }
      return call(view_.onEditorAction, action.name);
    case Kind::windowAction:
      return view_.onWindowAction ? view_.onWindowAction(action.name) : false;
    case Kind::nudge:
      return call(view_.onNudge, action.dx, action.dy, action.large);
    case Kind::nudgePoints:
      if (PathEditGesture* edit = view_.tool()->pathEditing()) edit->nudge(action.dx, action.dy);
      return true;
    case Kind::duplicateMove:
      return call(view_.onDuplicateMove, action.dx, action.dy);
    case Kind::rotate:
      return call(view_.onRotate, action.dx);
    case Kind::textMetric:
      return call(view_.onTextMetricNudge, action.name, action.dx);
    case Kind::cycleElement:
      return call(view_.onCycleElement, action.large);
    case Kind::zoomIn:
      view_.navigation().zoomInStep();
      return true;
    case Kind::zoomOut:
      view_.navigation().zoomOutStep();
      return true;
    case Kind::actualSize:
      view_.navigation().zoomActualSize();
      return true;
    case Kind::fitPage:
      view_.fitPage();
      return true;
    case Kind::fitSelection:
      view_.navigation().fitSelection();
      return true;
    case Kind::undo:
    case Kind::redo:
      if (action.kind == Kind::redo) {
        view_.editCommands().redo();
      } else {
        view_.editCommands().undo();
      }
      return true;
    case Kind::spacePanStart:
      view_.navigation().spaceKey(true, false);
      seat_.showToolCursor();
      return true;
    case Kind::finishTool: {
      const std::shared_ptr<CanvasTool> tool = view_.tool();
      tool->finishKey();
      return true;
    }
    case Kind::cancelOrDeselect:
      view_.selectionHost().deselectAllSelection();
      return true;
  }
  return false;
}


CanvasMenuState CanvasVectorCommands::contextMenuState() const {
  CanvasMenuState state;
  state.sceneShown = view_.divuzDocument() == nullptr && view_.sceneShown();
  if (!state.sceneShown) return state;
  state.selected = view_.selection().size();
  state.canPaste = view_.onCanPaste && view_.onCanPaste();
  state.hasGroup = view_.selectionHost().selectionHasGroup();
  state.hasOwnTransform = view_.selectionHost().selectionHasOwnTransform();
  return state;
}

bool CanvasVectorCommands::runContextCommand(std::string_view command, int value) {
  CanvasMenuRequest request;
  if (!canvas_menu_enabled(command, contextMenuState()) || !canvas_menu_request(command, value, &request)) {
    return false;
  }
  if (request.canvas) {
    // The pivot goes back to the selection's centre.
    if (TransformTool* tool = view_.toolAs<TransformTool>()) tool->resetPivot();
    return true;
  }
  if (request.window) return view_.onWindowAction && view_.onWindowAction(request.name);
  if (!view_.onEditorAction) return false;
  view_.onEditorAction(request.name);
  return true;
}

}  // namespace skiabridge
