/*
 * Runs one document window from boot to release, tying the raster model, the canvas, the panels
 * and the document object together. Boot has two halves: a synchronous one that installs
 * callbacks, and a queued one that binds the model, fits the window and reveals it. Later, model
 * changes flow to the edited mark, undo position and title, and camera changes flow to the zoom.
 * Callbacks and timers hold the manager weakly, so it must be owned by a shared_ptr before boot.
 * The manager also owns the single floating dialog, and release closes it, unbinds the canvas and
 * stops the timers.
 */
#include "Brenlow/WexoDocManager.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QMainWindow>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Brenlow/Document.h"
#include "Brenlow/WexoDocWindowController.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/windowing/text_focus.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"

namespace brenlow {

namespace {

// The longest a held window stays invisible if boot has not revealed it.
constexpr std::chrono::milliseconds kRevealDeadline{2000};
// How long after the queued boot step the document is told that booting has ended.
constexpr std::chrono::milliseconds kBootWindowSettling{2000};

}  // namespace

WexoDocManager::WexoDocManager() = default;

// The release may already have run by hand, so release_controller() has to bear a second call.
WexoDocManager::~WexoDocManager() { release_controller(); }

// ---- Raster document ----

skiabridge::WexoDivuzModel& WexoDocManager::ensure_divuz_model() {
  // The change callback is attached only when the model is created. It holds the manager weakly
  // because the manager owns the model.
  if (!divuz_model) {
    divuz_model = skiabridge::WexoDivuzModel::create();
    std::weak_ptr<WexoDocManager> weak = weak_from_this();
    divuz_model->documentDidChange = [weak] {
      if (auto self = weak.lock()) self->divuz_document_did_change();
    };
  }
  return *divuz_model;
}

// The model exists after this call even if the open fails, so a model alone does not prove that
// there is a document; has_raster_document() tests both.
bool WexoDocManager::open_raster_image(const std::string& bytes, const std::string& hint, std::string* error) {
  return ensure_divuz_model().openImageData(bytes, hint, false, error);
}

bool WexoDocManager::has_raster_document() const { return divuz_model && divuz_model->hasDocument(); }

std::string WexoDocManager::open_note() const { return divuz_model ? divuz_model->openNote() : std::string(); }

std::string WexoDocManager::divuz_summary() const { return divuz_model ? divuz_model->summary() : "no document"; }

// Carries the model's state to the rest of the window. The edited mark follows isDirty() in both
// directions, so a change that leaves the model clean also clears the mark.
void WexoDocManager::divuz_document_did_change() {
  if (!divuz_model) return;
  if (xdoc) {
    if (divuz_model->isDirty()) {
      xdoc->mark_edited_unless_booting();
    } else {
      xdoc->mark_clean_unless_booting();
    }
  }
  note_undo_stack_pointer(divuz_model->undoCursor());
  sync_window_titles();
}

void WexoDocManager::divuz_undo() {
  if (!has_raster_document()) return;
  // Read before the step, because afterwards the model's undo label belongs to a different entry.
  // Redo does the same with its own label.
  std::string label = divuz_model->undoLabel();
  if (divuz_model->undo()) {
    platform::log(platform::LogLevel::Debug, "", "undo: " + (label.empty() ? std::string("(unlabelled)") : label));
  }
}

void WexoDocManager::divuz_redo() {
  if (!has_raster_document()) return;
  std::string label = divuz_model->redoLabel();
  if (divuz_model->redo()) {
    platform::log(platform::LogLevel::Debug, "", "redo: " + (label.empty() ? std::string("(unlabelled)") : label));
  }
}

bool WexoDocManager::history_can_step(bool redo) const {
  if (!has_raster_document()) return false;
  return redo ? divuz_model->canRedo() : divuz_model->canUndo();
}

std::string WexoDocManager::history_label(bool redo) const {
  if (!divuz_model) return {};
  return redo ? divuz_model->redoLabel() : divuz_model->undoLabel();
}

// Does nothing until both a canvas and a document exist. Boot calls it before fitting the window.
void WexoDocManager::bind_divuz_to_canvas(skiabridge::WexoSkiaViewWidget* canvas) {
  if (!canvas || !has_raster_document()) return;
  divuz_model->bindToSkiaView(canvas->canvasPtr());
  sync_window_titles();
}

void WexoDocManager::fit_window_to_divuz(skiabridge::WexoSkiaViewWidget* canvas) {
  if (!canvas || !has_raster_document() || divuz_model->cols() <= 0 || divuz_model->rows() <= 0) return;
  QWidget* window = canvas->window();
  QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!window || !screen) return;
  // When a tab group owns the frame, the window keeps its place and size, and only the fit zoom is
  // set.
  bool tab_group_owns_frame = xdoc && xdoc->tab_group_owns_frame;
  if (!tab_group_owns_frame) {
    QRect visible = screen->availableGeometry();
    // No rulers are shown, so the canvas takes the whole content area, which
    // fills the visible frame whatever the document's size.
    double available_w = std::max<double>(visible.width(), 1);
    double available_h = std::max<double>(visible.height(), 1);
    // The document's size cannot change the result: the larger value is cut back to the space
    // available. With 1440 available, a width of 3000 gives min(3000, 1440) = 1440, and 800 gives
    // min(1440, 1440) = 1440.
    double w = std::min(std::max(std::round(available_w), static_cast<double>(divuz_model->cols())), available_w);
    double h = std::min(std::max(std::round(available_h), static_cast<double>(divuz_model->rows())), available_h);
    QRect frame(0, 0, static_cast<int>(w), static_cast<int>(h));
    frame.moveCenter(visible.center());
    // Keeps the centred frame inside the visible area. The left edge is set after the right and
    // the bottom after the top, so those later edges win if both cannot fit.
    if (frame.right() > visible.right()) frame.moveRight(visible.right());
    if (frame.top() < visible.top()) frame.moveTop(visible.top());
    if (frame.left() < visible.left()) frame.moveLeft(visible.left());
    if (frame.bottom() > visible.bottom()) frame.moveBottom(visible.bottom());
    WexoMenuBuilder::apply_window_frame(window, true, frame);
  }
  // The frame asked for is not yet the canvas's size (menu bar, window
  // manager): the fit follows the drawable the window settles on.
  canvas->canvas().setFitZoom(1);
}

