// The canvas's Edit commands and the states of their menu rows.

#include "SkiaBridge/canvas_edit_commands.h"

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

std::optional<std::string> board_text(const WexoPasteboard& board, std::string_view design_name) {
  // Data is fetched by MIME type, so the pasteboard name is translated first.
  return board.data(std::string(mime_for_pasteboard_name(design_name)));
}

bool non_empty(const std::optional<std::string>& text) { return text && !text->empty(); }

bool holds_svg(const std::optional<std::string>& text) {
  // The tag may stand anywhere in the text, so an XML declaration before it does no harm; the
  // match is case-sensitive.
  return non_empty(text) && text->find("<svg") != std::string::npos;
}

// The text being edited takes the clipboard commands itself.
TextEditSession* open_text_edit(const WexoSkiaView& view) {
  TextTool* tool = view.toolAs<TextTool>();
  TextEditSession* session = tool ? &tool->session() : nullptr;
  // A text tool that is chosen but not editing counts as none, so commands go on to the next
  // handler.
  return session && session->active() ? session : nullptr;
}

std::string history_title(bool redo, const std::string& label) {
  const std::string verb = utilities::localized(redo ? "Redo" : "Undo");
  if (label.empty()) return verb;
  // The format's "%@" takes the step's label.
  std::string format = utilities::localized(redo ? "Redo %@" : "Undo %@");
  // With the label "Move", "Undo %@" becomes "Undo Move": the two characters at index 5 are
  // replaced. A translation without the placeholder is returned without the label.
  const std::size_t at = format.find("%@");
  if (at == std::string::npos) return format;
  return format.replace(at, 2, utilities::localized(label));
}

}  // namespace

bool CanvasEditCommands::penConsumeUndo() {
  // Dispatch holds its own reference: the tool may be replaced meanwhile.
  const std::shared_ptr<CanvasTool> tool = view_.tool();
  // False asks for an undo; redo passes true. When the tool answers true it has used the command,
  // and the document's history must not step as well.
  return tool && tool->consumeUndo(false);
}

void CanvasEditCommands::undo() {
  if (penConsumeUndo()) return;
  if (view_.onDocumentUndo) view_.onDocumentUndo();
}

void CanvasEditCommands::redo() {
  // An open pen path answers redo itself, so it never mixes with the history.
  const std::shared_ptr<CanvasTool> tool = view_.tool();
  if (tool && tool->consumeUndo(true)) return;
  if (view_.onDocumentRedo) view_.onDocumentRedo();
}

void CanvasEditCommands::doUndo() { stepScene(false); }

void CanvasEditCommands::doRedo() { stepScene(true); }

// Steps the scene's own history directly, without asking the tool or the window first as undo and
// redo do.
void CanvasEditCommands::stepScene(bool redo) {
  svgscene::Scene* scene = view_.scene();
  // The position counts the steps applied. With three steps and position 2, undo takes history[1]
  // and redo takes history[2]; undo at 0 and redo at 3 do nothing.
  if (!view_.sceneShown() || (redo ? scene->position >= scene->history.size() : scene->position == 0)) return;
  // Copied before the step, because the index is worked out from the position the step moves.
  const std::string label = scene->history[redo ? scene->position : scene->position - 1].label;
  if (redo) scene->redo();
  else scene->undo();
  // The canvas takes the selection the step left in the scene before listeners are told and the
  // frame is drawn.
  selection_.set(scene->selection);
  view_.markFullRedraw();
  // Must come before renderNow, so the frame is not drawn from a picture of the scene before the
  // step.
  view_.invalidateDocPicture();
  wexo_skiaproto_log(std::string("[SkiaProto] ") + (redo ? "redo" : "undo") + " '" + label + "' -> " +
                     std::to_string(view_.selection().size()) + " selected");
  view_.emitSelectionChanged();
  view_.renderNow();
}

void CanvasEditCommands::editCommand(const std::string& action) {
  // Handlers are tried in order: the raster document, the text being edited, then the window. A
  // false result passes the action on.
  if (divuzEditAction(action)) return;
  if (TextEditSession* text = open_text_edit(view_); text && text->editCommand(action)) return;
  if (view_.onEditorAction) view_.onEditorAction(action);
}

