// The palette manager and the document windows: the active document and
// the key window, the application going to the back and coming forward,
// attaching the visible palettes, and the popovers it tracks.

#include "Brenlow/palettes/WexoPaletteManager.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include "Brenlow/doc-manager/WexoColorProofRoad.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/models/palettes/WexoLayersVM.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/palettes/active_document.h"
#include "Brenlow/models/palettes/font_menu_state.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "Brenlow/models/palettes/palette_fallback_models.h"
#include "Brenlow/models/palettes/palette_layout_migrations.h"
#include "Brenlow/models/placement/window_placement.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/palette_window_queries.h"
#include "Brenlow/views/WexoDocumentTabBarView.h"
#include "Brenlow/doc-manager/ViewController.h"
#include "Brenlow/doc-manager/WexoDocumentTabBarController.h"
#include "Brenlow/windowing/WexoAppActivation.h"
#include "Brenlow/windowing/WexoAppFrontmostGate.h"
#include "Brenlow/windowing/WexoChildWindows.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "Brenlow/windowing/text_focus.h"
#include "Brenlow/windowing/window_levels.h"
#include "Brenlow/windowing/window_order.h"
#include "Brenlow/doc-manager/WexoUndoPosition.h"
#include "Brenlow/palettes/options-bar/WexoOptionsBarFocus.h"
#include "Brenlow/palettes/options-bar/options_bar_auto_show.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

// ---- Document windows ----

void WexoPaletteManager::setActiveDoc(const std::shared_ptr<WexoDocManager>& doc) {
  std::shared_ptr<WexoDocManager> previous = activeDoc();
  // Setting the same document again tells nobody and moves nothing.
  if (previous == doc) return;
  // Observers hear of the change while activeDoc() still gives the old document; one that needs
  // the new document has to wait, as WexoPaletteFacesRoot does by posting.
  will_change();
  active_doc_ = doc;
  // Text editing belongs to the document being left, so it ends here; with no previous document
  // there is none to end.
  if (previous) {
    WexoTextEditState& text = sharedTextEditState();
    text.is_text_editing.set(false);
    text.endEditing();
  }
  if (doc) doc->tools().bind_panel_models();
  // The Color Proof menu and the hover preview follow the active window.
  WexoColorProofRoad::publish(doc.get());
  // Followers run after the switch, in the order they were added, and get null when no document is
  // active.
  for (const auto& follower : followers_) follower(doc);
  stepOffWindowChrome(documentWindow(nullptr));
  attachVisiblePalettes(nullptr);
}

// Sends palettes that cover the document window's chrome back to their default places. Hidden
// palettes and those the user has placed are left alone.
void WexoPaletteManager::stepOffWindowChrome(QWidget* document) {
  // Until it is on screen a window's place is only the one asked for; it is
  // measured again when it becomes key.
  if (!document || !document->windowHandle() || !document->windowHandle()->isExposed()) return;
  const std::optional<WexoWindowChrome> chrome = window_chrome(document);
  if (!chrome) return;
  // The palettes sent home store their frames in one write.
  platform::UserDefaults::WriteHold hold(defaults_);
  std::vector<WexoPalettePanel*> placed;
  bool any_covers = false;
  for (WexoPalettePanel* p : allPalettePanels()) {
    const std::string name = p->title();
    // A palette whose showing is deferred counts as shown.
    const bool shown = p->isVisible() || WexoAppFrontmostGate::isDeferred(p);
    if (name.empty() || !shown || defaults_.get_bool(palette_user_placed_key(name), false)) continue;
    const bool covers = covers_window_chrome(window_frame(p), *chrome);
    any_covers = any_covers || covers;
    // A stepped-off palette goes back with the other default-placed ones of
    // the slot groups, so the pass stacks them in slot order again instead
    // of sliding it under a later one.
    if (covers || !wexo_palette_is_anchored(name)) placed.push_back(p);
  }
  // Palettes that cover nothing were gathered too, so without this test they would be placed again
  // at every call. If one unanchored palette covers the chrome, all the gathered ones go back; an
  // anchored one goes only if it covers the chrome itself.
  if (!any_covers) return;
  for (WexoPalettePanel* p : placed) placeAtDefault(p, p->title(), document);
}

