/*
 * Runs one document window: it makes the raster model and the vector engine on demand, boots the
 * canvas, and carries undo, zoom, titles, tools, guides and dialogs between them.
 * boot_native_document wires the canvas at once and queues run_async_boot, which seeds or imports
 * a page and ends in finish_async_boot, where the canvas gets its document and the window is
 * revealed. Later changes come back through closures that hold the window weakly, raster edits to
 * divuz_document_did_change and camera moves to set_zoom. Undo and titles take the raster document
 * before a vector master. Methods that queue work need a shared owner.
 */
#include "Brenlow/doc-manager/WexoDocManager.h"

#include "Brenlow/doc-manager/WexoArtworkExportRoads.h"
#include "Brenlow/doc-manager/WexoColorProofRoad.h"
#include "Brenlow/doc-manager/WexoMasterSeeding.h"
#include "Brenlow/doc-manager/WexoVectorCanvasRoads.h"
#include "Brenlow/doc-manager/WexoVectorEditRoads.h"
#include "Brenlow/doc-manager/WexoVectorObjectRoads.h"
#include "Brenlow/doc-manager/WexoSelectCriteriaRoad.h"
#include "Brenlow/doc-manager/WexoArtworkPasteRoad.h"
#include "Brenlow/doc-manager/WexoVectorPlaceRoads.h"
#include "Brenlow/doc-manager/WexoPathfinderRoads.h"
#include "Brenlow/doc-manager/XColors.h"
#include "Brenlow/doc-manager/WexoQuickMaskVM.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/ViewController.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/models/ai/WexoAIConsoleVM.h"
#include "Brenlow/models/engine/WexoSkiaAIConsoleEngine.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/doc-manager/WexoFilterRoads.h"
#include "Brenlow/doc-manager/WexoGPUWindowRoads.h"
#include "Brenlow/doc-manager/WexoLayerRoads.h"
#include "Brenlow/models/window-controller/WexoEditCommands.h"
#include "Brenlow/doc-manager/WexoPlaceRoads.h"
#include "Brenlow/doc-manager/WexoCameraRawFilterCommand.h"
#include "Brenlow/doc-manager/WexoExportRoads.h"
#include "Brenlow/doc-manager/WexoMCPToolRoads.h"
#include "Brenlow/doc-manager/WexoQuickSaveRoad.h"
#include "Brenlow/doc-manager/WexoRasterExportRoads.h"
#include "Brenlow/doc-manager/WexoPrintRoads.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/doc-manager/WexoRasterToolRoads.h"
#include "Brenlow/doc-manager/WexoSelectionRefresh.h"
#include "Brenlow/doc-manager/WexoTextEditSlots.h"
#include "Brenlow/doc-manager/WexoUndoPosition.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/page_call_text.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/window-controller/WexoEngineSelectionQueries.h"
#include "Brenlow/models/window-controller/js_summary.h"
#include "Brenlow/models/window-controller/text_pencil_fill.h"
#include "Brenlow/models/window-controller/view_preferences.h"
#include "Brenlow/models/window-controller/window_title_detail.h"
#include "Brenlow/views/WexoGPURulerContainerView.h"
#include "Brenlow/windowing/window_sheets.h"
#include "Brenlow/windowing/text_focus.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "Brenlow/windowing/palette_host.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "packages/utilities/app-support/WexoErrorReporter.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "platform/user_defaults.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {

using skiabridge::RasterSession;
using skiabridge::WexoDivuzModel;
using skiabridge::WexoPoint;
using skiabridge::WexoSkiaView;
using skiabridge::WexoSkiaViewWidget;

namespace {

// The longest a window stays transparent when the boot never gets as far as revealing it;
// hold_window_until_booted starts the timer.
constexpr std::chrono::milliseconds kRevealDeadline{2000};

// Runs `body` with the controller on a later turn of the main queue, unless
// the controller is gone by then.
void post_task(const std::shared_ptr<WexoDocManager>& controller, std::function<void(WexoDocManager&)> body) {
  // Held weakly, so a queued task does not keep a closed window alive. Once locked, the window
  // does stay alive until `body` returns.
  std::weak_ptr<WexoDocManager> weak = controller;
  platform::main_queue_post([weak, body = std::move(body)] {
    if (auto self = weak.lock()) body(*self);
  });
}

}  // namespace

// One flag for all windows. Each canvas takes it up when apply_view_preferences next runs for its
// window.
bool WexoDocManager::bounding_box_hidden = false;

// Each helper gets a reference to a window still under construction. weak_from_this is empty until
// a shared pointer owns the object, so hooks that need it are made later, on first use or during
// the boot.
WexoDocManager::WexoDocManager()
    : doc_state_memo_(std::make_unique<WexoDocStateMemo>(*this)),
      undo_position_(std::make_unique<WexoUndoPosition>(*this)),
      selection_refresh_(std::make_unique<WexoSelectionRefresh>(*this)),
      roads_(std::make_unique<WexoWindowRoads>(*this)),
      color_picker_(std::make_unique<XColors>(*this)) {}

// By now weak_from_this has expired and shared_from_this throws, so nothing that
// release_controller reaches may depend on a shared pointer to the window.
WexoDocManager::~WexoDocManager() { release_controller(); }

std::weak_ptr<WexoWindowSession> WexoDocManager::weak_session() { return weak_from_this(); }

std::shared_ptr<WexoWindowSession> window_session(const std::shared_ptr<WexoDocManager>& controller) { return controller; }

// ---- Life cycle ----

void WexoDocManager::release_controller() {
  // Tears down from the inside out: the proof, the picker and any layer edit end while the raster
  // model is still bound to the canvas, then the canvas lets go of its models, and the palettes
  // hear of it last.
  WexoColorProofRoad::released(this);
  // Its opener hears the ending and a preview on the master is dropped.
  color_picker_->close();
  roads_->layer_roads().stopEditing();
  // The session is the facade create() made; the facade binds the canvas.
  if (divuz_model()) static_cast<WexoDivuzModel&>(*divuz_model()).unbindFromSkiaView();
  if (WexoSkiaView* view = canvas()) view->setMasterModel(nullptr);
  // A render still queued keeps the canvas alive after its widget is gone;
  // it must not keep a pointer to the model this controller lets go of.
  if (std::shared_ptr<WexoSkiaView> view = booted_canvas_.lock()) view->setMasterModel(nullptr);
  if (current_vc()) platform::log(platform::LogLevel::Debug, "", "release_controller");
  window_observers_installed_ = false;
  if (settings_observer_) {
    // The preferences object is shared and outlives the window. Left in place, the observer would
    // go on posting an empty turn to the main queue at each settings change.
    utilities::CRPrefUIObj::shared().remove_observer(*settings_observer_);
    settings_observer_.reset();
  }
  // Timers and pending refreshes are stopped here, so none of them fires for a window that is on
  // its way out.
  reveal_check_timer_.cancel();
  selection_refresh_->cancel();
  undo_position_->cancel();
  if (aux_dialog()) {
    // The local pointer keeps the dialog alive while the slot is emptied and the dialog closes. In
    // the destructor the close handler set by present_aux_dialog_with can't lock the window, so
    // the dialog's follow-up does not run then.
    std::shared_ptr<WexoFloatingDialog> dialog = aux_dialog();
    set_aux_dialog(nullptr);
    dialog->close();
  }
  if (WexoPaletteHost* manager = WexoPaletteHost::current()) {
    // In the destructor the controller can no longer be named by a shared
    // pointer; the manager's weak one has expired already.
    std::shared_ptr<WexoDocManager> active = manager->activeDoc();
    // A different window that is active is left alone. setActiveDoc(nullptr) is needed only where
    // the host can still lock this window; an expired pointer already reads as null.
    if (active.get() == this || !active) {
      if (active) manager->setActiveDoc(nullptr);
      manager->resyncActiveDocument("xclose", this);
    }
  }
  // Looked up after the resync, so the menu titles are reset only if no document is active once it
  // is done.
  WexoPaletteHost* manager = WexoPaletteHost::current();
  if (!manager || !manager->activeDoc()) WexoUndoPosition::resetMenuTitles();
}

