// The canvas's Edit commands as first responder: undo and redo past an open
// pen path, the clipboard commands routed to the raster document or the
// window, and the titles and enabled states of their menu rows.

#include <algorithm>
#include <memory>
#include <string>

#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/canvas_debug_log.h"
#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/values/WexoPasteboard.h"
#include "SkiaBridge/values/pasteboard_types.h"
#include "packages/utilities/foundation/extensions.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// The board is asked by MIME type, so the design name is translated first.
std::optional<std::string> board_text(const WexoPasteboard& board, std::string_view design_name) {
  return board.data(std::string(mime_for_pasteboard_name(design_name)));
}

bool non_empty(const std::optional<std::string>& text) { return text && !text->empty(); }

// Plain text may hold anything, so it counts as SVG only if "<svg" occurs somewhere in it. The
// search is case-sensitive.
bool holds_svg(const std::optional<std::string>& text) {
  return non_empty(text) && text->find("<svg") != std::string::npos;
}

// The text being edited takes the clipboard commands itself.
TextEditSession* open_text_edit(const WexoSkiaView& view) {
  // Null when another tool is in hand or no text is being edited, so callers also use the result
  // as a yes-or-no test. The session is reached through the tool and must not be kept.
  TextTool* tool = view.toolAs<TextTool>();
  TextEditSession* session = tool ? &tool->session() : nullptr;
  return session && session->active() ? session : nullptr;
}

// With the label "Move" the English title is "Undo Move"; without a label it is the bare verb. The
// label is itself localized before it goes in.
std::string history_title(bool redo, const std::string& label) {
  const std::string verb = utilities::localized(redo ? "Redo" : "Undo");
  if (label.empty()) return verb;
  // The format's "%@" takes the step's label.
  std::string format = utilities::localized(redo ? "Redo %@" : "Undo %@");
  const std::size_t at = format.find("%@");
  // A translation without the placeholder is used as it stands, and the label is dropped.
  if (at == std::string::npos) return format;
  return format.replace(at, 2, utilities::localized(label));
}

}  // namespace

bool WexoSkiaView::penConsumeUndo() {
  // Dispatch holds its own reference: the tool may be replaced meanwhile.
  const std::shared_ptr<CanvasTool> tool = tool_;
  // The argument tells the direction: false for undo, true for redo. A true result means the tool
  // took the step and the document must not.
  return tool && tool->consumeUndo(false);
}

// Only decides who takes the step: the tool first, then the document's callback. The scene's
// history is moved by doUndo.
void WexoSkiaView::undo() {
  if (penConsumeUndo()) return;
  if (onDocumentUndo) onDocumentUndo();
}

void WexoSkiaView::redo() {
  // An open pen path answers redo itself, so it never mixes with the history.
  const std::shared_ptr<CanvasTool> tool = tool_;
  if (tool && tool->consumeUndo(true)) return;
  if (onDocumentRedo) onDocumentRedo();
}

void WexoSkiaView::doUndo() {
  // position counts the steps now applied, so 0 leaves nothing to undo. With three steps and
  // position 2, undo takes history[1] and redo takes history[2].
  if (!sceneShown() || scene_->position == 0) return;
  // Copied before the undo, which changes the position this index is worked out from.
  const std::string label = scene_->history[scene_->position - 1].label;
  scene_->undo();
  // The scene's selection after the step replaces the canvas's own, and must do so before
  // emitSelectionChanged tells the listeners.
  selection_ = scene_->selection;
  markFullRedraw();
  invalidateDocPicture();
  wexo_skiaproto_log("[SkiaProto] undo '" + label + "' -> " + std::to_string(selection_.size()) + " selected");
  emitSelectionChanged();
  renderNow();
}

void WexoSkiaView::doRedo() {
  // A position equal to the history's size means that every step is applied and nothing is left to
  // redo.
  if (!sceneShown() || scene_->position >= scene_->history.size()) return;
  const std::string label = scene_->history[scene_->position].label;
  scene_->redo();
  selection_ = scene_->selection;
  markFullRedraw();
  invalidateDocPicture();
  wexo_skiaproto_log("[SkiaProto] redo '" + label + "' -> " + std::to_string(selection_.size()) + " selected");
  emitSelectionChanged();
  renderNow();
}

// Offers the command to the raster document, then to the open text edit, then to the window, and
// stops at the first that takes it.
void WexoSkiaView::editCommand(const std::string& action) {
  if (divuzEditAction(action)) return;
  if (TextEditSession* text = open_text_edit(*this); text && text->editCommand(action)) return;
  if (onEditorAction) onEditorAction(action);
}