// Makes the front document the active one and answers true only if that changed something. Without
// a front document the active one stays. The string argument has no effect on the result.
bool WexoPaletteManager::resyncActiveDocument(const std::string&, const WexoDocManager* excluding) {
  std::shared_ptr<WexoDocManager> front = frontDocumentManager(excluding);
  if (!front || front == activeDoc()) return false;
  setActiveDoc(front);
  // Either the document object or its window controller may be absent; the title is then skipped,
  // while the undo titles are refreshed all the same.
  if (front->document().xdoc() && front->document().xdoc()->windowController())
    front->document().xdoc()->windowController()->synchronizeWindowTitleWithDocumentName();
  front->document().undo_position().refreshTitles();
  return true;
}

void WexoPaletteManager::handKeyboardToDocument() {
  // Comes first, so that activeDoc() below gives the document that is in front now.
  resyncActiveDocument("hand_keyboard_to_document");
  std::shared_ptr<WexoDocManager> doc = activeDoc();
  if (!doc || !doc->document().current_vc()) return;
  QWidget* window = doc->document().current_vc()->window();
  WexoAppActivation::activate(window);
  wexo_note_window_activated(window);
  // A canvas that has the focus already is left alone, so no second focus change is sent.
  if (skiabridge::WexoSkiaViewWidget* canvas = doc->document().main_skia_view();
      canvas && canvas->window() && !canvas->hasFocus()) {
    canvas->setFocus(Qt::OtherFocusReason);
  }
}

// Makes the visible palettes children of the document window, and does nothing if palettes do not
// attach or there is no such window. It can be called again at will: palettes already attached to
// that window are passed over.
void WexoPaletteManager::attachVisiblePalettes(QWidget* fallback) {
  if (!palettesAttachToWindow()) return;
  QWidget* document = documentWindow(fallback);
  if (!document) return;
  for (WexoPalettePanel* p : allPalettePanels()) {
    if (!p->isVisible() || p == document) continue;
    if (WexoChildWindows::shared().parent_of(p) == document) continue;
    WexoChildWindows::shared().add_child(document, p);
    set_window_level(p, wexo_level::floating);
  }
}

void WexoPaletteManager::applicationDidResignActive() {
  std::vector<std::string> visible;
  for (const std::string& name : paletteNames()) {
    if (isRegisteredPanelVisible(name)) visible.push_back(name);
  }
  // An empty list does not overwrite the stored one: if two palettes were noted and a second
  // notice finds none visible, the two names remain.
  if (!visible.empty()) hidden_for_deactivate_ = std::move(visible);
  // The names above must be gathered before this, since hidden palettes would no longer be found.
  for (WexoPalettePanel* p : allPalettePanels()) p->hide_for_deactivation();
}

void WexoPaletteManager::applicationDidBecomeActive() {
  hidden_for_deactivate_.clear();
  for (WexoPalettePanel* p : allPalettePanels()) p->restore_after_activation();
  // Resyncing and attaching wait for a later turn of the main queue, and the check of places for
  // one after that, so it sees the palettes already attached. Each step first tests that this
  // manager is still the existing one.
  platform::main_queue_post([this] {
    if (existing() != this) return;
    resyncActiveDocument("didBecomeActive");
    attachVisiblePalettes(nullptr);
    platform::main_queue_post([this] {
      if (existing() != this) return;
      for (WexoPalettePanel* p : allPalettePanels()) {
        if (!p->isVisible() || p->title().empty()) continue;
        // A palette mostly off the screens, for instance after a display was unplugged, returns to
        // its default place.
        if (!frameIsMostlyOnScreen(window_frame(p))) placeAtDefault(p, p->title(), nullptr);
      }
    });
  });
}