void WexoDocManager::present_error(const std::string& message) {
  // With no window to hang the sheet on, or no words to show, the message is dropped and not kept
  // for later.
  if (!current_vc() || message.empty()) return;
  present_sheet(new QMessageBox(QMessageBox::Warning, QString::fromStdString(document_base_name()),
                                QString::fromStdString(message), QMessageBox::Ok),
                current_vc());
}

// ---- Raster document ----

RasterSession& WexoDocManager::ensure_divuz_model() {
  // The change report is hooked up once, when the model is made, and holds the window weakly
  // because the window owns the model. A model made here has no document yet, so its presence
  // alone says nothing about what the window shows.
  if (!divuz_model()) {
    set_divuz_model(WexoDivuzModel::create());
    std::weak_ptr<WexoDocManager> weak = weak_from_this();
    divuz_model()->setDocumentDidChange([weak] {
      if (auto self = weak.lock()) self->raster().divuz_document_did_change();
    });
  }
  return *divuz_model();
}

// The model stays even when the open fails. Callers therefore ask has_raster_document to learn
// whether there is a picture, not whether a model exists.
bool WexoDocManager::open_raster_image(const std::string& bytes, const std::string& hint, std::string* error) {
  return ensure_divuz_model().files().openImageData(bytes, hint, false, error);
}

bool WexoDocManager::open_camera_raw(const std::string& bytes, const std::filesystem::path& url,
                                     std::string* error) {
  return ensure_divuz_model().cameraRaw().openCameraRawData(bytes, url, error);
}

// `document` is passed by name, not moved: whatever finishOpen does not take out of it is
// destroyed when this returns.
bool WexoDocManager::open_decoded_image(std::unique_ptr<photodoc::DivuzDocument> document, std::string* error) {
  return ensure_divuz_model().files().finishOpen(document, false, error);
}

// Goes through native_engine so that a missing engine is made and wired first.
skiabridge::WexoSkiaModel& WexoDocManager::ensure_skia_model() { return *native_engine().native_model; }

// Kept for the life of the window. The closure looks the file up each time it is asked, so it
// follows a change of file, and it answers nullopt for an untitled document or a window that is
// gone.
std::shared_ptr<ai::WexoAIConsoleVM> WexoDocManager::ai_console_vm() {
  if (ai_console_) return ai_console_;
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  ai_console_ = ai::WexoAIConsoleVM::make([weak]() -> std::optional<std::filesystem::path> {
    std::shared_ptr<WexoDocManager> self = weak.lock();
    if (!self || !self->document().xdoc() || self->document().xdoc()->fileURL().empty()) return std::nullopt;
    return self->document().xdoc()->fileURL();
  });
  return ai_console_;
}

// Built afresh at each call, so it describes what the window holds at that moment. With neither an
// engine nor a raster document both fields stay empty; with just one of them, the console engine
// gets null for the other.
ai::WexoAIConsoleWindow WexoDocManager::ai_console_window() {
  ai::WexoAIConsoleWindow window;
  // A raster window answers through its overlay: the tools run on its paths.
  if (divuz_model() && divuz_model()->hasDocument()) window.divuz = divuz_model();
  if (skia_engine() || window.divuz)
    window.engine = std::make_shared<WexoSkiaAIConsoleEngine>(skia_engine(), window.divuz);
  return window;
}

WexoSkiaEngine& WexoDocManager::native_engine() {
  if (skia_engine()) return *skia_engine();
  // Stored before the wiring starts: the lines below read it back through skia_engine(), and a
  // nested call to native_engine then returns at the top instead of making a second engine.
  set_skia_engine(WexoSkiaEngine::create());
  set_skia_model(skia_engine()->native_model);
  // Selection queries that are already set are kept; the engine's own are put in only where there
  // are none.
  if (!current_skia_engine()) set_current_skia_engine(std::make_shared<WexoEngineSelectionQueries>(skia_engine()));
  skia_engine()->set_gui_delegatex(weak_from_this());
  // The info panel's font and paint commands reach the window's engine.
  svg_info_panel_sui_vm()->svg_info_delegatex = skia_engine();
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  // The document's text, else the text the master was booted from.
  skia_engine()->lastKnownDocumentSVG = [weak]() -> std::optional<std::string> {
    auto self = weak.lock();
    if (!self) return std::nullopt;
    if (self->document().xdoc() && !self->document().xdoc()->svg_string.empty())
      return self->document().xdoc()->svg_string;
    return self->document().native_boot_svg();
  };
  // The layers and swatches are bound again before the canvas. bindMasterScene is given no model,
  // so setMasterModel has to come first.
  skia_engine()->onMasterReloaded = [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->bind_master_models();
    if (WexoSkiaView* view = self->canvas()) {
      view->setMasterModel(self->vector().skia_model());
      view->bindMasterScene();
    }
  };
  skia_engine()->onZoomToFit = [weak] {
    if (auto self = weak.lock()) self->zoom_to_fit();
  };
  install_engine_canvas_closures(weak, *skia_engine());
  return *skia_engine();
}

void WexoDocManager::set_document_edited(bool edited) {
  if (!xdoc()) return;
  if (edited) {
    xdoc()->mark_edited_unless_booting();
  } else {
    xdoc()->mark_clean_unless_booting();
  }
}

void WexoDocManager::note_canvas_size(double width, double height) {
  svg_bottom_panel_sui_vm()->svg_canvas_size.set(WexoSize{width, height});
}