bool CanvasEditCommands::divuzEditAction(const std::string& action) {
  // Declines while text is being edited, even over a raster document, so that the text session
  // gets the command.
  if (view_.divuzDocument() == nullptr || !view_.onDivuzEditAction || open_text_edit(view_)) return false;
  return view_.onDivuzEditAction(action);
}

bool CanvasEditCommands::divuzEditValidate(const std::string& action) const {
  // The conditions match divuzEditAction, so both agree on when the document answers.
  if (view_.divuzDocument() == nullptr || !view_.onDivuzEditValidate || open_text_edit(view_)) return false;
  return view_.onDivuzEditValidate(action);
}

bool CanvasEditCommands::wexoPasteboardHasSVG() const {
  const std::shared_ptr<WexoPasteboard> board = SelectionJob::generalPasteboard();
  if (!board) return false;
  // The first type needs only to hold data; the two general types below must also contain an SVG
  // tag.
  if (non_empty(board->data(kSvgElementsMime))) return true;
  return holds_svg(board_text(*board, "public.svg-image")) || holds_svg(board_text(*board, "public.plain-text"));
}

bool CanvasEditCommands::wexoPasteboardHasPasteable() const {
  if (wexoPasteboardHasSVG()) return true;
  const std::shared_ptr<WexoPasteboard> board = SelectionJob::generalPasteboard();
  if (!board) return false;
  // Only the list of offered types is compared, so no picture or PDF data is fetched to validate a
  // menu row.
  const std::vector<std::string> offered = board->types();
  for (const char* name : {"public.png", "public.tiff", "com.adobe.pdf", "Apple PDF pasteboard type", "public.pdf"}) {
    const std::string mime(mime_for_pasteboard_name(name));
    if (std::find(offered.begin(), offered.end(), mime) != offered.end()) return true;
  }
  return false;
}

CanvasEditCommands::MenuItemState CanvasEditCommands::validateMenuItem(std::string_view action) const {
  MenuItemState state;
  if (action == "undo:" || action == "redo:") {
    const bool redo = action == "redo:";
    std::string label;
    if (view_.divuzDocument() != nullptr) {
      if (view_.onDivuzHistoryLabel) label = view_.onDivuzHistoryLabel(redo);
      // Without a validator the row stays disabled; a missing label only shortens the title to the
      // plain verb.
      state.enabled = view_.onDivuzHistoryValidate && view_.onDivuzHistoryValidate(redo);
    } else {
      if (view_.sceneShown()) {
        const std::size_t at = view_.scene()->position;
        // These are the indexes stepScene uses. The bounds leave the label empty when there is no
        // step in that direction.
        if (!redo && at > 0 && at <= view_.scene()->history.size()) label = view_.scene()->history[at - 1].label;
        if (redo && at < view_.scene()->history.size()) label = view_.scene()->history[at].label;
      }
      // The window decides whether anything happens.
      state.enabled = view_.sceneShown();
    }
    state.title = history_title(redo, label);
    return state;
  }
  if (action == "x_zoom_in" || action == "x_zoom_out" || action == "x_zoom_fit" || action == "x_actual_size") {
    state.enabled = view_.sceneShown();
    return state;
  }
  const bool clipboard = action == "cut:" || action == "copy:" || action == "paste:" || action == "delete:";
  // An action outside the groups handled here gets the default state.
  if (!clipboard) return state;
  // Drops the trailing colon, so "paste:" reaches the handlers as "paste".
  const std::string name(action.substr(0, action.size() - 1));
  const TextEditSession* text = open_text_edit(view_);
  // A document without a validator falls through to the scene tests below.
  if (view_.divuzDocument() != nullptr && view_.onDivuzEditValidate && !text) {
    state.enabled = view_.onDivuzEditValidate(name);
    return state;
  }
  // A raster image's text is edited in its paths scene, which is not shown
  // as a vector scene is.
  if (text) {
    state.enabled = text->editCommandEnabled(name);
  } else if (!view_.sceneShown()) {
    state.enabled = false;
  } else if (name == "paste") {
    state.enabled = wexoPasteboardHasPasteable();
  } else {
    // Cut, copy and delete need something selected; paste was settled above by what the pasteboard
    // offers.
    state.enabled = !view_.selection().empty();
  }
  return state;
}

}  // namespace skiabridge
