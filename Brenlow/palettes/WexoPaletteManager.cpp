/*
 * Creates palette windows on demand, places them around the active document's window, and keeps
 * their frames and visibility in user defaults. Showing a palette makes or finds its panel,
 * positions it, links it to the document window, and finishes on later main-queue turns, which
 * guard against a panel that has gone or a manager no longer current. Several managers can exist
 * at once; the newest answers shared() and feeds the brush, spray and reference-point controls.
 * Panels built here live in panels_ by name, while palettes that bring their own window are
 * reached through callbacks in self_managed_.
 */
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
#include <string_view>

#include "Brenlow/doc-manager/WexoColorProofRoad.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/models/brushes/WexoDivuzBrushBridge.h"
#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "Brenlow/models/palettes/WexoLayersVM.h"
#include "Brenlow/models/tool-options/WexoSprayStore.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/palettes/active_document.h"
#include "Brenlow/models/palettes/font_menu_state.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "Brenlow/models/palettes/palette_fallback_models.h"
#include "Brenlow/models/palettes/palette_layout_migrations.h"
#include "Brenlow/models/placement/window_placement.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/palette_content_makers.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/palette_window_queries.h"
#include "Brenlow/palettes/brush/WexoBrushesPaletteWindow.h"
#include "Brenlow/palettes/symbols/WexoSymbolsPaletteWindow.h"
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
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// Managers in the order they were made; the last one alive is current.
std::vector<WexoPaletteManager*>& managers() {
  // A function-local static is built on first call, so the list exists however early a manager is
  // made.
  static std::vector<WexoPaletteManager*> list;
  return list;
}

WexoPaletteManager* current_manager() { return managers().empty() ? nullptr : managers().back(); }

// The controls read the reference point and colours of the current manager's
// active document window.
void install_active_document_source() {
  // The closures below hold a raw manager pointer, so this runs again whenever the list of
  // managers changes: at the end of construction, and in the destructor once the manager has left
  // the list. With no manager left, the null branch drops those closures.
  WexoPaletteManager* manager = current_manager();
  if (!manager) {
    set_active_document_source(nullptr);
    WexoDivuzBrushBridge::shared().setActiveModelSource(nullptr);
    WexoSprayStore::shared().push_size = nullptr;
    return;
  }
  // A new spray size reaches the canvas of the active vector window.
  WexoSprayStore::shared().push_size = [manager](std::int64_t width) {
    if (current_manager() != manager) return;
    const std::shared_ptr<WexoDocManager> doc = manager->activeDoc();
    if (doc) doc->vector().native_engine().js_set_spray_params_a(width);
  };
  // The brush service defines brushes from the active window's document.
  WexoDivuzBrushBridge::shared().setActiveModelSource([manager]() -> skiabridge::RasterSession* {
    // The active document is looked up on each call, so a change of window needs no reinstall. The
    // result is a plain pointer that does not keep the session alive, and it is null unless the
    // document has a raster model with a document loaded.
    const std::shared_ptr<WexoDocManager> doc = manager->activeDoc();
    return doc && doc->raster().divuz_model() && doc->raster().divuz_model()->hasDocument()
               ? doc->raster().divuz_model().get()
               : nullptr;
  });
  WexoDivuzBrushesStore::shared().beep = [] { QApplication::beep(); };
  set_active_document_source([manager]() -> std::optional<WexoActiveDocumentFacts> {
    if (!manager->activeDoc()) return std::nullopt;
    const SVGInfoPanelVM& info = manager->infoPanelVM();
    return WexoActiveDocumentFacts{info.reference_anchor_index(), info.fillHex(), info.strokeHex()};
  });
}

constexpr double kControlPaletteWidth = 900;

// The part of a document window palettes are placed against: its content
// below the menu bar, which a desktop without a global menu bar shows inside
// the window.
WexoRect placement_frame(QWidget* window) {
  // mapToGlobal turns the central widget's own top-left corner into screen coordinates. If that
  // widget starts 24 pixels below the window's top because of a menu bar, the rectangle starts 24
  // pixels lower as well. Windows without a central widget use their whole frame.
  if (auto* main = qobject_cast<QMainWindow*>(window); main && main->centralWidget()) {
    QWidget* content = main->centralWidget();
    return design_rect_from_qt(QRect(content->mapToGlobal(QPoint(0, 0)), content->size()));
  }
  return window_frame(window);
}