// ---- Boot ----

void WexoDocManager::boot_native_document(skiabridge::WexoSkiaViewWidget* canvas) {
  double start = platform::now_ms();
  main_skia_view = canvas;
  editor_ready = true;
  opened_from_file = false;
  if (canvas) install_canvas_callbacks(canvas->canvas());
  install_window_notifications();
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  // A strong reference keeps the canvas alive until the queued half of boot runs. The manager is
  // held weakly, so a window closed by then skips that half.
  std::shared_ptr<skiabridge::WexoSkiaView> held = canvas ? canvas->canvasPtr() : nullptr;
  platform::main_queue_post([weak, held] {
    if (std::shared_ptr<WexoDocManager> self = weak.lock()) self->run_async_boot(held);
  });
  platform::perf_log("open: boot_native_document (sync part) " + platform::perf_ms(platform::now_ms() - start) + " ms");
}

// The second half of boot, run from the main queue. The page is fitted first, then the model is
// bound and the window sized. With no canvas those steps are skipped, but the boot still finishes
// and the window is still revealed.
void WexoDocManager::run_async_boot(std::shared_ptr<skiabridge::WexoSkiaView> canvas) {
  skiabridge::WexoSkiaViewWidget* widget = main_skia_view;
  if (canvas && widget) {
    canvas->fitPage();
    if (has_raster_document()) {
      bind_divuz_to_canvas(widget);
      fit_window_to_divuz(widget);
    }
  }
  sync_window_titles();
  // Resets the recorded undo position once binding is done, so a booted window starts with none.
  note_undo_stack_pointer(std::nullopt);
  editor_data_loaded = true;
  if (widget && widget->window() && !widget->hasFocus()) widget->setFocus(Qt::OtherFocusReason);
  end_boot_window_soon();
  reveal_booted_window();
}