// Two kinds of window matter here. A file dialog starts a bracket that hides palettes until it is
// done; a document window may cancel a stray file panel and becomes the active document. For other
// windows only the activation is noted.
void WexoPaletteManager::windowDidBecomeKey(QWidget* window) {
  if (!window) return;
  wexo_note_window_activated(window);
  if (auto* file_panel = qobject_cast<QFileDialog*>(window)) {
    // A stale notice for a panel already dismissed starts nothing.
    if (!dialog_hide_active_ && open_hide_depth_ == 0 && file_panel->isVisible()) {
      // The flag and the panel are set together, and end_bracket() clears them together; while the
      // flag is set a second file dialog starts no bracket of its own.
      dialog_hide_active_ = true;
      bracketed_save_panel_ = file_panel;
      connect(file_panel, &QDialog::finished, this, [this, guarded = QPointer<QFileDialog>(file_panel)] {
        // The comparison keeps an older dialog that finishes late from ending the bracket of a
        // newer one.
        if (dialog_hide_active_ && bracketed_save_panel_ == guarded) end_bracket(wexo_main_window());
      });
      beginHidingForPanel();
    }
    return;
  }
  if (!document_window_of(window)) return;
  // Cancels only a visible panel without a parent that is neither this window nor the sheet panel,
  // and only when this window has no sheet attached.
  if (!has_attached_sheet(window) && current_file_panel_ && current_file_panel_ != window &&
      sheet_file_panel_ != current_file_panel_ && current_file_panel_->isVisible() &&
      !current_file_panel_->parentWidget()) {
    utilities::QiroLogger::shared().warning(
        "NE-2169: a document window became key over a live save/open panel \u2014 cancelling the orphaned panel so "
        "File \u25b8 Save/Close validate again");
    cancelOrphanedFilePanel(current_file_panel_);
  }
  // A hidden window does not change the active document.
  if (window->isVisible()) resyncActiveDocument("didBecomeKey");
  // The window may have come forward before the window manager placed it.
  if (window == documentWindow(nullptr)) stepOffWindowChrome(window);
}

// The second way a bracket ends, beside the dialog's finished signal: the panel loses the keyboard
// and is found to be gone.
void WexoPaletteManager::windowDidResignKey(QWidget* window) {
  if (!window || window != bracketed_save_panel_.data()) return;
  QPointer<QWidget> guarded(window);
  platform::main_queue_post([this, guarded] {
    if (existing() != this || !dialog_hide_active_ || bracketed_save_panel_ != guarded) return;
    // Losing the keyboard is not enough: a panel still on screen, or another visible file panel,
    // keeps the palettes hidden.
    if ((guarded && guarded->isVisible()) || isAnyFilePanelVisible()) return;
    end_bracket(wexo_main_window());
  });
}

void WexoPaletteManager::end_bracket(QWidget* relative_to) {
  // Cleared before the palettes return. Both ways of ending test this flag, so whichever comes
  // second does nothing.
  dialog_hide_active_ = false;
  bracketed_save_panel_ = nullptr;
  endHidingForPanel(relative_to);
}

// A follower is not called on being added; it first hears of the next change of document.
void WexoPaletteManager::addActiveDocumentFollower(
    std::function<void(const std::shared_ptr<WexoDocManager>&)> follower) {
  followers_.push_back(std::move(follower));
}

bool WexoPaletteManager::hasVisiblePopover(const QWidget* window) const {
  for (const auto& [popup, parent] : open_popover_windows_) {
    if (!popup->isVisible()) continue;
    // The walk goes on past window borders, so a popup opened from inside another popup still
    // counts for the window under both. A popup without a parent counts for no window.
    for (QWidget* up = popup->parentWidget(); up; up = up->parentWidget()) {
      if (up->window() == window) return true;
    }
  }
  return false;
}

bool WexoPaletteManager::isTrackedPopoverVisible() const {
  return std::any_of(open_popover_windows_.begin(), open_popover_windows_.end(),
                     [](const auto& entry) { return entry.first->isVisible(); });
}

bool WexoPaletteManager::isAnyPopoverShowing() const {
  // Qt's active popup covers those that are not in the tracked list.
  return isTrackedPopoverVisible() || QApplication::activePopupWidget() != nullptr;
}