// Tries the reference window's screen, then the main window's, then the main screen. The result
// can still be empty, and callers then leave the panel where it is.
std::optional<WexoScreen> screen_for_placement(QWidget* reference) {
  if (reference) {
    if (auto s = wexo_screen_of(reference->screen())) return s;
  }
  if (QWidget* main = wexo_main_window()) {
    if (auto s = wexo_screen_of(main->screen())) return s;
  }
  return wexo_main_screen();
}

// The manager's own menu actions: the reset, then each catalogue palette's
// toggle and show actions the manager answers.
struct MenuAction {
  // A view, not a copy: the text belongs to the palette specs, which must outlive the table, as
  // must the specs that the palette pointer refers to.
  std::string_view action;
  // Null for the reset.
  const WexoPaletteSpec* palette = nullptr;
  // True for a row that only shows its palette, false for one that toggles it. The reset row does
  // not use it.
  bool show = false;
};

// Built once, on first use. A spec adds a toggle row, a show row, both or neither, depending on
// its actions.
const std::vector<MenuAction>& menu_action_table() {
  static const std::vector<MenuAction> table = [] {
    std::vector<MenuAction> list{{"x_reset_palettes_menu"}};
    for (const WexoPaletteSpec& spec : wexo_palette_specs_with_self_managed()) {
      if (spec.actions.manager_toggles) list.push_back({spec.menu.action, &spec, false});
      if (!spec.actions.show_action.empty()) list.push_back({spec.actions.show_action, &spec, true});
    }
    return list;
  }();
  return table;
}

// Follows the order of menu_action_table(). The vector is static because menuActions() hands out a
// span over it, which has to stay valid after the call.
const std::vector<std::string_view>& menu_action_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> list;
    for (const MenuAction& a : menu_action_table()) list.push_back(a.action);
    return list;
  }();
  return names;
}

}  // namespace

// ---- Construction ----

WexoPaletteManager::WexoPaletteManager(platform::UserDefaults& defaults) : defaults_(defaults) {
  // Joining the list comes first: install_active_document_source() below asks for the current
  // manager and has to find this one.
  managers().push_back(this);
  enter(this);
  qApp->installEventFilter(this);
  // Only the current manager follows the windows and the application.
  focus_connection_ = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
    if (current_manager() != this) return;
    // Qt reports a QWindow, so the matching top-level widget is found through its window handle.
    // When no window has focus, the result stays null and the old key window still gets its resign
    // call.
    QWidget* now = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (focus && top->windowHandle() == focus) now = top;
    }
    // Resign goes out before become, and key_window_ changes between them, so the become handler
    // already sees the new window there.
    if (key_window_ && key_window_ != now) windowDidResignKey(key_window_);
    key_window_ = now;
    if (now) windowDidBecomeKey(now);
  });
  // The observers capture this, so their ids are kept for the destructor to remove them.
  activation_observers_.push_back(WexoAppActivation::shared().add_resign_observer([this] {
    if (current_manager() == this) applicationDidResignActive();
  }));
  activation_observers_.push_back(WexoAppActivation::shared().add_become_observer([this] {
    if (current_manager() == this) applicationDidBecomeActive();
  }));
  // Screens coming, going or changing size send off-screen and heaped
  // palettes home, one main-queue turn later.
  auto screens_changed = [this] {
    // The manager can be gone or replaced by the time this turn runs, so it is compared with the
    // current one before anything else is touched.
    platform::main_queue_post([this] {
      if (current_manager() == this) screenParametersDidChange();
    });
  };
  // Both signals are watched because the available area can change alone, for example when a
  // taskbar or dock is resized, while the screen keeps its full geometry.
  auto watch_screen = [this, screens_changed](QScreen* screen) {
    screen_connections_.push_back(connect(screen, &QScreen::availableGeometryChanged, this, screens_changed));
    screen_connections_.push_back(connect(screen, &QScreen::geometryChanged, this, screens_changed));
  };
  for (QScreen* screen : QGuiApplication::screens()) watch_screen(screen);
  // A screen plugged in later gets the same two connections as those present at start. Without
  // watch_screen here, its later size changes would go unnoticed.
  screen_connections_.push_back(connect(qApp, &QGuiApplication::screenAdded, this, [watch_screen, screens_changed](QScreen* screen) {
    watch_screen(screen);
    screens_changed();
  }));
  screen_connections_.push_back(connect(qApp, &QGuiApplication::screenRemoved, this, screens_changed));
  // The stored layout is migrated before the palette windows are installed below and before
  // ensurePanel can read a saved frame.
  migrate_palette_layout_2326(defaults_);
  migrate_stacked_frames_3132(defaults_);
  install_active_document_source();
  installBrushesPaletteWindow(*this);
  installSymbolsPaletteWindow(*this);
}