// Routes the canvas's undo, redo and zoom events to this manager. Once the manager is gone, the
// history queries answer false or an empty label.
void WexoDocManager::install_canvas_callbacks(skiabridge::WexoSkiaView& canvas) {
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  canvas.onDocumentUndo = [weak] {
    if (auto self = weak.lock()) self->divuz_undo();
  };
  canvas.onDocumentRedo = [weak] {
    if (auto self = weak.lock()) self->divuz_redo();
  };
  canvas.onDivuzHistoryValidate = [weak](bool redo) {
    auto self = weak.lock();
    return self ? self->history_can_step(redo) : false;
  };
  canvas.onDivuzHistoryLabel = [weak](bool redo) {
    auto self = weak.lock();
    return self ? self->history_label(redo) : std::string();
  };
  // The controller's zoom handler runs after whatever block the canvas held.
  std::function<void()> previous = canvas.onCameraChanged;
  // A plain pointer is enough because the callback is stored on the canvas it points to; a shared
  // one would make the canvas keep itself alive. Each install wraps the handler before it, so
  // installing twice would run the zoom update twice.
  skiabridge::WexoSkiaView* view = &canvas;
  canvas.onCameraChanged = [weak, previous, view] {
    if (previous) previous();
    if (auto self = weak.lock()) self->set_zoom(static_cast<float>(view->zoomPercent()));
  };
}

void WexoDocManager::install_window_notifications() {
  // The flag makes a second call harmless. It also opens the gate for the two window event
  // handlers below, which ignore events until it is set and again after release.
  if (window_observers_installed_) return;
  window_observers_installed_ = true;
  sync_window_titles();
}

// Makes the window transparent rather than hiding it, and starts the deadline timer. The window
// reappears when boot finishes or the deadline passes, whichever is first.
void WexoDocManager::hold_window_until_booted(QWidget* window) {
  if (!window) return;
  pending_open_reveal_window = window;
  window->setWindowOpacity(0);
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  reveal_check_timer_ = platform::Timer::once(kRevealDeadline, [weak] {
    if (auto self = weak.lock()) self->reveal_booted_window();
  });
}

void WexoDocManager::reveal_booted_window() {
  QPointer<QWidget> window = pending_open_reveal_window;
  if (!window) return;
  // Cleared at once, so the later of the two callers finds nothing to do. The queued block keeps a
  // QPointer, which turns null if the window is destroyed before it runs.
  pending_open_reveal_window = nullptr;
  platform::main_queue_post([window] {
    if (window && window->windowOpacity() < 1) window->setWindowOpacity(1);
  });
}

// ---- Title, zoom, boot window ----

std::string WexoDocManager::document_title_detail(const std::string& name, double zoom_percent,
                                                  bool use_current_zoom) const {
  // When use_current_zoom is set, the zoom_percent argument is ignored. The layer and mode part is
  // added only for a raster document, with a dash for an unnamed layer.
  double zoom = use_current_zoom ? current_zoom : zoom_percent;
  std::string title = name + " @ " + platform::format_trimmed(zoom, 1) + "%";
  if (has_raster_document()) {
    std::string layer = divuz_model->activeLayerName();
    title += " (" + (layer.empty() ? std::string("—") : layer) + ", " + divuz_model->modeDepthLabel() + ")";
  }
  return title;
}

void WexoDocManager::sync_window_titles() {
  if (!xdoc) return;
  if (WexoDocWindowController* window = xdoc->windowController()) window->synchronizeWindowTitleWithDocumentName();
}

// The value is stored before the title is refreshed, since a title built with the current zoom
// reads current_zoom.
void WexoDocManager::set_zoom(float zoom_percent) {
  current_zoom = zoom_percent;
  svg_bottom_panel_sui_vm->svg_zoom.set(zoom_percent);
  sync_window_titles();
}

void WexoDocManager::note_undo_stack_pointer(std::optional<std::int64_t> pointer) {
  undo_stack_pointer = pointer;
  // The panel shows no pointer as 0, the same as a real position 0. Only undo_stack_pointer keeps
  // the two apart.
  svg_bottom_panel_sui_vm->svg_undo_stack.set(pointer.value_or(0));
}

// Ends the boot period once. The settling flag stops a repeated call from restarting the timer,
// and the ended flag blocks any call after it has fired.
void WexoDocManager::end_boot_window_soon() {
  if (boot_window_ended || boot_window_settling) return;
  boot_window_settling = true;
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  boot_settle_timer_ = platform::Timer::once(kBootWindowSettling, [weak] {
    auto self = weak.lock();
    if (!self || self->boot_window_ended) return;
    self->boot_window_ended = true;
    self->boot_window_settling = false;
    if (self->xdoc) self->xdoc->end_boot_window();
  });
}

// ---- Window events ----

void WexoDocManager::window_did_become_main() {
  if (!window_observers_installed_) return;
  sync_window_titles();
}

