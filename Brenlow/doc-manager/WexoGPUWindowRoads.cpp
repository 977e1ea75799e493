/*
 * Opens, binds and closes a document window's second canvas window, and answers native edit
 * requests with a log line. Opening makes or reuses the window, records it as open in the shared
 * preferences, then binds its canvas to the document's master scene on a later turn of the event
 * loop. The window's callbacks hold the session weakly, so they do nothing, or fall back, once it
 * is gone. The session's dialogs keep the pointer to the window, and closing clears it because the
 * window deletes itself.
 */
#include "Brenlow/doc-manager/WexoGPUWindowRoads.h"

#include <QMainWindow>

#include <filesystem>
#include <optional>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoCanvasDropRoad.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowView.h"
#include "Brenlow/doc-manager/WexoGPUWindowController.h"
#include "Brenlow/doc-manager/WexoLinksVM.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/page_call_text.h"
#include "Brenlow/models/tools/wexo_tool.h"
#include "Brenlow/views/WexoGPURulerContainerView.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "packages/utilities/app-support/WexoErrorReporter.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/settings/CRPrefUIObj.h"

namespace brenlow {

namespace {

constexpr std::string_view kEditOriginal = "editoriginal:";

// The settings are read whole, changed in one field and written back, so the other preferences
// keep their values.
void record_gpu_window_open(bool open) {
  utilities::CRPrefUIObj& prefs = utilities::CRPrefUIObj::shared();
  utilities::CRSettings settings = prefs.settings();
  settings.gpu_window_open = open;
  prefs.set_settings(settings);
}

// A document at /a/b/c.svg gives /a/b; no document, or one with an empty file URL, gives nothing.
std::optional<std::string> document_base_dir(const WexoWindowSession& window) {
  if (!window.document().xdoc() || window.document().xdoc()->fileURL().empty()) return std::nullopt;
  return window.document().xdoc()->fileURL().parent_path().string();
}

// The gpu_write_back functions all return through here, so the text logged and the text handed
// back are the same and end in ok=false.
std::string ok_false(std::string line) {
  line += " ok=false";
  utilities::QiroLogger::shared().debug(line);
  return line;
}

using page_call::number;

}  // namespace

// The hooks are wired once, when there is no window yet. The name, tool, ruler visibility and
// ruler origin are set on each call, so a reused window picks up the current state.
void ensure_gpu_window(WexoWindowSession& window) {
  const std::weak_ptr<WexoWindowSession> weak = window.weak_session();
  WexoGPUWindowController* gpu = window.dialogs().gpu_window();
  if (!gpu) {
    gpu = new WexoGPUWindowController();
    // Qt deletes the window after it closes, so the raw pointer must not be kept past that;
    // onWindowClosed clears the session's copy.
    gpu->setAttribute(Qt::WA_DeleteOnClose);
    skiabridge::WexoSkiaView& canvas = gpu->skiaView();
    // The rulers' camera hook stays; the document window's zoom is its own.
    const std::function<void()> rulers = canvas.onCameraChanged;
    window.document().install_canvas_callbacks(canvas);
    canvas.onCameraChanged = rulers;
    // Taken after install_canvas_callbacks, so rows is the handler then in place on the canvas.
    // The wrapper takes out the editoriginal: actions and hands the rest on.
    const std::function<void(const std::string&)> rows = canvas.onEditorAction;
    canvas.onEditorAction = [weak, rows](const std::string& action) {
      std::shared_ptr<WexoWindowSession> self = weak.lock();
      if (!self) return;
      if (action.rfind(kEditOriginal, 0) == 0) {
        handle_gpu_editor_action(*self, action);
      } else if (rows) {
        rows(action);
      }
    };
    WexoCanvasDropTarget::install(gpu->skiaViewWidget(), weak);
    gpu->onWindowClosed = [weak] { gpu_window_closed(weak); };
    gpu->onGuideCreateContent = [weak](const std::string& kind, double value) {
      if (auto self = weak.lock()) self->view().add_guide(kind, value);
    };
    gpu->onGuideDialog = [weak](const std::string& id, double value) {
      if (auto self = weak.lock()) self->view().open_shape_or_guide_dialog(id, value, 0);
    };
    gpu->onRulerOriginSet = [weak](double x, double y) {
      if (auto self = weak.lock()) {
        self->view().set_ruler_origin(x, y);
        push_ruler_origin_to_both(*self);
      }
    };
    // With the session gone, the title falls back to the plain name.
    gpu->titleForZoom = [weak](const std::string& name, double zoom, bool current) {
      std::shared_ptr<WexoWindowSession> self = weak.lock();
      return self ? self->view().document_title_detail(name, zoom, current) : name;
    };
    // The document window going away takes this one with it.
    if (window.document().current_vc())
      QObject::connect(window.document().current_vc(), &QObject::destroyed, gpu, &QWidget::close);
    window.dialogs().set_gpu_window(gpu);
  }
  // Set before show_beside, which builds the window title from it.
  gpu->displayName = window.document().xdoc() ? window.document().xdoc()->displayName() : std::string("Untitled");
  gpu->show_beside(window.document().current_vc() ? window.document().current_vc()->window() : nullptr);
  gpu->skiaView().setActiveTool(std::string(wexo_tool_raw_value(window.palettes().current_tool())));
  gpu->rulerContainer()->setRulersVisible(utilities::CRPrefUIObj::shared().settings().view_rulers);
  push_ruler_origin_to_both(window);
}

void bind_gpu_window(WexoWindowSession& window) {
  WexoGPUWindowController* gpu = window.dialogs().gpu_window();
  if (window.has_vector_document() && window.vector().skia_model()) {
    WexoSkiaEngine& engine = window.vector().native_engine();
    // A missing master is recovered before the canvas binds to the shared scene. This happens even
    // when no second window is open.
    if (!engine.native_model->hasMaster()) engine.recoverMasterIfMissing();
    utilities::QiroLogger::shared().debug("gpu window (master=skia): binding to shared master");
    if (gpu) gpu->bindMaster(window.vector().skia_model(), document_base_dir(window));
    return;
  }
  // No page can hold the document here: nothing is seeded and no text is given.
  utilities::QiroLogger::shared().debug("gpu window: seeded 0 nid(s)");
  if (gpu) gpu->load_svg_now(std::nullopt);
}

void open_gpu_window(WexoWindowSession& window) {
  ensure_gpu_window(window);
  record_gpu_window_open(true);
  std::weak_ptr<WexoWindowSession> weak = window.weak_session();
  QPointer<WexoGPUWindowController> gpu = window.dialogs().gpu_window();
  // The bind is queued, so it runs after this function has returned with the window shown. By then
  // the session may be gone, or the window deleted, or closed and still awaiting deletion. That
  // last case passes the QPointer test and is caught because closing cleared the dialogs' pointer.
  QMetaObject::invokeMethod(
      gpu.data(),
      [weak, gpu] {
        std::shared_ptr<WexoWindowSession> self = weak.lock();
        if (self && gpu && self->dialogs().gpu_window() == gpu) bind_gpu_window(*self);
      },
      Qt::QueuedConnection);
}

// Reached from closeEvent, also when the document window's destruction closes this one. The
// preference is written even if the session is already gone.
void gpu_window_closed(const std::weak_ptr<WexoWindowSession>& window) {
  if (std::shared_ptr<WexoWindowSession> self = window.lock()) self->dialogs().set_gpu_window(nullptr);
  record_gpu_window_open(false);
}

void vector_document_shown(WexoWindowSession& window) {
  window.view().push_ruler_origin();
  // A preference that was never set counts as closed.
  if (utilities::CRPrefUIObj::shared().settings().gpu_window_open.value_or(false)) open_gpu_window(window);
}

// The document's view keeps the origin and the second window's rulers get a copy, so this has to
// run after a change for the two to agree.
void push_ruler_origin_to_both(WexoWindowSession& window) {
  window.view().push_ruler_origin();
  if (WexoGPUWindowController* gpu = window.dialogs().gpu_window()) {
    const WexoWindowView::RulerOrigin origin = window.view().ruler_origin();
    gpu->rulerContainer()->setRulerOrigin(origin.x, origin.y);
  }
}

void handle_gpu_editor_action(WexoWindowSession& window, const std::string& action) {
  // The prefix is tested again because a shorter action would make substr throw. With
  // editoriginal:7 the id looked up is 7, and an id the list does not hold is ignored.
  if (action.rfind(kEditOriginal, 0) != 0) return;
  // The text names a link of the Links list; a path given here is never opened.
  const std::string id = action.substr(kEditOriginal.size());
  if (const WexoLinkItem* item = window.palettes().svg_links_vm()->item(id))
    window.palettes().svg_links_vm()->editOriginal(item->link);
}

namespace gpu_write_back {

// The functions in this namespace leave the document alone: each turns its arguments into one line
// and returns it through ok_false, so the caller reads a refusal.
std::string move(const std::vector<std::string>& nids, double dx, double dy) {
  utilities::reportDeadPath("skia:js_apply_native_move_a(_:_:_:)");
  return ok_false("apply_native_move " + std::to_string(nids.size()) + " nid(s) delta=(" + number(dx) + "," +
                  number(dy) + ")");
}

// Setting fill to red on two nids gives "apply_native_set_attr 2 nid(s) fill=red ok=false".
std::string set_attr(const std::vector<std::string>& nids, const std::string& attribute, const std::string& value) {
  utilities::reportDeadPath("skia:js_apply_native_set_attr_a(_:_:_:)");
  return ok_false("apply_native_set_attr " + std::to_string(nids.size()) + " nid(s) " + attribute + "=" + value);
}

std::string resize(const std::vector<std::string>& nids, double sx, double sy, double anchorX, double anchorY) {
  return ok_false("apply_native_resize " + std::to_string(nids.size()) + " nid(s) s=(" + number(sx) + "," +
                  number(sy) + ") anchor=(" + number(anchorX) + "," + number(anchorY) + ")");
}

std::string rotate(const std::vector<std::string>& nids, double angle) {
  utilities::reportDeadPath("skia:js_apply_native_rotate_a(_:_:)");
  return ok_false("apply_native_rotate " + std::to_string(nids.size()) + " nid(s) angle=" + number(angle));
}

// The grip and control number are joined by #, so grip "out" with number 2 reads out#2.
std::string path_edit(const std::string& nid, const std::string& segs, const std::string& grip, std::int64_t ctrlNum,
                      double dx, double dy, bool linked, const std::string& label) {
  return ok_false("apply_native_path_edit nid=" + nid + " segs=[" + segs + "] " + grip + "#" + std::to_string(ctrlNum) +
                  " d=(" + number(dx) + "," + number(dy) + ") linked=" + (linked ? "true" : "false") + " '" + label +
                  "'");
}

// Both numbers are printed whatever the op is, so the line keeps one shape.
std::string path_op(const std::string& nid, const std::string& segs, const std::string& op, double num1, double num2) {
  return ok_false("apply_native_path_op nid=" + nid + " segs=[" + segs + "] op=" + op + " n=(" + number(num1) + "," +
                  number(num2) + ")");
}

// For nid n7 and caret 3 the answer is "apply_native_text_edit_begin nid=n7 caret=3 ok=false".
std::string text_edit_begin(const std::string& nid, std::int64_t caret) {
  utilities::reportDeadPath("skia:js_gpu_text_edit_begin_a(_:_:)");
  return ok_false("apply_native_text_edit_begin nid=" + nid + " caret=" + std::to_string(caret));
}

// The line carries the text's length, from user_character_count rather than size(), and leaves the
// text itself out of the log.
std::string text_edit(const std::string& nid, const std::string& text, std::int64_t caret) {
  utilities::reportDeadPath("skia:js_apply_native_text_edit_a(_:_:_:)");
  return ok_false("apply_native_text_edit nid=" + nid + " len=" + std::to_string(utilities::user_character_count(text)) +
                  " caret=" + std::to_string(caret));
}

std::string text_edit_end(const std::string& nid) {
  utilities::reportDeadPath("skia:js_gpu_text_edit_end_a(_:)");
  return ok_false("apply_native_text_edit_end nid=" + nid);
}

}  // namespace gpu_write_back

}  // namespace brenlow