// An engine alone does not make a vector window: bind_panel_models has one made for raster windows
// too. The test is therefore for a loaded master.
bool WexoDocManager::has_vector_document() const { return skia_model() && skia_model()->hasMaster(); }

bool WexoDocManager::has_raster_document() const { return divuz_model() && divuz_model()->hasDocument(); }

// Empty both when nothing has been opened as raster and when the last open left no note.
std::string WexoDocManager::open_note() const {
  return divuz_model() ? divuz_model()->files().openNote() : std::string();
}

std::string WexoDocManager::divuz_summary() const { return divuz_model() ? divuz_model()->summary() : "no document"; }

void WexoDocManager::divuz_document_did_change() {
  // Dropped first, because the steps below may ask for document state that was remembered before
  // the change.
  doc_state_memo_->forget();
  if (!divuz_model()) return;
  // An undo or redo across a size change moves the page the view and scroll bars measure.
  if (const WexoSize s = svg_bottom_panel_sui_vm()->svg_canvas_size();
      has_raster_document() && (s.width != divuz_model()->cols() || s.height != divuz_model()->rows()))
    sync_canvas_size();
  // The edited mark follows the model's own dirty flag, so undoing back to a state the model
  // counts as clean clears it again.
  set_document_edited(divuz_model()->isDirty());
  // With a raster document loaded this leaves the palettes alone, and they are told once, by
  // notify_raster_palettes below.
  note_undo_stack_pointer(divuz_model()->undoCursor());
  divuz_status_text();
  sync_window_titles();
  notify_raster_palettes();
  // The Tools palette's Quick Mask button shows this window's mode.
  if (std::shared_ptr<WexoDocManager> self = weak_from_this().lock()) WexoQuickMaskVM::shared().bind(self);
}

// Without a raster document the step goes to the vector engine, but only if a master is loaded;
// otherwise native_engine would build an engine just to undo nothing.
void WexoDocManager::divuz_undo() {
  if (!has_raster_document()) {
    if (has_vector_document()) native_engine().menuUndo();
    return;
  }
  // Read before the step is taken: afterwards undoLabel would name the next step to undo, not the
  // one just undone.
  std::string label = divuz_model()->undoLabel();
  if (divuz_model()->undo()) {
    platform::log(platform::LogLevel::Debug, "", "undo: " + (label.empty() ? std::string("(unlabelled)") : label));
  }
}

// Routed like divuz_undo, and here too the label is taken before the step, while it still names
// it.
void WexoDocManager::divuz_redo() {
  if (!has_raster_document()) {
    if (has_vector_document()) native_engine().redoMaster();
    return;
  }
  std::string label = divuz_model()->redoLabel();
  if (divuz_model()->redo()) {
    platform::log(platform::LogLevel::Debug, "", "redo: " + (label.empty() ? std::string("(unlabelled)") : label));
  }
}

// Chooses between raster and vector just as divuz_undo and divuz_redo do, so a menu row is enabled
// for the history that the command would really step. It makes no engine, as it reads skia_model
// directly.
bool WexoDocManager::history_can_step(bool redo) const {
  if (!has_raster_document()) {
    if (!has_vector_document()) return false;
    return redo ? skia_model()->canRedo() : skia_model()->canUndo();
  }
  return redo ? divuz_model()->canRedo() : divuz_model()->canUndo();
}

// A raster model without a document answers for itself only if there is no vector master; with
// neither model the label is empty.
std::string WexoDocManager::history_label(bool redo) const {
  if (!has_raster_document() && has_vector_document())
    return redo ? skia_model()->redoLabel() : skia_model()->undoLabel();
  if (!divuz_model()) return {};
  return redo ? divuz_model()->redoLabel() : divuz_model()->undoLabel();
}

// ---- Boot ----

void WexoDocManager::bind_divuz_to_canvas(WexoSkiaViewWidget* canvas) {
  if (!canvas || !has_raster_document()) return;
  // The session is stored as a RasterSession, but ensure_divuz_model makes it with
  // WexoDivuzModel::create. The cast holds only as long as nothing of another type is set as the
  // window's session.
  static_cast<WexoDivuzModel&>(*divuz_model()).bindToSkiaView(canvas->canvasPtr());
  roads().raster_command_roads().installCanvasFillKeys(canvas);
  // activate_tool reaches only a canvas that exists at the time, so the current tool is sent again
  // once this one is bound.
  canvas->canvasPtr()->setActiveTool(wexo_tool_raw_value(current_tool()));
  roads_->color_proof().adoptDocumentProof();
  sync_window_titles();
}

void WexoDocManager::fit_window_to_divuz(WexoSkiaViewWidget* canvas) {
  // A document without width or height leaves both the window and the fit as they are.
  if (!canvas || !has_raster_document() || divuz_model()->cols() <= 0 || divuz_model()->rows() <= 0) return;
  QWidget* window = canvas->window();
  QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!window || !screen) return;
  // A window inside a tab group keeps the frame the group gave it; only the fit at the end still
  // applies.
  bool tab_group_owns_frame = xdoc() && xdoc()->tab_group_owns_frame;
  if (!tab_group_owns_frame) {
    QRect visible = screen->availableGeometry();
    // No rulers are shown, so the canvas takes the whole content area, which
    // fills the visible frame whatever the document's size.
    double available_w = std::max<double>(visible.width(), 1);
    double available_h = std::max<double>(visible.height(), 1);
    // The document's size is capped by the room on screen, so the frame always fills it. With 1440
    // available, a 3000 pixel picture gives max(1440, 3000) = 3000, then min(3000, 1440) = 1440,
    // and an 800 pixel one gives 1440 as well.
    double w = std::min(std::max(std::round(available_w), static_cast<double>(divuz_model()->cols())), available_w);
    double h = std::min(std::max(std::round(available_h), static_cast<double>(divuz_model()->rows())), available_h);
    QRect frame(0, 0, static_cast<int>(w), static_cast<int>(h));
    frame.moveCenter(visible.center());
    // Pushes the centred frame back inside the visible area. The order decides which edge wins if
    // the frame does not fit: left is tested after right, and bottom after top.
    if (frame.right() > visible.right()) frame.moveRight(visible.right());
    if (frame.top() < visible.top()) frame.moveTop(visible.top());
    if (frame.left() < visible.left()) frame.moveLeft(visible.left());
    if (frame.bottom() > visible.bottom()) frame.moveBottom(visible.bottom());
    apply_window_frame(window, true, frame);
  }
  // The frame asked for is not yet the canvas's size (menu bar, window
  // manager): the fit follows the drawable the window settles on. A picture
  // smaller than that opens at 100 % rather than blown up.
  canvas->canvas().setFitZoomAtMostActualSize();
}