// The callbacks are cut first, so that deleting panels, which can move the focus, does not call
// back into a manager being torn down. The screen connections need no line here: they use this as
// their context object, and Qt ends them with it.
WexoPaletteManager::~WexoPaletteManager() {
  for (std::uint64_t id : activation_observers_) WexoAppActivation::shared().remove_observer(id);
  disconnect(focus_connection_);
  // Panels are owned by this map and deleted by hand.
  for (auto& [name, panel] : panels_) delete panel;
  panels_.clear();
  // Leaving the list must come before install_active_document_source(), which then installs the
  // next newest manager, or clears the sources if this was the last.
  std::erase(managers(), this);
  leave(this);
  install_active_document_source();
}

WexoPaletteManager& WexoPaletteManager::shared() {
  // The constructor adds the new manager to managers(), so the result of new is not kept here and
  // the next line finds it.
  if (!current_manager()) new WexoPaletteManager(platform::UserDefaults::shared());
  return *current_manager();
}

// Unlike shared(), this creates nothing and returns null when there is no manager.
WexoPaletteManager* WexoPaletteManager::existing() { return current_manager(); }

WexoPaletteHost& WexoPaletteHost::shared() { return WexoPaletteManager::shared(); }

// ---- Registry ----

const std::vector<std::string>& WexoPaletteManager::paletteNames() { return wexo_palette_names(); }

// An unknown name counts as hosted because makePaletteContent() falls back to the Tools content
// for it. A known name needs a root of its own.
bool WexoPaletteManager::hostsContent(std::string_view name) {
  return !wexo_palette_spec(name) || has_palette_root(name);
}

QWidget* WexoPaletteManager::makePaletteContent(const std::string& name) {
  const WexoPaletteSpec* spec = wexo_palette_spec(name);
  // Any name the registry does not know hosts the Tools content; every
  // registered row names its view.
  const std::string shown = spec ? name : std::string("Tools");
  QWidget* content = make_palette_root(*this, shown);
  // The chrome gets the requested name, not the fallback: an unregistered "Foo" shows the Tools
  // content inside chrome made for "Foo".
  auto* chrome = new WexoPaletteChromeView(*this, name, content);
  if (spec && spec->dark_backing) chrome->setProperty("wexoDarkBacking", true);
  return chrome;
}

WexoPalettePanel* WexoPaletteManager::panel(const std::string& name) const {
  auto it = panels_.find(name);
  return it == panels_.end() ? nullptr : it->second;
}

// Returns the registered panel, or builds one. The order matters for a new one: size limits are
// set before placement, which clamps to them, and the frame callback is connected after placement,
// so the first moves do not pass through persistFrame().
WexoPalettePanel* WexoPaletteManager::ensurePanel(const std::string& name, QWidget* reference) {
  if (WexoPalettePanel* existing = panel(name)) return existing;
  WexoPalettePanel* panel = makePalettePanel(name, makePaletteContent(name));
  if (std::optional<WexoPaletteSizeLimits> limits = wexo_palette_size_limits(name)) {
    panel->setMinimumSize(static_cast<int>(limits->minimum.width), static_cast<int>(limits->minimum.height));
    panel->setMaximumSize(static_cast<int>(limits->maximum.width), static_cast<int>(limits->maximum.height));
  }
  const bool placed_by_default = place_new_panel(panel, name, reference);
  // Weak pointers, because the panel or the reference window can be deleted before the posted turn
  // runs.
  QPointer<WexoPalettePanel> weak(panel);
  QPointer<QWidget> weak_reference(reference);
  platform::main_queue_post([this, weak, name, weak_reference, placed_by_default] {
    if (weak && current_manager() == this) fitNewPanel(weak, name, weak_reference, placed_by_default);
  });
  panel->on_frame_changed = [this, weak, name] {
    if (weak) persistFrame(weak, name);
  };
  // Waits one turn so that handKeyboardBackIfIdle() judges the key window and focus widget as they
  // stand after the switch, not in the middle of it.
  panel->on_became_key = [this, weak] {
    platform::main_queue_post([this, weak] {
      if (weak && current_manager() == this) handKeyboardBackIfIdle(weak);
    });
  };
  panels_[name] = panel;
  return panel;
}

