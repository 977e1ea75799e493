// The vector canvas's keyboard: Command chords and plain keys of a shown
// scene, run through the key rules and handed to the current tool, the
// camera or the window.

#include <string>

#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/canvas-tools/tool_catalogue.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

VectorKeyContext WexoSkiaView::vectorKeyContext() const {
  VectorKeyContext context;
  context.selected = selection_.size();
  if (scene_) {
    for (std::uint64_t id : selection_) {
      const svgscene::Node* node = scene_->find(id);
      if (node && (node->tag == "text" || node->tag == "svg:text")) context.selectionHasText = true;
    }
    context.oneText = selection_.size() == 1 && context.selectionHasText;
  }
  context.toolOpen = tool_->gestureOpen();
  context.pathPoints = tool_->pathEdit().selectedCount > 0;
  context.spacePanning = !spaceHand_.cursor().empty();
  return context;
}

bool WexoSkiaView::vectorKeyEquivalent(const VectorKeyEvent& event) {
  // On a raster image only text being typed reads keys here.
  if (divuz_ != nullptr) return event.command && vectorKeyTaken(event) && tool_->keyDown(event);
  if (!sceneShown() || !event.command) return false;
  if (tool_->keyDown(event)) return true;
  return runVectorKey(vector_key_equivalent(event, vectorKeyContext()));
}

bool WexoSkiaView::vectorKeyDown(const VectorKeyEvent& event) {
  if (divuz_ != nullptr) return !leftMouseDown_ && vectorKeyTaken(event) && tool_->keyDown(event);
  if (!sceneShown() || leftMouseDown_) return false;
  // A text being edited reads its keys before the canvas's rules.
  if (tool_->keyDown(event)) return true;
  return runVectorKey(vector_key_down(event, vectorKeyContext()));
}

bool WexoSkiaView::vectorKeyTaken(const VectorKeyEvent& event) const {
  if (divuz_ != nullptr) return toolAs<TextTool>() != nullptr && tool_->takesKey(event);
  if (!sceneShown()) return false;
  if (tool_->takesKey(event)) return true;
  const VectorKeyContext context = vectorKeyContext();
  if (event.command) return vector_key_equivalent(event, context).kind != VectorKeyAction::Kind::passOn;
  // The menus' shortcuts answer a plain key before the canvas does: a key
  // the canvas would only swallow (F5, F6, a letter it has no use for)
  // stays theirs.
  const VectorKeyAction::Kind kind = vector_key_down(event, context).kind;
  return kind != VectorKeyAction::Kind::passOn && kind != VectorKeyAction::Kind::swallow;
}

bool WexoSkiaView::runVectorKey(const VectorKeyAction& action) {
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
      if (!canvas_handles_tool(action.name, false) || !onSelectTool) return true;
      onSelectTool(action.name);
      return true;
    case Kind::editorAction:
      // In path edit the Delete keys take the selected anchors, not objects.
      if (action.name == "delete" && tool_->pathEdit().selectedCount > 0) {
        if (PathEditGesture* edit = tool_->pathEditing()) edit->deleteSelected();
        return true;
      }
      return call(onEditorAction, action.name);
    case Kind::windowAction:
      return onWindowAction ? onWindowAction(action.name) : false;
    case Kind::nudge:
      return call(onNudge, action.dx, action.dy, action.large);
    case Kind::nudgePoints:
      if (PathEditGesture* edit = tool_->pathEditing()) edit->nudge(action.dx, action.dy);
      return true;
    case Kind::duplicateMove:
      return call(onDuplicateMove, action.dx, action.dy);
    case Kind::rotate:
      return call(onRotate, action.dx);
    case Kind::textMetric:
      return call(onTextMetricNudge, action.name, action.dx);
    case Kind::cycleElement:
      return call(onCycleElement, action.large);
    case Kind::zoomIn:
      zoomInStep();
      return true;
    case Kind::zoomOut:
      zoomOutStep();
      return true;
    case Kind::actualSize:
      zoomActualSize();
      return true;
    case Kind::fitPage:
      fitPage();
      return true;
    case Kind::fitSelection:
      fitSelection();
      return true;
    case Kind::undo:
    case Kind::redo:
      if (action.kind == Kind::redo) {
        redo();
      } else {
        undo();
      }
      return true;
    case Kind::spacePanStart:
      spaceKey(true, false);
      applyCursor(toolCursor());
      return true;
    case Kind::finishTool: {
      const std::shared_ptr<CanvasTool> tool = tool_;
      tool->finishKey();
      return true;
    }
    case Kind::cancelOrDeselect:
      deselectAllSelection();
      return true;
  }
  return false;
}

}  // namespace skiabridge