// Does only what must be in place before the event loop goes on, and leaves loading to
// run_async_boot. With a null canvas the boot still runs, but the parts that touch the canvas are
// skipped.
void WexoDocManager::boot_native_document(WexoSkiaViewWidget* canvas) {
  double start = platform::now_ms();
  set_main_skia_view(canvas);
  // Held weakly beside the widget, so release_controller can still reach the canvas after the
  // widget is gone.
  if (canvas) booted_canvas_ = canvas->canvasPtr();
  // Until this is set, bind_panel_models treats the window as a raster one.
  boot().editor_ready = true;
  if (canvas) install_canvas_callbacks(canvas->canvas());
  install_window_notifications();
  apply_view_preferences();
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  // The queued turn owns the canvas but not the window. If the window closes first the boot is
  // dropped, while the canvas lives on until the turn has passed.
  std::shared_ptr<WexoSkiaView> held = canvas ? canvas->canvasPtr() : nullptr;
  platform::main_queue_post([weak, held] {
    if (std::shared_ptr<WexoDocManager> self = weak.lock()) self->run_async_boot(held);
  });
  platform::perf_log("open: boot_native_document (sync part) " + platform::perf_ms(platform::now_ms() - start) + " ms");
}

void WexoDocManager::run_async_boot(std::shared_ptr<WexoSkiaView> canvas) {
  // A new vector window gets its page here; an opened file booted its
  // master, and its text says its colour mode.
  if (!has_raster_document() && !has_vector_document()) {
    // The seed gets a view of the document's text, not a copy, so svg_string must not change while
    // it runs. A window without a Document is seeded from an empty view.
    WexoMasterSeeding(*this).seed(xdoc() ? std::string_view(xdoc()->svg_string) : std::string_view(), false, true);
  } else if (!has_raster_document() && xdoc() && !xdoc()->svg_string.empty()) {
    set_document_color_mode(WexoMasterSeeding::colour_mode_of(xdoc()->svg_string));
  }
  // The font catalogue is loaded for windows without a raster document, so opening a picture does
  // not wait for it.
  if (!has_raster_document()) font_catalogue().load_fonts();
  // A window made for a PDF page shows its blank page until the page is
  // imported, then goes on with the boot.
  if (!has_raster_document() && pending_pdf().data) {
    std::weak_ptr<WexoDocManager> weak = weak_from_this();
    WexoMasterSeeding(*this).seed_from_pending_pdf([weak, canvas] {
      if (std::shared_ptr<WexoDocManager> self = weak.lock()) self->finish_async_boot(canvas);
    });
    // The callback finishes the boot once the page is in. Falling through would run
    // finish_async_boot twice, the first time on the blank page.
    return;
  }
  finish_async_boot(canvas);
}

void WexoDocManager::finish_async_boot(std::shared_ptr<WexoSkiaView> canvas) {
  // The widget is looked up now, not carried over from boot_native_document, because it may have
  // gone while the page was loading. Without it the canvas work is skipped, but the title, the
  // boot flags and the reveal still follow.
  WexoSkiaViewWidget* widget = main_skia_view();
  if (canvas && widget) {
    canvas->fitPage();
    if (has_vector_document() && !has_raster_document()) {
      canvas->setDocumentBaseDir(vector_base_dir());
      canvas->setMasterModel(skia_model());
      // The vector document now shows: its rulers, their origin, the second window.
      apply_view_preferences();
      vector_document_shown(*this);
    }
    if (has_raster_document()) {
      // The model has to be on the canvas before the window is fitted, as the raster fit then
      // replaces the page fit asked for above.
      bind_divuz_to_canvas(widget);
      fit_window_to_divuz(widget);
    }
  }
  sync_window_titles();
  // The loaded document's own position: never an edit.
  note_undo_stack_pointer(has_raster_document() ? divuz_model()->undoCursor() : 0);
  // From here on page_svg_string_saved accepts text; before this it turns it away.
  boot().editor_data_loaded = true;
  if (widget && widget->window() && !widget->hasFocus()) widget->setFocus(Qt::OtherFocusReason);
  undo_position_->beginBootWindowSettling();
  // Comes last, so the window appears with its document, title and frame already in place.
  reveal_booted_window();
}

// These closures live on the canvas, which can outlast the window while queued work holds it, so
// each one locks a weak pointer and does nothing, or answers false or empty, once the window is
// gone. The wiring belongs on a canvas once only.
void WexoDocManager::install_canvas_callbacks(WexoSkiaView& canvas) {
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  install_raster_tool_roads(weak, canvas);
  install_text_edit_notices(weak, canvas);
  // Undo and redo from the canvas take the same path for both kinds of document; divuz_undo and
  // divuz_redo do the sorting.
  canvas.onDocumentUndo = [weak] {
    if (auto self = weak.lock()) self->raster().divuz_undo();
  };
  canvas.onDocumentRedo = [weak] {
    if (auto self = weak.lock()) self->raster().divuz_redo();
  };
  canvas.onDivuzHistoryValidate = [weak](bool redo) {
    auto self = weak.lock();
    return self ? self->document().history_can_step(redo) : false;
  };
  canvas.onDivuzHistoryLabel = [weak](bool redo) {
    auto self = weak.lock();
    return self ? self->history_label(redo) : std::string();
  };
  canvas.onDivuzEditAction = [weak](const std::string& action) {
    auto self = weak.lock();
    return self && self->has_raster_document() && self->roads().layer_roads().editCommands().performEditCommand(action);
  };
  canvas.onDivuzEditValidate = [weak](const std::string& action) {
    auto self = weak.lock();
    return self && self->has_raster_document() &&
           self->roads().layer_roads().editCommands().canPerformEditCommand(action);
  };
  // The canvas's own commits (moves, transforms on the shared master scene)
  // and its selection reports run the engine's commit tail and selection
  // report; lines drawn on the canvas are made by the engine.
  canvas.onMasterCommit = [weak] {
    auto self = weak.lock();
    if (self && self->has_vector_document()) self->vector().native_engine().mirrorMasterAndSelectionToPage("commit");
  };
  canvas.onNativeSelectionChanged = [weak](const std::vector<std::string>& nids) {
    auto self = weak.lock();
    if (self && self->has_vector_document()) self->vector().native_engine().selectedPanel(nids);
  };
  canvas.onNativeCreateLine = [weak](double x1, double y1, double x2, double y2) {
    auto self = weak.lock();
    if (self && self->has_vector_document()) self->vector().native_engine().js_create_line_nid_a(x1, y1, x2, y2);
  };
  install_vector_drawing_callbacks(weak, canvas);
  // The controller's zoom handler runs after whatever block the canvas held.
  std::function<void()> previous = canvas.onCameraChanged;
  // Captured as a raw pointer, so it must stay valid for as long as the closure, which is stored
  // on the canvas it came from.
  const skiabridge::CanvasNavigation* navigation = &canvas.navigation();
  canvas.onCameraChanged = [weak, previous, navigation] {
    if (previous) previous();
    if (auto self = weak.lock()) self->set_zoom(static_cast<float>(navigation->zoomPercent()));
  };
}