// Returns true when the panel took its default place, false when a saved frame was restored. The
// first fit receives this answer, so it can tell the two apart.
bool WexoPaletteManager::place_new_panel(WexoPalettePanel* panel, const std::string& name, QWidget* reference) {
  // Runs once per set of defaults: the saved Tools frame is dropped and the flag stops it from
  // being dropped again, so a position saved afterwards survives.
  if (name == "Tools" && !defaults_.get_bool("WexoToolsPlacementMigrated.2183", false)) {
    defaults_.remove(palette_frame_key(name));
    defaults_.set("WexoToolsPlacementMigrated.2183", true);
  }
  // A first size from the content, so the edge place below uses it; the
  // first fit of the next turn sets the final size.
  if (QLayout* layout = panel->layout()) layout->activate();
  // The maximum is applied last. With a minimum width of 240 and a maximum of 400, a hint of 200
  // becomes 240 and one of 500 becomes 400.
  const QSize hint = panel->sizeHint().expandedTo(panel->minimumSize()).boundedTo(panel->maximumSize());
  if (hint.isValid() && hint.width() > 1 && hint.height() > 1) panel->resize(hint);
  bool placed_by_default = true;
  const std::string key = palette_frame_key(name);
  if (defaults_.contains(key)) {
    const WexoRect saved = rect_from_string(defaults_.get_string(key, ""));
    // Both sides must exceed 10, so a saved 10 by 300 frame is passed over and the default place
    // is used.
    if (saved.width > 10 && saved.height > 10) {
      if (frameIsMostlyOnScreen(saved)) {
        // Clears any pending skip before the restore. keepOnScreen() may set it again if it has to
        // pin the panel.
        panel->wexo_skip_next_frame_save = false;
        set_window_frame(panel, saved);
        keepOnScreen(panel, reference);
        placed_by_default = false;
      } else {
        // The user-placed mark goes together with the off-screen frame. Left behind, it would make
        // settleAfterShow() treat the new default place as the user's choice and skip the tiling.
        defaults_.remove(key);
        defaults_.remove(palette_user_placed_key(name));
      }
    }
  }
  if (placed_by_default) place_at_edge(panel, name, reference);
  // Runs for restored frames too, since the fixed width overrides a saved one. It follows
  // placement because widening may push the panel off the screen, which applyControlPaletteWidth()
  // then corrects.
  if (name == "Control Palette") applyControlPaletteWidth(panel, reference);
  // These four keep their exact edge place. Others are shifted away from visible palettes, and a
  // restored frame is not shifted at all.
  if (placed_by_default && name != "Tools" && name != "Swatches" && name != "Layers" && name != "Control Palette") {
    cascade_from_other_palettes(panel);
  }
  return placed_by_default;
}

// Uses the panel's current size for both the area and the origin, so the size has to be set before
// this call. Without a screen the panel does not move.
void WexoPaletteManager::place_at_edge(WexoPalettePanel* panel, const std::string& name, QWidget* reference) {
  std::optional<WexoScreen> screen = screen_for_placement(reference);
  if (!screen) return;
  const WexoRect frame = window_frame(panel);
  std::optional<WexoRect> document;
  if (reference) document = placement_frame(reference);
  const WexoRect area = palette_edge_area(paletteArea(screen->visible, reference), document, frame.size());
  set_window_origin(panel, palette_edge_origin(wexo_palette_creation_edge(name), frame.size(), area));
}

void WexoPaletteManager::cascade_from_other_palettes(WexoPalettePanel* panel) {
  std::optional<WexoScreen> screen = wexo_screen_of(panel->screen());
  if (!screen) screen = wexo_main_screen();
  if (!screen) return;
  std::vector<WexoRect> others;
  for (const auto& [name, other] : panels_) {
    // Only visible panels from panels_ count; self-managed windows are not considered here.
    if (other != panel && other->isVisible()) others.push_back(window_frame(other));
  }
  set_window_origin(panel, cascade_from_others(window_frame(panel), others, screen->visible));
}

