/*
 * Connects the text session on a window's canvas with the engine, the shared editing state and the
 * Edit menu. The engine's slots look the session up again at every call and answer with an empty
 * value or false when there is none. In the other direction the canvas's notices set the shared
 * state and choose the paint family. The selection notice uses both ways: it is posted to the main
 * queue and then reads the character style back through the engine's slot. Wrapped Edit rows
 * decide at each use whether the text or the window gets the command.
 */
#include "Brenlow/doc-manager/WexoTextEditSlots.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/engine_host_services.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/tools/wexo_tool.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "vector-engine/text/char_styles.h"

namespace brenlow {

namespace {

using SessionStyle = WexoSkiaEngine::SessionStyle;

}  // namespace

// Each slot keeps its own copy of the lookup, and with it only a weak pointer, so the engine does
// not keep the window alive.
void install_text_edit_slots(const std::weak_ptr<WexoWindowSession>& weak, WexoSkiaEngine& engine) {
  // The running session of the window's canvas, or null.
  auto session = [weak]() -> skiabridge::TextEditSession* {
    std::shared_ptr<WexoWindowSession> self = weak.lock();
    skiabridge::WexoSkiaView* view = self ? self->canvas() : nullptr;
    skiabridge::TextTool* tool = view ? view->toolAs<skiabridge::TextTool>() : nullptr;
    // A text tool without an open edit still has a session object, so `active` decides. The
    // pointer belongs to the tool and nothing here keeps it alive after the return: use it within
    // the call and do not store it.
    return tool && tool->session().active() ? &tool->session() : nullptr;
  };
  engine.textEditTargetNid = [session]() -> std::optional<std::string> {
    skiabridge::TextEditSession* s = session();
    if (!s) return std::nullopt;
    // An empty id counts as no target, so a caller that gets a value has a non-empty id.
    std::string nid = s->nid();
    if (nid.empty()) return std::nullopt;
    return nid;
  };
  engine.textEditSampleText = [session]() -> std::optional<std::string> {
    skiabridge::TextEditSession* s = session();
    if (!s) return std::nullopt;
    std::string sample = s->sampleText();
    if (sample.empty()) return std::nullopt;
    return sample;
  };
  engine.textEditCharReport = [session] {
    skiabridge::TextEditSession* s = session();
    // The empty style stands for no session. The selection notice relies on this: it looks for
    // "fill", finds nothing and leaves the paint controls alone.
    return s ? s->charStyleReport() : SessionStyle{};
  };
  engine.textEditCharStyle = [session](const SessionStyle& style) {
    skiabridge::TextEditSession* s = session();
    // False also comes back when no text is edited, so it does not tell that case from the
    // session's own refusal.
    return s && s->applyCharStyle(style);
  };
  engine.textEditCharPreview = [session](const SessionStyle& style) {
    skiabridge::TextEditSession* s = session();
    return s && s->previewCharStyle(style);
  };
  engine.textEditCharPreviewClear = [session] {
    if (skiabridge::TextEditSession* s = session()) s->clearCharStylePreview();
  };
  engine.textEditParaReport = [session] {
    skiabridge::TextEditSession* s = session();
    return s ? s->paraStyleReport() : SessionStyle{};
  };
  engine.textEditParaStyle = [session](const SessionStyle& style) {
    skiabridge::TextEditSession* s = session();
    return s && s->applyParaStyle(style);
  };
  engine.textEditChangeCase = [session](const std::string& mode) {
    skiabridge::TextEditSession* s = session();
    return s && s->changeCase(mode);
  };
  engine.textEditSealBurst = [session] {
    if (skiabridge::TextEditSession* s = session()) s->sealBurst();
  };
}

void install_text_edit_notices(const std::weak_ptr<WexoWindowSession>& weak, skiabridge::CanvasSinks& canvas) {
  const auto log = [](const std::string& line) { platform::log(platform::LogLevel::Debug, "", line); };
  // The paint controls of a vector window address this family from now on.
  const auto show_paint_family = [](WexoWindowSession& window, const std::string& family) {
    // A window that has a raster document counts as raster even if it has a vector one too. The
    // selection notice and the tool request below follow the same rule.
    if (window.has_vector_document() && !window.has_raster_document())
      window.vector().native_engine().setPaintFamily(family);
  };
  canvas.onNativeTextEditBegin = [weak, log, show_paint_family](const std::string& nid, std::int64_t caret) {
    // Logged before the window is locked, so the line appears even when the window has gone.
    log("[textedit] began nid=" + nid + " caret=" + std::to_string(caret));
    std::shared_ptr<WexoWindowSession> self = weak.lock();
    if (!self) return;
    WexoTextEditState& state = sharedTextEditState();
    state.is_text_editing.set(true);
    // The text controls read the edited text again.
    state.text_sel_tick.set(state.text_sel_tick() + 1);
    show_paint_family(*self, "text");
  };
  canvas.onNativeTextEdit = [log](const std::string& nid, const std::string& text, std::int64_t caret) {
    // `size` counts bytes, not characters: a single "é" in UTF-8 is logged as len=2.
    log("[textedit] text nid=" + nid + " len=" + std::to_string(text.size()) + " caret=" + std::to_string(caret));
  };
  canvas.onNativeTextEditEnd = [weak, log, show_paint_family](const std::string& nid) {
    log("[textedit] ended nid=" + nid);
    std::shared_ptr<WexoWindowSession> self = weak.lock();
    if (!self) return;
    WexoTextEditState& state = sharedTextEditState();
    state.is_text_editing.set(false);
    // The flag is already false when `endEditing` is entered.
    state.endEditing();
    // The family comes from the tool that is current when the edit ends, which need not be the one
    // it began with.
    show_paint_family(*self, paintContextKind(wexo_tool_raw_value(self->palettes().current_tool())));
  };
  // After the canvas's event: the frame that shows the selection comes first.
  canvas.onNativeTextEditSelChanged = [weak](bool has, std::uint64_t length, std::uint64_t, std::uint64_t) {
    // Spares a queue entry for a window already gone. The lock inside the block is still needed,
    // because the window can close while the block waits.
    if (weak.expired()) return;
    platform::main_queue_post([weak, has, length] {
      std::shared_ptr<WexoWindowSession> self = weak.lock();
      if (!self) return;
      WexoTextEditState& state = sharedTextEditState();
      state.text_has_selection.set(has);
      state.text_length.set(static_cast<long long>(length));
      // Counting up gives a new value for every notice, even if `has` and `length` stay the same,
      // as when a selection of three characters moves along the text.
      state.text_sel_tick.set(state.text_sel_tick() + 1);
      // The shared state above is set for raster windows too; only the paint controls below are
      // limited to vector windows.
      if (!self->has_vector_document() || self->has_raster_document()) return;
      WexoSkiaEngine& engine = self->vector().native_engine();
      // The slots are installed by a separate function, so this one may still be empty, and an
      // empty slot must not be called.
      if (!engine.textEditCharReport) return;
      const WexoSkiaEngine::SessionStyle style = engine.textEditCharReport();
      const auto fill = style.find("fill");
      // The style is read when the block runs, not when the notice came. If the edit ended in
      // between, the report is empty and the paint controls keep what they show.
      if (fill == style.end() || fill->second.empty()) return;
      self->tools().set_selection_paint(fill->second == svgscene::kMixedValue ? std::string("mixed") : fill->second,
                                        std::nullopt);
    });
  };
  canvas.onNativeRequestSelectTool = [weak] {
    std::shared_ptr<WexoWindowSession> self = weak.lock();
    if (!self) return;
    self->tools().select_tool(self->has_raster_document() ? wexo_tool::tool_move_layer : wexo_tool::tool_selection);
  };
}

// Null is a valid argument and answers false; the menu wrappers below pass the canvas on
// unchecked.
bool canvas_edits_text_in_place(const skiabridge::WexoSkiaView* canvas) {
  const skiabridge::TextTool* tool = canvas ? canvas->toolAs<skiabridge::TextTool>() : nullptr;
  return tool != nullptr && tool->session().active();
}

// Moves the row's own `perform` and `validate` into wrappers and leaves its other fields as they
// are. Either may be empty: a row without `perform` then does nothing outside an edit, and one
// without `validate` is enabled.
WexoMenuRowCommand text_edit_first(const char* command, WexoMenuRowCommand row) {
  const auto editing = [](QWidget* w) -> skiabridge::WexoSkiaView* {
    WexoWindowSession* c = document_controller(w);
    skiabridge::WexoSkiaView* view = c ? c->canvas() : nullptr;
    return canvas_edits_text_in_place(view) ? view : nullptr;
  };
  // Copied into a string because the closures outlive this call and perhaps the characters behind
  // `command`.
  const std::string name = command;
  row.perform = [editing, name, perform = std::move(row.perform)](WexoMenuBuilder& builder,
                                                                    const WexoMenuBarItem& item, QWidget* w) {
    if (skiabridge::WexoSkiaView* view = editing(w)) {
      // Select All has its own entry on the selection host; the other commands go by name to the
      // edit commands.
      if (name == "selectall") view->selectionHost().menuSelectAll();
      else view->editCommands().editCommand(name);
    } else if (perform) {
      perform(builder, item, w);
    }
  };
  row.validate = [editing, name, validate = std::move(row.validate)](const WexoMenuBarItem& item, QWidget* w) {
    // Validation takes the name with a colon, `perform` the bare one: "copy" is run as "copy" but
    // asked about as "copy:".
    if (skiabridge::WexoSkiaView* view = editing(w)) return view->editCommands().validateMenuItem(name + ":").enabled;
    return !validate || validate(item, w);
  };
  return row;
}

}  // namespace brenlow