void WexoDocManager::install_window_notifications() {
  // Repeat calls stop here, so a second boot adds no second observer and does not even set the
  // title. release_controller clears the flag.
  if (window_observers_installed_) return;
  window_observers_installed_ = true;
  if (!settings_observer_) {
    // Pixel preview and real-time zoom live in the settings record; the
    // observer hears of a change before it takes effect, so the window
    // follows on the next turn.
    std::weak_ptr<WexoDocManager> weak = weak_from_this();
    settings_observer_ = utilities::CRPrefUIObj::shared().add_observer([weak](const utilities::CRSettings&) {
      platform::main_queue_post([weak] {
        if (auto self = weak.lock()) self->refresh_title_and_view_preferences();
      });
    });
  }
  sync_window_titles();
}

void WexoDocManager::hold_window_until_booted(QWidget* window) {
  if (!window) return;
  pending_reveal_window_ = window;
  // Made transparent, not hidden, so the window can be shown, sized and drawn while the user sees
  // nothing of it.
  window->setWindowOpacity(0);
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  // A fallback only. If the boot ends after 300 ms it reveals the window itself, and the timer,
  // firing at 2000 ms, finds no window pending and does nothing.
  reveal_check_timer_ = platform::Timer::once(kRevealDeadline, [weak] {
    if (auto self = weak.lock()) self->reveal_booted_window();
  });
}

// Both the end of the boot and the timer come here. The first call clears pending_reveal_window_,
// so the second does nothing.
void WexoDocManager::reveal_booted_window() {
  QPointer<QWidget> window = pending_reveal_window_;
  if (!window) return;
  pending_reveal_window_ = nullptr;
  // Waits one more turn before raising the opacity. The QPointer turns null if the widget is
  // deleted meanwhile, and a window that is already opaque is left alone.
  platform::main_queue_post([window] {
    if (window && window->windowOpacity() < 1) window->setWindowOpacity(1);
  });
}

// ---- Undo position and the boot window ----

void WexoDocManager::note_undo_stack_pointer(std::optional<std::int64_t> pointer) {
  undo_position_->note(pointer);
  // Vector windows reach the History palette here; raster ones through their change report.
  if (!has_raster_document() && !weak_from_this().expired()) notify_raster_palettes();
}

// ---- Selection, paint and menu availability ----

void WexoDocManager::refresh_menu_availability(const std::optional<SVGSelectedPanel>& panel) {
  selection_refresh_->refresh(panel);
}

// The text pencil draws with the panel's fill, so this must run after fillHex changes;
// set_selection_paint does so itself.
void WexoDocManager::sync_text_pencil_fill() {
  WexoSkiaView* view = canvas();
  if (!view) return;
  view->options().setTextPencilFillHex(text_pencil_fill_hex(svg_info_panel_sui_vm()->fillHex()));
}

// The state is shared between windows, so it describes whichever window called last.
void WexoDocManager::sync_text_edit_state() {
  sharedTextEditState().is_text_editing.set(canvas_edits_text_in_place(canvas()));
}

void WexoDocManager::set_selection_paint(const std::optional<std::string>& fill,
                                         const std::optional<std::string>& stroke) {
  // In a raster window fillHex and strokeHex hold the foreground and background colours, so a
  // selection report must not overwrite them.
  if (has_raster_document()) return;
  SVGInfoPanelVM& info = *svg_info_panel_sui_vm();
  // A missing or empty value leaves that paint as it was. With fill "#ff0000" and no stroke, the
  // fill changes and the stroke stays.
  if (fill && !fill->empty()) {
    info.fillHex.set(*fill);
    // A "url(...)" fill refers to a paint that fillPaint describes, so the description is kept.
    // For any other value it would be stale, and it is cleared.
    if (!fill->starts_with("url(")) info.fillPaint.set(std::nullopt);
    sync_text_pencil_fill();
  }
  if (stroke && !stroke->empty()) {
    info.strokeHex.set(*stroke);
    if (!stroke->starts_with("url(")) info.strokePaint.set(std::nullopt);
  }
}

bool WexoDocManager::panel_has_selection() const {
  const std::optional<SVGSelectedPanel>& panel = svg_info_panel_sui_vm()->svg_panel();
  return panel && panel->has_selection;
}

// The panel tells the count in two ways, and the larger is taken. A panel saying 0 with three
// elements listed gives 3; a selection where both say 0 still counts as 1, and only no selection
// gives 0.
long long WexoDocManager::vector_selection_count() const {
  const std::optional<SVGSelectedPanel>& panel = svg_info_panel_sui_vm()->svg_panel();
  if (!panel || !panel->has_selection) return 0;
  long long n = std::max<long long>(panel->multiselected, static_cast<long long>(panel->svgMultiElements.size()));
  return n < 2 ? 1 : n;
}

// One text element is enough, whether it is the panel's own or one among several selected.
// Elements are compared by their own tag, so text nested in a selected group is not found here.
bool WexoDocManager::selection_includes_text() const {
  const std::optional<SVGSelectedPanel>& panel = svg_info_panel_sui_vm()->svg_panel();
  if (!panel || !panel->has_selection) return false;
  if (panel->tagName == "text") return true;
  return std::any_of(panel->svgMultiElements.begin(), panel->svgMultiElements.end(),
                     [](const SVGElement& element) { return element.tag == "text"; });
}

void WexoDocManager::refresh_shown_palettes() {
  links_document_changed();
  // Hidden or not, the counts stay true: showing the palette reads none.
  svg_swatches_vm()->documentChanged();
  WexoPaletteHost* manager = WexoPaletteHost::current();
  // The layer list is read again only for the active window with the palette open. A hidden list
  // is not kept up to date from here.
  if (!manager || manager->activeDoc().get() != this || !manager->isPaletteVisible("Layers")) return;
  svg_layers_vm()->setEditor(skia_engine());
  svg_layers_vm()->scheduleRefresh();
}

void WexoDocManager::bind_layers_engine() {
  svg_layers_vm()->setEditor(skia_engine());
  // refresh_shown_palettes keeps this cache, but here the master may have been replaced, and a
  // refresh from the old parse would list layers that are gone. It has to be cleared before the
  // refresh is scheduled.
  svg_layers_vm()->parse_cache.reset();
  svg_layers_vm()->scheduleRefresh();
}

// ---- Tools ----

void WexoDocManager::select_tool(wexo_tool tool) {
  // Keeps the direct select flag in step with the tool. Going from direct select to the hand
  // leaves the flag on, so panning does not lose it; going to rotate clears it, and in the default
  // case only the direct select tool itself turns it on.
  switch (tool) {
    case wexo_tool::tool_rotate:
    case wexo_tool::tool_scale:
    case wexo_tool::tool_reflect:
    case wexo_tool::tool_shear:
      set_direct_select(false);
      break;
    case wexo_tool::tool_hand:
      break;
    default:
      set_direct_select(tool == wexo_tool::tool_direct_select);
      break;
  }
  activate_tool(tool);
}