// Shows a palette for the active document's window, with the given window as fallback. An existing
// panel is checked again here because the screens may have changed since it was last placed.
// Self-managed palettes leave early, so no visibility is stored for them here.
void WexoPaletteManager::showPalette(const std::string& name, QWidget* window) {
  // A window another part builds shows itself.
  if (const auto it = self_managed_.find(name); it != self_managed_.end() && it->second.show) {
    it->second.show();
    return;
  }
  QWidget* reference = documentWindow(window);
  WexoPalettePanel* panel = ensurePanel(name, reference);
  if (!frameIsMostlyOnScreen(window_frame(panel))) {
    placeAtDefault(panel, name, window);
  } else {
    keepOnScreen(panel, window);
  }
  if (QLayout* layout = panel->layout()) layout->activate();
  if (panel->isVisible()) {
    panel->order_front();
  } else {
    // The panel is ordered front fully transparent and gets its opacity back a turn later, so its
    // first layout is not seen. A panel at 0.9 returns to 0.9; one already at 0, perhaps hidden
    // again before that turn ran, gets 1.0 instead of staying invisible.
    const double target = panel->windowOpacity() > 0 ? panel->windowOpacity() : 1.0;
    panel->setWindowOpacity(0);
    panel->order_front();
    QPointer<WexoPalettePanel> weak(panel);
    platform::main_queue_post([weak, target] {
      if (weak) weak->setWindowOpacity(target);
    });
  }
  // Must follow order_front(), since attach() ignores a palette that is not visible.
  attach(panel, reference);
  QPointer<WexoPalettePanel> weak(panel);
  QPointer<QWidget> weak_reference(reference);
  platform::main_queue_post([this, weak, name, weak_reference] {
    if (weak && current_manager() == this) settleAfterShow(weak, name, weak_reference);
  });
  // The store writes these with its other changes (at once, or after its
  // write-behind interval and at quit); a flush here would write and sync
  // the file once per palette, which made Tab over a dozen palettes slow.
  defaults_.set(palette_visible_key(name), true);
  // Undoes the mark hidePalette() sets when this palette is closed.
  if (name == "Control Palette") defaults_.set("WexoOptionsBarUserClosed", false);
  on_show(name);
}

void WexoPaletteManager::on_show(const std::string& name) {
  std::shared_ptr<WexoDocManager> doc = activeDoc();
  if (!doc) return;
  if (name == "Layers") {
    doc->tools().bind_layers_engine();
  } else if (name == "Navigator") {
    // Adding one gives the nonce a value different from the last, which signals a refresh even
    // though nothing else has changed.
    doc->palettes().svg_bottom_panel_sui_vm()->svg_navigator_refresh_nonce.set(
        doc->palettes().svg_bottom_panel_sui_vm()->svg_navigator_refresh_nonce() + 1);
  }
}

// Handles three kinds of window in turn: a registered panel, a self-managed one, and a stray panel
// found by its title. Only the registered kind has its frame and visibility stored here.
void WexoPaletteManager::hidePalette(const std::string& name) {
  if (name == "Control Palette") {
    defaults_.set("WexoOptionsBarUserClosed", true);
    defaults_.flush();
  }
  QWidget* window = panel(name);
  auto self = self_managed_.find(name);
  if (!window && self != self_managed_.end() && self->second.panel) window = self->second.panel();
  if (!window) window = findPalettePanel(name);
  // Read before hiding, because afterwards the window is no longer key and the keyboard would not
  // be returned to the document.
  const bool was_key = window && window == wexo_key_window();
  if (panel(name)) {
    hidePaletteAndPersist(name);
  } else {
    // hidePaletteAndPersist() finishes edits for registered panels; this branch has to do it
    // itself, before the window goes away.
    finishPaletteEdits(name);
    if (self != self_managed_.end()) {
      if (self->second.hide) self->second.hide();
    } else if (WexoPalettePanel* stray = findPalettePanel(name)) {
      stray->order_out();
    }
  }
  returnKeyboardIfNeeded(was_key);
}

// A panel already hidden changes nothing in the defaults. The frame is written directly, so a
// pending wexo_skip_next_frame_save does not hold it back, and open edits are finished while the
// panel is still on screen.
void WexoPaletteManager::hidePaletteAndPersist(const std::string& name) {
  WexoPalettePanel* p = panel(name);
  if (!p || !p->isVisible()) return;
  defaults_.set(palette_frame_key(name), rect_string(window_frame(p)));
  finishPaletteEdits(name);
  p->order_out();
  WexoChildWindows::shared().remove_child(p);
  defaults_.set(palette_visible_key(name), false);
}

void WexoPaletteManager::togglePalette(const std::string& name) {
  QWidget* target = window_of(activeDoc());
  if (!target) target = wexo_main_window();
  if (isPaletteVisible(name)) {
    hidePalette(name);
  } else {
    showPalette(name, target);
  }
}