bool WexoSkiaView::divuzEditAction(const std::string& action) {
  // An open text edit makes this decline even with a raster document bound, so that cut or delete
  // acts on the text and not on the pixels.
  if (divuz_ == nullptr || !onDivuzEditAction || open_text_edit(*this)) return false;
  return onDivuzEditAction(action);
}

// Declines under the same conditions as divuzEditAction, so a command that would not be routed
// there is not reported as available.
bool WexoSkiaView::divuzEditValidate(const std::string& action) const {
  if (divuz_ == nullptr || !onDivuzEditValidate || open_text_edit(*this)) return false;
  return onDivuzEditValidate(action);
}

bool WexoSkiaView::wexoPasteboardHasSVG() const {
  const std::shared_ptr<WexoPasteboard> board = SelectionJob::generalPasteboard();
  if (!board) return false;
  // The canvas's own format needs only to be non-empty; the two general formats must also contain
  // an "<svg" tag.
  if (non_empty(board->data(kSvgElementsMime))) return true;
  return holds_svg(board_text(*board, "public.svg-image")) || holds_svg(board_text(*board, "public.plain-text"));
}

bool WexoSkiaView::wexoPasteboardHasPasteable() const {
  if (wexoPasteboardHasSVG()) return true;
  const std::shared_ptr<WexoPasteboard> board = SelectionJob::generalPasteboard();
  if (!board) return false;
  // Images and PDF are judged by the types on offer, without fetching their data.
  const std::vector<std::string> offered = board->types();
  for (const char* name : {"public.png", "public.tiff", "com.adobe.pdf", "Apple PDF pasteboard type", "public.pdf"}) {
    const std::string mime(mime_for_pasteboard_name(name));
    if (std::find(offered.begin(), offered.end(), mime) != offered.end()) return true;
  }
  return false;
}

// Raster documents answer through their callbacks and vector scenes from their own state. An
// action not recognised here gets the default state.
WexoSkiaView::EditMenuItemState WexoSkiaView::validateMenuItem(std::string_view action) const {
  EditMenuItemState state;
  if (action == "undo:" || action == "redo:") {
    const bool redo = action == "redo:";
    std::string label;
    if (divuz_ != nullptr) {
      if (onDivuzHistoryLabel) label = onDivuzHistoryLabel(redo);
      // Without a validate callback the row is disabled, though it may still carry a label.
      state.enabled = onDivuzHistoryValidate && onDivuzHistoryValidate(redo);
    } else {
      if (sceneShown()) {
        const std::size_t at = scene_->position;
        // Picks the same entries as doUndo and doRedo, so the title names the step that would be
        // taken. At either end of the history the label stays empty.
        if (!redo && at > 0 && at <= scene_->history.size()) label = scene_->history[at - 1].label;
        if (redo && at < scene_->history.size()) label = scene_->history[at].label;
      }
      // The window decides whether anything happens.
      state.enabled = sceneShown();
    }
    state.title = history_title(redo, label);
    return state;
  }
  if (action == "x_zoom_in" || action == "x_zoom_out" || action == "x_zoom_fit" || action == "x_actual_size") {
    state.enabled = sceneShown();
    return state;
  }
  const bool clipboard = action == "cut:" || action == "copy:" || action == "paste:" || action == "delete:";
  if (!clipboard) return state;
  // Drops the trailing colon, which all four clipboard actions have: "paste:" becomes "paste", the
  // form the handlers are given.
  const std::string name(action.substr(0, action.size() - 1));
  const TextEditSession* text = open_text_edit(*this);
  // Text being edited comes before the raster document, matching the way editCommand routes the
  // command.
  if (divuz_ != nullptr && onDivuzEditValidate && !text) {
    state.enabled = onDivuzEditValidate(name);
    return state;
  }
  // A raster image's text is edited in its paths scene, which is not shown
  // as a vector scene is.
  if (text) {
    state.enabled = text->editCommandEnabled(name);
  } else if (!sceneShown()) {
    state.enabled = false;
  } else if (name == "paste") {
    state.enabled = wexoPasteboardHasPasteable();
  } else {
    // Cut, copy and delete need something selected, whereas paste above depends only on the
    // clipboard.
    state.enabled = !selection_.empty();
  }
  return state;
}

}  // namespace skiabridge