void WexoDocManager::activate_tool(wexo_tool tool) {
  // Read before the new tool is stored, as the options bar test below needs to know whether the
  // tool really changed.
  const wexo_tool previous = current_tool();
  svg_tool_sui_vm()->set_current_tool(tool);
  // The canvas runs the chosen tool's gestures: a raster document's own
  // tools first, the vector tools otherwise.
  if (WexoSkiaView* view = canvas()) view->setActiveTool(wexo_tool_raw_value(tool));
  // A new tool of the front raster window brings its options up.
  WexoPaletteHost* manager = WexoPaletteHost::current();
  // Choosing the current tool again does not bring the bar back, and a window that is not active
  // never does, because the bar belongs to the active one.
  if (tool != previous && svg_tool_sui_vm()->svg_is_divuz() && manager && manager->activeDoc().get() == this) {
    manager->showOptionsBarIfAllowed();
  }
}

// Unlike select_tool, this touches the direct select flag for the two selection tools only. A tool
// that is already current is not activated again, so a report that merely echoes the window's own
// choice stops here.
void WexoDocManager::select_tool_from_page(wexo_tool tool) {
  post_task(shared_from_this(), [tool](WexoDocManager& self) {
    if (tool == wexo_tool::tool_selection) self.tools().set_direct_select(false);
    if (tool == wexo_tool::tool_direct_select) self.tools().set_direct_select(true);
    if (tool != self.palettes().current_tool()) self.tools().activate_tool(tool);
  });
}

void WexoDocManager::apply_page_tool_mode(const std::string& mode) {
  // Text editing is a passing state, not a tool, so the current tool stays. A mode name that is
  // not known falls back to the selection tool.
  if (mode == "textedit") return;
  select_tool_from_page(wexo_tool_from_raw(mode).value_or(wexo_tool::tool_selection));
}

// ---- Title, zoom, view ----

WexoProofState WexoDocManager::proof_state() const {
  // A proof set up for this window wins over the one worked out from the settings.
  return proof_storage() ? *proof_storage() : WexoProofState::current(settings(), look_folders());
}

std::string WexoDocManager::proof_name(const WexoProofState& state) const {
  return brenlow::proof_name(state, look_folders());
}

std::string WexoDocManager::title_profile_label() const {
  if (!has_raster_document()) return {};
  WexoRasterTitleFacts facts;
  facts.title_profile_name = divuz_model()->titleProfileName();
  int mode = divuz_model()->mode();
  facts.mode_is_rgb_or_indexed = mode == static_cast<int>(photodoc::Mode::RGB) ||
                                 mode == static_cast<int>(photodoc::Mode::Indexed);
  return brenlow::title_profile_label(facts, proof_state(), look_folders());
}

std::string WexoDocManager::document_title_detail(const std::string& name, double zoom_percent,
                                                  bool use_current_zoom) const {
  // zoom_percent counts only when use_current_zoom is false.
  double zoom = use_current_zoom ? current_zoom() : zoom_percent;
  if (has_raster_document()) {
    WexoRasterTitleFacts facts;
    facts.active_layer_name = divuz_model()->activeLayerName();
    facts.mode_depth_label = divuz_model()->modeDepthLabel();
    facts.quick_mask_active = divuz_model()->quickMaskActive();
    return raster_title_detail(name, zoom, facts, title_profile_label());
  }
  WexoVectorTitleFacts facts;
  facts.rgb = document_color_mode() == WexoColorMode::rgb;
  facts.wireframe = is_wireframe();
  utilities::CRSettings current = settings();
  facts.pixel_preview = current.pixel_preview;
  facts.proof = proof_state();
  WexoSkiaView* view = canvas();
  // With no canvas there is no back end to ask, and the title is written as for a GPU one.
  facts.gpu_backend = !view || view->renderBackendName().starts_with("GPU");
  return vector_title_detail(name, zoom, facts, look_folders());
}

// True means that there is no Document to title. False covers the rest, including a document that
// has no window controller yet and so got no new title.
bool WexoDocManager::sync_window_titles() {
  if (!xdoc()) return true;
  if (WexoDocWindowController* window = xdoc()->windowController()) window->synchronizeWindowTitleWithDocumentName();
  return false;
}

// Drops only the last extension: "poster.v2.svg" gives "poster.v2". A name such as ".profile"
// counts as having none and is returned whole.
std::string WexoDocManager::document_base_name() const {
  if (!xdoc() || xdoc()->fileURL().empty()) return "Untitled";
  std::filesystem::path name = xdoc()->fileURL().filename();
  return name.has_extension() ? name.stem().string() : name.string();
}

void WexoDocManager::set_zoom_percent(float zoom_percent) {
  post_task(shared_from_this(), [zoom_percent](WexoDocManager& self) {
    if (WexoSkiaView* view = self.canvas()) {
      // The canvas zoom is a multiple of the page fit, so a percent can be turned into it only
      // once the fit is known. Without a fit the camera stays put, but the percent is still
      // recorded below.
      double fit = view->fitPointsPerUnit();
      if (fit > 0 && zoom_percent > 0) {
        // Around the view's centre: the pan scales with the zoom.
        double before = view->zoom();
        // With a fit of 0.5 points per unit, 100 percent gives 1.0 / 0.5 = 2. Coming from zoom 1
        // the ratio is 2, and a pan of (30, -10) becomes (60, -20).
        double after = zoom_percent / 100.0 / fit;
        WexoPoint pan = view->pan();
        double ratio = before > 0 ? after / before : 1;
        view->setZoom(after, {pan.x * ratio, pan.y * ratio});
      }
    }
    self.set_zoom(zoom_percent);
  });
}

void WexoDocManager::zoom_to_fit() {
  WexoSkiaView* view = canvas();
  if (!view) return;
  // A raster document opens at this fit; a vector page keeps its margin.
  if (has_raster_document()) {
    view->setFitZoom(1);
  } else {
    view->fitPage();
  }
}

// Records a zoom and brings the panel, scroll bars and title in line with it, without moving the
// camera; set_zoom_percent does that. The value is stored first because the title reads
// current_zoom.
void WexoDocManager::set_zoom(float zoom_percent) {
  set_current_zoom(zoom_percent);
  svg_bottom_panel_sui_vm()->svg_zoom.set(zoom_percent);
  // The scrollbars follow every camera change.
  refresh_workarea_scroll();
  sync_window_titles();
}