// Searches in the same order as hidePalette(), so togglePalette() judges the window that would be
// hidden. A self-managed palette whose window does not exist yet falls through to the search by
// title.
bool WexoPaletteManager::isPaletteVisible(const std::string& name) const {
  if (WexoPalettePanel* p = panel(name)) return p->isVisible();
  if (auto self = self_managed_.find(name); self != self_managed_.end() && self->second.panel) {
    if (QWidget* window = self->second.panel()) return window->isVisible();
  }
  if (WexoPalettePanel* stray = findPalettePanel(name)) return stray->isVisible();
  return false;
}

// Looks at panels_ alone, so self-managed and stray windows count as not visible.
bool WexoPaletteManager::isRegisteredPanelVisible(const std::string& name) const {
  WexoPalettePanel* p = panel(name);
  return p && p->isVisible();
}

void WexoPaletteManager::returnKeyboardIfNeeded(bool wasKey) {
  if (!wasKey) return;
  QWidget* window = window_of(activeDoc());
  // A document with an attached sheet is left alone, so the sheet keeps the keyboard.
  if (window && !has_attached_sheet(window)) handKeyboardToDocument();
}

void WexoPaletteManager::confirmResetAllPalettes(QWidget* relativeTo) {
  if (!relativeTo) relativeTo = window_of(activeDoc());
  if (!relativeTo) relativeTo = wexo_main_window();
  // The question comes to the front even when Korvi is in the background.
  if (relativeTo && QGuiApplication::applicationState() != Qt::ApplicationActive) {
    relativeTo->raise();
    relativeTo->activateWindow();
  }
  QMessageBox alert(QMessageBox::Warning, "Korvi", "Reset all palettes to their default layout?", QMessageBox::NoButton);
  alert.setInformativeText(
      "Every palette returns to its factory position, size and visibility, and the ones outside the standard "
      "workspace are closed. This cannot be undone.");
  QPushButton* ok = alert.addButton("OK", QMessageBox::DestructiveRole);
  // A push button in a dialog is auto-default in Qt and can become the default when focused.
  // Switching that off for OK keeps Return on Cancel unless the user chooses otherwise.
  ok->setAutoDefault(false);
  ok->setDefault(false);
  QPushButton* cancel = alert.addButton("Cancel", QMessageBox::RejectRole);
  alert.setDefaultButton(cancel);
  alert.setEscapeButton(cancel);
  alert.setWindowModality(Qt::ApplicationModal);
  alert.exec();
  // Only a click on OK resets. Escape counts as Cancel through the escape button set above.
  if (alert.clickedButton() == ok) resetAllPalettes(relativeTo);
}

// A second registration under the same name replaces the first.
void WexoPaletteManager::registerSelfManaged(const std::string& name, SelfManagedPalette palette) {
  self_managed_[name] = std::move(palette);
}

std::span<const std::string_view> WexoPaletteManager::menuActions() { return menu_action_names(); }

// Returns false when the action is not in the table and nothing was done. Cancelling the reset
// question still returns true, because the action was handled.
bool WexoPaletteManager::performMenuAction(std::string_view action) {
  const MenuAction* found = nullptr;
  for (const MenuAction& a : menu_action_table()) {
    if (a.action == action) found = &a;
  }
  if (!found) return false;
  const bool over_key_window = found->palette && found->palette->actions.over_key_window;
  QWidget* target = window_of(activeDoc());
  // The key window is considered only when there is no document window and the palette's spec
  // allows it; the main window comes last.
  if (!target && over_key_window) target = wexo_key_window();
  if (!target) target = wexo_main_window();
  if (!found->palette) {
    confirmResetAllPalettes(target);
    return true;
  }
  const std::string name(found->palette->name);
  if (found->show) {
    showPalette(name, target);
  } else if (!over_key_window) {
    // togglePalette() picks its own target and does not consider the key window. That is why
    // palettes shown over a key window are toggled by the two branches below, which pass on the
    // target found here.
    togglePalette(name);
  } else if (isPaletteVisible(name)) {
    hidePalette(name);
  } else {
    showPalette(name, target);
  }
  return true;
}

void WexoPaletteManager::setFinishEditsHook(const std::string& name, std::function<void()> hook) {
  finish_edits_hooks_[name] = std::move(hook);
}

// A name without a hook, or with an empty one, is skipped; calling an empty std::function would
// throw.
void WexoPaletteManager::finishPaletteEdits(const std::string& name) {
  auto it = finish_edits_hooks_.find(name);
  if (it != finish_edits_hooks_.end() && it->second) it->second();
}