// Watches key presses, and the showing and hiding of popup windows. Only a Tab key that was
// handled is swallowed.
bool WexoPaletteManager::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && existing() == this && watched->isWidgetType()) {
    if (handleTabKey(static_cast<QKeyEvent*>(event), static_cast<QWidget*>(watched)->window())) return true;
  }
  if (existing() == this && (event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow() && widget->windowType() == Qt::Popup) {
      // A popup without a parent is tracked with a null owner; popover_closed() then falls back on
      // the key window.
      QWidget* owner = widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
      if (event->type() == QEvent::Show) {
        // The level is only raised: a popup already above the popup level keeps its own.
        set_window_level(widget, std::max(window_level(widget), wexo_level::popup));
        open_popover_windows_[widget] = owner;
        // A popup can be shown many times; the unique connection keeps that to one call of
        // forget_popover().
        connect(widget, &QObject::destroyed, this, &WexoPaletteManager::forget_popover, Qt::UniqueConnection);
      } else if (open_popover_windows_.count(widget)) {
        popover_closed(widget);
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

void WexoPaletteManager::forget_popover(QObject* gone) {
  // Only the address is compared: the widget part is destroyed already.
  std::erase_if(open_popover_windows_, [gone](const auto& entry) { return entry.first == gone; });
}

void WexoPaletteManager::popover_closed(QWidget* popup) {
  // Copied before the entry is erased, and guarded because the owner may be destroyed first.
  QPointer<QWidget> parent = open_popover_windows_[popup];
  open_popover_windows_.erase(popup);
  WexoPalettePanel* palette = dynamic_cast<WexoPalettePanel*>(parent.data());
  if (!palette) palette = dynamic_cast<WexoPalettePanel*>(wexo_key_window());
  if (!palette) return;
  QPointer<WexoPalettePanel> weak(palette);
  // Waits a turn, then hands the keyboard back only if the palette still has it. Editing text in
  // the palette, an open font list or another visible popover keeps it there.
  platform::main_queue_post([this, weak] {
    if (existing() != this || !weak || wexo_key_window() != weak) return;
    if (is_editing_text(weak) || fontFamilyListOpen || hasVisiblePopover(weak) || isTrackedPopoverVisible()) return;
    handKeyboardToDocument();
  });
}

// The model of the active document, or the fallback when there is none, so callers need no null
// test. After the active document changes it must be asked for again.
SVGToolVM& WexoPaletteManager::toolVM() const {
  std::shared_ptr<WexoDocManager> doc = activeDoc();
  return doc ? *doc->palettes().svg_tool_sui_vm() : fallbackToolVM();
}

SVGInfoPanelVM& WexoPaletteManager::infoPanelVM() const {
  std::shared_ptr<WexoDocManager> doc = activeDoc();
  return doc ? *doc->palettes().svg_info_panel_sui_vm() : fallbackInfoPanelVM();
}

WexoLayersVM& WexoPaletteManager::layersVM() const {
  std::shared_ptr<WexoDocManager> doc = activeDoc();
  return doc ? *doc->palettes().svg_layers_vm() : fallbackLayersVM();
}

WexoMeasureVM& WexoPaletteManager::measureVM() const {
  std::shared_ptr<WexoDocManager> doc = activeDoc();
  return doc ? *doc->palettes().svg_measure_vm() : fallbackMeasureVM();
}

// Unlike the models above this one has no fallback: callers must expect null when no document is
// active.
SVGBottomPanelVM* WexoPaletteManager::bottomPanelVM() const {
  std::shared_ptr<WexoDocManager> doc = activeDoc();
  return doc ? doc->palettes().svg_bottom_panel_sui_vm().get() : nullptr;
}

skiabridge::WexoSkiaViewWidget* WexoPaletteManager::activeCanvas() const {
  std::shared_ptr<WexoDocManager> doc = activeDoc();
  return doc ? doc->document().main_skia_view().data() : nullptr;
}

// Three answers: on, off, or no value when there is no document or it has no proof storage.
std::optional<bool> WexoPaletteManager::activeProofState() const {
  std::shared_ptr<WexoDocManager> doc = activeDoc();
  if (!doc || !doc->view().proof_storage()) return std::nullopt;
  return doc->view().proof_storage()->on;
}

void WexoPaletteManager::showOptionsBarIfAllowed() {
  // Called for its effect alone, ahead of the free function below. That call is fully qualified
  // because the plain name would find this method and recurse.
  WexoOptionsBarFocus::shared();
  ::brenlow::showOptionsBarIfAllowed();
}

}  // namespace brenlow