// Rulers need both the preference and a loaded document, so they stay off in a window that is
// still empty. That is why finish_async_boot calls this again once a vector document shows.
void WexoDocManager::apply_view_preferences() {
  WexoSkiaView* view = canvas();
  if (!view) return;
  // Raster windows have rulers too: their guides draw and a click opens the Guide dialog.
  if (ViewController* content = ViewController::of(current_vc()); content && content->skia_container)
    content->skia_container->setRulersVisible(settings().view_rulers && (has_vector_document() || has_raster_document()));
  view->options().setValues(
      read_view_preferences(platform::UserDefaults::shared(), settings(), is_wireframe(), bounding_box_hidden));
}

void WexoDocManager::apply_snap_preferences() {
  if (WexoSkiaView* view = canvas()) view->options().setSnapConfig(read_snap_preferences(platform::UserDefaults::shared()));
}

// The view options change at once and the title on the next turn. It needs a shared owner, because
// post_task is given shared_from_this.
void WexoDocManager::refresh_title_and_view_preferences() {
  post_task(shared_from_this(), [](WexoDocManager& self) { self.view().sync_window_titles(); });
  apply_view_preferences();
}

// Documents that have no window yet are passed over; they take the preferences up in their own
// boot.
void WexoDocManager::apply_view_preferences_to_all_windows() {
  WexoNewDocumentController* controller = WexoNewDocumentController::shared();
  if (!controller) return;
  for (Document* document : controller->documents()) {
    if (document && document->doc_gui) document->doc_gui->view().apply_view_preferences();
  }
}

// Describes the page as a scroll area: the content's size, how far into it the view begins, and
// the view's size. Any missing, zero or NaN measure gives nullopt, and the scroll bars are then
// removed.
std::optional<WexoDocManager::PageFrame> WexoDocManager::canvas_page_frame() const {
  WexoSkiaView* view = canvas();
  if (!view || !main_skia_view()) return std::nullopt;
  double zoom = 0, origin_x = 0, origin_y = 0;
  if (!view->rulerZoom(&zoom, &origin_x, &origin_y) || !(zoom > 0)) return std::nullopt;
  WexoSize document = svg_bottom_panel_sui_vm()->svg_canvas_size();
  double view_w = main_skia_view()->width();
  double view_h = main_skia_view()->height();
  if (!(document.width > 0 && document.height > 0 && view_w > 0 && view_h > 0)) return std::nullopt;
  PageFrame frame;
  // The content is never smaller than the view. A 1000 unit page at zoom 2 in a 1200 wide view
  // gives 2000, and with its left edge at -300 x is 300. At zoom 0.5 the page is 500 wide, the
  // content 1200, and a centred left edge of 350 gives (1200 - 500) / 2 - 350 = 0.
  frame.content_width = std::max(document.width * zoom, view_w);
  frame.content_height = std::max(document.height * zoom, view_h);
  frame.x = (frame.content_width - document.width * zoom) / 2 - origin_x;
  frame.y = (frame.content_height - document.height * zoom) / 2 - origin_y;
  frame.view_width = view_w;
  frame.view_height = view_h;
  return frame;
}

// x and y are the scroll offsets wanted, measured like those in `frame`, not differences. `frame`
// must describe the camera as it is now, because the pan is shifted by the distance from it.
void WexoDocManager::pan_by_view_delta(const PageFrame& frame, double x, double y) {
  WexoSkiaView* view = canvas();
  if (!view) return;
  // Keeps an offset between 0 and the hidden part of the content. With 2000 of content and 1200
  // visible the room is 800, so 900 becomes 800; starting from an offset of 300, the pan then
  // moves by -500.
  auto clamp_axis = [](double value, double content, double visible) {
    double room = content - visible;
    if (room < 0 || value <= 0) return 0.0;
    return std::min(value, room);
  };
  double cx = clamp_axis(x, frame.content_width, frame.view_width);
  double cy = clamp_axis(y, frame.content_height, frame.view_height);
  // An offset that changes nothing, such as a scroll past the end, must not set off another camera
  // change.
  if (cx == frame.x && cy == frame.y) return;
  WexoPoint pan = view->pan();
  view->setZoom(view->zoom(), {pan.x - (cx - frame.x), pan.y - (cy - frame.y)});
}

// ---- Rulers and guides ----

WexoDocManager::RulerOrigin WexoDocManager::ruler_origin() const {
  // Without a master the origin is (0, 0), which is also what the rulers are then given.
  if (!skia_model() || !skia_model()->hasMaster()) return {};
  const auto [x, y] = skia_model()->masterRulerOrigin();
  return {x, y};
}

void WexoDocManager::set_ruler_origin(double x, double y) {
  if (!skia_model() || !skia_model()->hasMaster()) return;
  const bool stored = skia_model()->masterSetRulerOrigin(x, y);
  // Pushed whether or not the master took the value. push_ruler_origin reads it back from the
  // master, so after a refusal the rulers return to the origin that still holds.
  push_ruler_origin();
  // No page mirrors the master; the new step is an edit of the document.
  if (stored) note_undo_stack_pointer(skia_model()->undoCursor());
}

void WexoDocManager::push_ruler_origin() {
  ViewController* content = ViewController::of(current_vc());
  if (!content || !content->skia_container) return;
  const RulerOrigin origin = ruler_origin();
  content->skia_container->setRulerOrigin(origin.x, origin.y);
}

// A raster guide is made at once, a vector one on a later turn, and the test for a master is made
// then. With neither document the request ends in evaluateJS, which makes no guide.
void WexoDocManager::add_guide(const std::string& axis, double coordinate) {
  if (has_raster_document()) {
    divuz_model()->pathsJob().createRulerGuide(axis, coordinate);
    return;
  }
  post_task(shared_from_this(), [axis, coordinate](WexoDocManager& self) {
    if (self.vector().skia_model() && self.vector().skia_model()->hasMaster()) {
      self.vector().native_engine().js_add_guide_a(axis, coordinate);
      return;
    }
    self.view().evaluateJS("main.js_add_guide('" + axis + "', " + page_call::number(coordinate) + ")");
  });
}

void WexoDocManager::create_guide_from_viewport(const std::string&, double, double) {
  evaluateJS("main.js_guide_create_from_viewport");
}

// No script is run: the call is reported as a dead path, with a summary of the script and the
// current tool.
void WexoDocManager::evaluateJS(const std::string& script) {
  utilities::reportDeadPath("rawjs:" + js_summary(script), wexo_tool_raw_value(current_tool()));
}

bool WexoDocManager::guides_locked_preference() {
  return platform::UserDefaults::shared().get_bool("wexo_lock_guides", false);
}

void WexoDocManager::toggle_lock_guides() {
  // Written first and then read back, so each canvas is given what the stored preference now says.
  // The lock applies to all windows, and documents without a window or canvas are skipped.
  platform::UserDefaults::shared().set("wexo_lock_guides", !guides_locked_preference());
  const bool locked = guides_locked_preference();
  if (WexoNewDocumentController* documents = WexoNewDocumentController::shared()) {
    for (Document* document : documents->documents()) {
      if (document == nullptr || !document->doc_gui) continue;
      if (WexoSkiaView* view = document->doc_gui->canvas()) view->options().setGuidesLocked(locked);
    }
  }
}