// ---- Lookups ----

std::shared_ptr<WexoDocManager> WexoPaletteManager::frontDocumentManager(const WexoDocManager* excluding) const {
  if (WexoDocWindowController* main = document_window_of(wexo_main_window())) {
    std::shared_ptr<WexoDocManager> doc = main->document()->doc_gui;
    if (doc.get() != excluding) return doc;
  }
  // Found among the windows brought to the front: every menu and palette
  // is a window too, and listing them all cost each call.
  QWidget* front = wexo_front_window_where([excluding](QWidget* window) {
    WexoDocWindowController* controller = document_window_of(window);
    return controller && controller->isVisible() && !controller->isMinimized() &&
           controller->document()->doc_gui.get() != excluding;
  });
  return front ? document_window_of(front)->document()->doc_gui : nullptr;
}

bool WexoPaletteManager::isAnyFilePanelVisible() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (is_file_panel(top) && top->isVisible()) return true;
  }
  return false;
}

// The argument is used only when the active document has no window. If the window chosen is a
// palette or a file panel, the result is null, which keeps palettes from being placed against or
// attached to each other.
QWidget* WexoPaletteManager::documentWindow(QWidget* fallback) const {
  QWidget* window = nullptr;
  if (std::shared_ptr<WexoDocManager> doc = activeDoc(); doc && doc->document().current_vc())
    window = doc->document().current_vc()->window();
  if (!window) window = fallback;
  if (!window) window = wexo_main_window();
  if (!window || is_palette(window) || is_file_panel(window)) return nullptr;
  return window;
}

// ---- Upkeep ----

bool WexoPaletteManager::frameIsMostlyOnScreen(const WexoRect& frame) {
  const std::vector<WexoRect> visible = wexo_visible_frames();
  return frame_is_mostly_on_screen(frame, visible);
}

std::optional<WexoRect> WexoPaletteManager::screenForFrame(const WexoRect& frame, QWidget* fallback) {
  return wexo_visible_frame_for(frame, fallback);
}

WexoRect WexoPaletteManager::paletteArea(const WexoRect& visible, QWidget* reference) const {
  return palette_area_below_chrome(visible, window_chrome(documentWindow(reference)));
}

// Moves the window only if keep_on_screen() asks for it. A pinned move is temporary and leaves the
// stored frame alone; another move is stored at once under the window title, which therefore has
// to match the palette name.
void WexoPaletteManager::keepOnScreen(QWidget* window, QWidget* relativeTo) {
  if (!window) return;
  const WexoRect frame = window_frame(window);
  std::optional<WexoRect> visible = screenForFrame(frame, relativeTo);
  if (!visible) return;
  const WexoKeptOnScreen kept = keep_on_screen(frame, *visible);
  if (!kept.moved) return;
  auto* palette = dynamic_cast<WexoPalettePanel*>(window);
  // Set before the move, because the move itself triggers the frame change that persistFrame()
  // must ignore.
  if (kept.pinned && palette) palette->wexo_skip_next_frame_save = true;
  set_window_origin(window, kept.origin);
  if (!kept.pinned) defaults_.set(palette_frame_key(window->windowTitle().toStdString()), rect_string(window_frame(window)));
}

void WexoPaletteManager::applyControlPaletteWidth(WexoPalettePanel* p, QWidget* relativeTo) {
  if (!p) return;
  const int width = static_cast<int>(kControlPaletteWidth);
  p->setMinimumWidth(width);
  // Equal minimum and maximum widths fix the width at 900, while the height stays free: a maximum
  // height of 1200 is raised to 4000, and a larger one is kept.
  p->setMaximumSize(width, std::max(p->maximumHeight(), 4000));
  if (std::fabs(p->width() - kControlPaletteWidth) <= 0.5) return;
  p->resize(width, p->height());
  keepOnScreen(p, relativeTo);
}

// The mark is stored by title and read by name in settleAfterShow(), where it stops the automatic
// tiling. Other windows and untitled panels are ignored.
void WexoPaletteManager::markUserPlaced(QWidget* window) {
  auto* palette = dynamic_cast<WexoPalettePanel*>(window);
  if (!palette || palette->title().empty()) return;
  defaults_.set(palette_user_placed_key(palette->title()), true);
}

WexoPalettePanel* WexoPaletteManager::findPalettePanel(const std::string& title) const {
  for (WexoPalettePanel* p : allPalettePanels()) {
    if (p->title() == title) return p;
  }
  return nullptr;
}