void WexoDocManager::window_did_become_key() {
  if (!window_observers_installed_) return;
  focus_canvas();
}

void WexoDocManager::focus_canvas() {
  // Focus moves to the canvas unless a widget in another window has it. If nothing has focus, the
  // canvas takes it.
  QWidget* focused = QApplication::focusWidget();
  // A text field of another window keeps its keys.
  if (focused && main_skia_view && focused->window() != main_skia_view->window()) return;
  if (main_skia_view) main_skia_view->setFocus(Qt::OtherFocusReason);
}

void WexoDocManager::release_controller() {
  if (WexoPaletteManager* manager = WexoPaletteManager::existing()) {
    // In the destructor the controller can no longer be named by a shared
    // pointer; the manager's weak one has expired already.
    std::shared_ptr<WexoDocManager> active = manager->activeDoc();
    // The palettes are refreshed when this was the active document or when none is left. If
    // another document is active, they are left alone.
    if (active.get() == this || !active) {
      if (active) manager->setActiveDoc(nullptr);
      manager->resyncActiveDocument("xclose", this);
    }
  }
  if (aux_dialog) {
    // Moved out before closing, so that the close callback finds the member already empty and the
    // local pointer keeps the dialog alive until close() returns.
    std::shared_ptr<WexoFloatingDialog> dialog = std::move(aux_dialog);
    dialog->close();
  }
  if (divuz_model) divuz_model->unbindFromSkiaView();
  window_observers_installed_ = false;
  // Both timers are stopped, so neither the reveal nor the end of boot fires after release.
  reveal_check_timer_.cancel();
  boot_settle_timer_.cancel();
}

// ---- Palettes and the floating dialog ----

void WexoDocManager::bind_panel_models() {
  svg_tool_sui_vm->svg_gui_delegatex = weak_from_this();
  svg_bottom_panel_sui_vm->svg_gui_delegatex = weak_from_this();
  // Until boot has set editor_ready the window counts as raster; afterwards only a real document
  // does. Not ready gives true, ready without a document gives false.
  svg_tool_sui_vm->svg_is_divuz.set(has_raster_document() || !editor_ready);
  // Sets the tool to its present value, so that whatever the setter does is run again for this
  // window.
  svg_tool_sui_vm->set_current_tool(svg_tool_sui_vm->svg_current_tool());
  if (has_raster_document()) {
    svg_bottom_panel_sui_vm->svg_canvas_size.set(
        {static_cast<double>(divuz_model->cols()), static_cast<double>(divuz_model->rows())});
  }
  QWidget* key = QApplication::activeWindow();
  // Keeps the canvas from taking the keys while the user is typing in another active window.
  const bool other_window_edits_text = key && main_skia_view && key != main_skia_view->window() && is_editing_text(key);
  if (!other_window_edits_text) focus_canvas();
}

void WexoDocManager::refresh_undo_titles() {}

void WexoDocManager::refresh_workarea_scroll() {}

// Takes over the content widget whatever happens. If a dialog is already open the widget is
// deleted, which is harmless for null, and the open dialog is brought forward. Only one floating
// dialog exists at a time.
void WexoDocManager::present_aux_dialog(QWidget* content, const std::string& title) {
  if (aux_dialog && !aux_dialog->didClose()) {
    delete content;
    if (QWidget* window = aux_dialog->window()) {
      window->raise();
      window->activateWindow();
    }
    return;
  }
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  WexoFloatingDialog::Options options;
  options.title = title;
  // The dialog is owned by the manager, so its close callback refers back weakly.
  options.onClose = [weak] {
    if (auto self = weak.lock()) self->aux_dialog_did_close();
  };
  aux_dialog = WexoFloatingDialog::make(content, std::move(options));
  aux_dialog->show();
}

void WexoDocManager::close_aux_dialog() {
  // Does nothing when no dialog is open. Otherwise closing leads through the close callback to
  // aux_dialog_did_close(), which drops the dialog.
  if (aux_dialog && !aux_dialog->didClose()) aux_dialog->close();
}

void WexoDocManager::aux_dialog_did_close(const std::function<void()>& follow_up) {
  // No live preview (transform, recolour, raster or profile preview) is
  // built yet; their ends go here.
  aux_dialog.reset();
  // Runs after the member is cleared, so the follow-up can present another dialog without being
  // refused.
  if (follow_up) follow_up();
}

}  // namespace brenlow