void WexoDocManager::page_svg_string_saved(const std::string& text) {
  // Text that arrives before the boot is done is ignored, so it can't replace the document's own
  // while that is still loading.
  if (!boot().editor_data_loaded) return;
  apply_snap_preferences();
  if (WexoSkiaView* view = canvas()) view->options().setGuidesLocked(guides_locked_preference());
  apply_view_preferences();
  post_task(shared_from_this(), [text](WexoDocManager& self) {
    // Compared on the later turn, just before writing, so equal text is not assigned again.
    if (self.document().xdoc() && self.document().xdoc()->svg_string != text) self.document().xdoc()->svg_string = text;
  });
}

// A key missing from `values` reads as 0. The measure is set before the Info palette is shown, and
// this window is made the active one so that the palette shows its figures.
void WexoDocManager::update_measurement(const std::map<std::string, double>& values) {
  auto value = [&values](const char* name) {
    auto found = values.find(name);
    return found == values.end() ? 0.0 : found->second;
  };
  WexoMeasure measure{value("x1"), value("y1"), value("x2"), value("y2"),
                      value("dx"), value("dy"), value("dist"), value("angle")};
  svg_measure_vm()->measure.set(measure);
  WexoPaletteHost& manager = WexoPaletteHost::shared();
  manager.setActiveDoc(shared_from_this());
  manager.showPalette("Info", current_vc());
}

// ---- Window events and palettes ----

void WexoDocManager::bind_panel_models() {
  svg_tool_sui_vm()->svg_gui_delegatex = weak_from_this();
  svg_bottom_panel_sui_vm()->svg_gui_delegatex = weak_from_this();
  // A window whose editor is not ready counts as raster for now, so this has to run again after
  // boot_native_document for a vector window to be told apart.
  svg_tool_sui_vm()->svg_is_divuz.set(has_raster_document() || !boot().editor_ready);
  svg_tool_sui_vm()->set_current_tool(svg_tool_sui_vm()->svg_current_tool());
  if (has_raster_document()) {
    // The paint proxy asks the engine for the foreground and background pickers.
    native_engine();
    svg_bottom_panel_sui_vm()->svg_canvas_size.set(
        {static_cast<double>(divuz_model()->cols()), static_cast<double>(divuz_model()->rows())});
  }
  QWidget* key = QApplication::activeWindow();
  // The canvas takes the keyboard focus unless the user is typing in another window, where taking
  // it would cut the typing short. With no active window at all it takes the focus.
  const bool other_window_edits_text =
      key && main_skia_view() && key != main_skia_view()->window() && is_editing_text(key);
  if (!other_window_edits_text) focus_canvas();
}

// set_zoom comes here on every camera change, so the record is written only when it differs from
// the one held. Without a page frame it is cleared once.
void WexoDocManager::refresh_workarea_scroll() {
  std::optional<PageFrame> frame = canvas_page_frame();
  if (!frame) {
    if (svg_bottom_panel_sui_vm()->svg_workarea_scroll())
      svg_bottom_panel_sui_vm()->svg_workarea_scroll.set(std::nullopt);
    return;
  }
  const WexoWorkareaScroll record{frame->x, frame->y, frame->content_width, frame->content_height, frame->view_width,
                                  frame->view_height};
  if (svg_bottom_panel_sui_vm()->svg_workarea_scroll() != record)
    svg_bottom_panel_sui_vm()->svg_workarea_scroll.set(record);
}

// ---- The auxiliary dialog ----

namespace {

// Shows `content` as the manager's auxiliary dialog, or fronts the one already open.
void present_aux_dialog_with(WexoDocManager& manager, QWidget* content, WexoFloatingDialog::Options options,
                             std::function<void()> on_closed) {
  // Takes over `content` in either case. If a dialog is already open the new content is deleted
  // and on_closed is never called, so a caller must not touch the widget afterwards or count on
  // the follow-up.
  WexoWindowDialogs& dialogs = manager.dialogs();
  if (const std::shared_ptr<WexoFloatingDialog>& open = dialogs.aux_dialog(); open && !open->didClose()) {
    delete content;
    if (QWidget* window = open->window()) {
      window->raise();
      window->activateWindow();
    }
    return;
  }
  std::weak_ptr<WexoDocManager> weak = manager.weak_from_this();
  // The window owns the dialog, so the dialog's closure holds the window weakly to avoid a cycle.
  // Closing a dialog after its window is gone runs no follow-up.
  options.onClose = [weak, on_closed] {
    if (auto self = weak.lock()) self->dialogs().aux_dialog_did_close(on_closed);
  };
  // Stored before it is shown, so a second request that comes in while it opens finds it and
  // fronts it.
  dialogs.set_aux_dialog(WexoFloatingDialog::make(content, std::move(options)));
  dialogs.aux_dialog()->show();
}

}  // namespace

void WexoDocManager::present_aux_dialog(QWidget* content, const std::string& title, std::function<void()> on_closed) {
  WexoFloatingDialog::Options options;
  options.title = title;
  present_aux_dialog_with(*this, content, std::move(options), std::move(on_closed));
}

void WexoDocManager::present_canvas_aux_dialog(QWidget* content, const std::string& title,
                                               std::shared_ptr<WexoDialogUndoRouter> router,
                                               std::function<void()> on_closed) {
  WexoFloatingDialog::Options options;
  options.title = title;
  options.resizable = true;
  options.remembersSize = true;
  options.focusesFirstField = false;
  options.undoRouter = std::move(router);
  present_aux_dialog_with(*this, content, std::move(options), std::move(on_closed));
}

// Only asks the dialog to close. Clearing the slot and ending the previews is left to
// aux_dialog_did_close, which the dialog's onClose runs, so closing by hand and by code end the
// same way.
void WexoDocManager::close_aux_dialog() {
  if (aux_dialog() && !aux_dialog()->didClose()) aux_dialog()->close();
}

void WexoDocManager::aux_dialog_did_close(const std::function<void()>& follow_up) {
  // Emptied first so that `follow_up`, which runs last, finds the slot free and may open the next
  // dialog. By then the previews are off and the remembered document state has been dropped.
  set_aux_dialog({});
  // Whatever live preview or profile preview the dialog left ends here.
  if (divuz_model()) {
    divuz_model()->tonal().clearPreview();
    divuz_model()->modes().endICCProfilePreview();
  }
  previews().divuz_is_processing = false;
  doc_state_memo_->forget();
  // The window has no editor page, so there is no pivot state to clear.
  if (follow_up) follow_up();
}

}  // namespace brenlow