// Asks Qt for the top-level widgets instead of reading panels_, so panels made elsewhere and
// hidden ones are included.
std::vector<WexoPalettePanel*> WexoPaletteManager::allPalettePanels() {
  std::vector<WexoPalettePanel*> list;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* p = dynamic_cast<WexoPalettePanel*>(top)) list.push_back(p);
  }
  return list;
}

std::vector<WexoRect> WexoPaletteManager::visiblePaletteFrames(const QWidget* excluding) const {
  std::vector<WexoRect> frames;
  for (WexoPalettePanel* p : allPalettePanels()) {
    if (p != excluding && p->isVisible()) frames.push_back(window_frame(p));
  }
  return frames;
}

bool WexoPaletteManager::palettesAttachToWindow() const {
  const nlohmann::json value = defaults_.get_json("WexoPalettesAttachToWindow");
  // Only a stored false turns attaching off; a value that is not a boolean counts as true.
  return !value.is_boolean() || value.get<bool>();
}

void WexoPaletteManager::attach(QWidget* palette, QWidget* documentWindow) {
  if (!palettesAttachToWindow() || !documentWindow || !palette || palette == documentWindow || !palette->isVisible()) {
    return;
  }
  // A palette already under this document is left as it is, which makes repeated calls harmless
  // and does not set its level again.
  if (WexoChildWindows::shared().parent_of(palette) == documentWindow) return;
  WexoChildWindows::shared().add_child(documentWindow, palette);
  set_window_level(palette, wexo_level::floating);
}

// ---- Placement, restore and reset ----

void WexoPaletteManager::placeAtDefault(WexoPalettePanel* p, const std::string& name, QWidget* window) {
  if (!p) return;
  defaults_.remove(palette_user_placed_key(name));
  place_at_edge(p, name, window);
  if (!wexo_palette_is_anchored(name)) {
    enqueueCanonicalPlacement(name, p);
    return;
  }
  if (std::optional<skiabridge::WexoPoint> origin = anchoredOrigin(name, p, window)) set_window_origin(p, *origin);
  defaults_.set(palette_frame_key(name), rect_string(window_frame(p)));
}

void WexoPaletteManager::persistFrame(WexoPalettePanel* p, const std::string& name) {
  if (!p) return;
  // The flag covers one frame change and is cleared on use, so the next move by the user is saved
  // again.
  if (p->wexo_skip_next_frame_save) {
    p->wexo_skip_next_frame_save = false;
    return;
  }
  // The move a placement pass already stored comes back as a frame change;
  // writing the same frame again would cost a file write per palette.
  const std::string key = palette_frame_key(name);
  std::string frame = rect_string(window_frame(p));
  if (defaults_.get_string(key, "") == frame) return;
  defaults_.set(key, std::move(frame));
}

// Brings the panel back on screen now and tiles it one turn later. Tiling is skipped for a panel
// the user placed and for one still waiting for canonical placement, whose position is not final
// yet.
void WexoPaletteManager::settleAfterShow(WexoPalettePanel* p, const std::string& name, QWidget* reference) {
  if (!p) return;
  keepOnScreen(p, reference);
  QPointer<WexoPalettePanel> weak(p);
  platform::main_queue_post([this, weak, name] {
    if (!weak || current_manager() != this) return;
    if (defaults_.get_bool(palette_user_placed_key(name), false) || isPendingCanonical(weak)) return;
    tileAwayFromOverlap(weak, name);
  });
}

// Each check is a reason for the palette to keep the keyboard, and the document gets it only when
// none applies: text being edited, a focus widget that claims it through a property, an open font
// list or a popover. A widget without the property reads as false.
void WexoPaletteManager::handKeyboardBackIfIdle(WexoPalettePanel* p) {
  if (!p) return;
  // Another window took the keyboard since (a later palette shown, the
  // document itself): it is no longer this palette's to give back.
  if (p != wexo_key_window()) return;
  if (is_editing_text(p)) return;
  if (QWidget* focus = p->focusWidget(); focus && focus->property("wexo_ownsListKeyChords").toBool()) return;
  // A view that asked for the keyboard itself (the options bar on a focus request).
  if (QWidget* focus = p->focusWidget(); focus && focus->property("wexo_keepsKeyboard").toBool()) return;
  if (fontFamilyListOpen) return;
  if (hasVisiblePopover(p) || isAnyPopoverShowing()) return;
  handKeyboardToDocument();
}

}  // namespace brenlow
