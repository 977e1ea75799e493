/*
 * Keeps a window's proof state, its raster document and its canvas in step, and shares the active
 * window's state with the menu and palettes. A choice from the menu goes to setProofState, which
 * stores it, hands it to the document, applies it to the canvas and then publishes it if this
 * window is the published one. Without an active window the commands change the saved settings and
 * broadcast instead. A highlighted menu row is laid over the published window's proof in applyTo
 * and is not stored. A chosen proof that fails to load comes back through switchOff.
 */
#include "Brenlow/doc-manager/WexoColorProofRoad.h"

#include <QFileDialog>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <string>
#include <vector>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoWindowView.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/models/window-controller/WexoProofPreview.h"
#include "Brenlow/windowing/palette_host.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include <QAction>
#include <QMenu>
#include "Brenlow/models/menus/menu_localisation.h"

namespace brenlow {

namespace {

// Real profiles are at most a few megabytes.
constexpr std::size_t kMaxProfileBytes = std::size_t(64) << 20;

// The window whose state is published; compared, never followed.
const WexoWindowSession*& published_window() {
  static const WexoWindowSession* window = nullptr;
  return window;
}

void save_settings(const utilities::CRSettings& settings) { utilities::CRPrefUIObj::shared().set_settings(settings); }

// One instance for the process; it remembers what was last observed, so publish can tell whether a
// notification is due.
WexoProofSync& proof_sync() {
  static WexoProofSync sync;
  return sync;
}

// The palettes' proof shields and the like follow the active window's proof.
void post_proof_changed() { platform::NotificationCenter::shared().post("WexoLUTPreviewChanged"); }

}  // namespace

bool WexoColorProofRoad::published() const { return published_window() == &manager_; }

// The old state is read before the new one is stored, because the comparison below decides whether
// the document is told at all.
void WexoColorProofRoad::setProofState(const WexoProofState& state) {
  const WexoProofState old = manager_.view().proof_state();
  manager_.view().set_proof_storage(state);
  if (!(state == old) && manager_.has_raster_document()) {
    // A file path goes to the document for the custom preset alone; the other presets send an
    // empty one.
    const std::string path = state.preset == WexoLUTPreset::custom ? state.customPath : std::string();
    // The document counts as edited when its model reports a change, so a state it already held
    // leaves the edit count as it is.
    if (manager_.raster().divuz_model()->setColorProofPreset(std::string(lut_preset_raw_value(state.preset)), path,
                                                             state.on) &&
        manager_.document().xdoc())
      manager_.document().xdoc()->updateChangeCount(WexoChangeKind::done);
  }
  // Applying can fail and switch the proof off again. Titles and the published copy come
  // afterwards and read the state back from the view, so they show the result and not the request.
  applyToViews();
  manager_.view().sync_window_titles();
  if (published()) publish(&manager_);
}

void WexoColorProofRoad::applyToViews() { applyTo(manager_.canvas()); }

// Works out what to show from the window's state and the hovered row, then sets the canvas to a
// profile, a LUT or neither. The canvas holds the two separately, so each branch also resets the
// one it does not use.
void WexoColorProofRoad::applyTo(skiabridge::WexoSkiaView* view) {
  if (!view) return;
  const bool raster = manager_.has_raster_document();
  // A hover counts for the published window alone; another window that is applied meanwhile keeps
  // showing its own proof.
  const std::optional<WexoLUTHover> hover = published() ? WexoLUTHover::current() : std::nullopt;
  const WexoProofShow show = proof_show_for(manager_.view().proof_state(), hover, raster, manager_.view().settings(),
                                            manager_.view().look_folders());
  auto clear = [view] {
    view->colourProof().setDisplayProfileOverride({});
    view->colourProof().setLUTPreviewPath("", false, nullptr);
  };
  switch (show.kind) {
    case WexoProofShow::Kind::clear:
      clear();
      return;
    case WexoProofShow::Kind::profile: {
      // Assign or Convert to Profile is previewing the document's profile.
      if (manager_.raster().divuz_model()->modes().iccProfilePreviewArmed()) return clear();
      std::vector<std::uint8_t> bytes;
      // An empty file is treated like one that cannot be read, so an empty override is not taken
      // for a loaded profile.
      if (platform::read_file(show.path, &bytes, nullptr, kMaxProfileBytes) && !bytes.empty()) {
        view->colourProof().setDisplayProfileOverride(bytes);
        view->colourProof().setLUTPreviewPath("", false, nullptr);
        return;
      }
      clear();
      // A failed hover just leaves the canvas without a proof. A failed choice is switched off
      // before the message appears, so applying the view again while it is up does not repeat the
      // failure.
      if (!show.hovering) {
        switchOff();
        WexoErrorWindow::report("The Color Proof profile could not be loaded.");
      }
      return;
    }
    case WexoProofShow::Kind::lut: {
      view->colourProof().setDisplayProfileOverride({});
      std::string error;
      // Leaves on success, and also when a hovered LUT failed. What remains below is a chosen LUT
      // that could not be loaded.
      if (view->colourProof().setLUTPreviewPath(show.path, !show.path.empty(), &error) || show.hovering) return;
      switchOff();
      WexoErrorWindow::report(error.empty() ? std::string("The Color Proof LUT could not be loaded.") : error);
      return;
    }
  }
}

void WexoColorProofRoad::adoptDocumentProof() {
  if (!manager_.has_raster_document()) return;
  skiabridge::RasterSession& model = *manager_.raster().divuz_model();
  // An empty preset name means that the document carries no proof of its own, so the window's
  // state is written into it below.
  if (!model.colorProofPreset().empty()) {
    manager_.view().set_proof_storage(WexoProofState::restore(model.colorProofPreset(), model.colorProofPath(),
                                                              model.colorProofEnabled(), manager_.view().settings(),
                                                              manager_.view().look_folders()));
  } else {
    const WexoProofState state = manager_.view().proof_state();
    manager_.view().set_proof_storage(state);
    // The result is not used and no change is counted here, unlike in setProofState: taking on the
    // window's proof when a document is bound is not an edit by the user.
    model.setColorProofPreset(std::string(lut_preset_raw_value(state.preset)),
                              state.preset == WexoLUTPreset::custom ? state.customPath : std::string(), state.on);
  }
  if (published()) publish(&manager_);
  applyToViews();
  manager_.view().sync_window_titles();
}

// Turns the proof off but keeps its preset and path, so that toggle can bring the same one back.
// It neither applies the view nor counts an edit; applyTo, which calls it, has already dealt with
// the canvas or reports the failure next.
void WexoColorProofRoad::switchOff() {
  WexoProofState state = manager_.view().proof_state();
  // Already off means nothing to store or publish, so repeated failures end here.
  if (!state.on) return;
  state.on = false;
  manager_.view().set_proof_storage(state);
  if (manager_.has_raster_document())
    manager_.raster().divuz_model()->setColorProofPreset(std::string(lut_preset_raw_value(state.preset)),
                                                         state.preset == WexoLUTPreset::custom ? state.customPath : "",
                                                         false);
  if (!published()) return;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  // This runs in the middle of applyTo, and publishing can post a notification to observers.
  // Queueing it lets the current work finish first. The pointer is weak because the window may be
  // gone by the time the block runs.
  platform::main_queue_post([weak] {
    if (auto self = weak.lock()) publish(self.get());
  });
}

// Passing null clears the published state, after which the menu falls back to the settings. The
// state is copied from the window's view, so it must be stored there before this is called.
void WexoColorProofRoad::publish(WexoWindowSession* window) {
  published_window() = window;
  WexoProofState::active() = window ? std::optional(window->view().proof_state()) : std::nullopt;
  // The notification goes out only when observe reports a difference, so publishing an unchanged
  // state is quiet.
  if (proof_sync().observe(window, WexoProofState::active())) post_proof_changed();
}

// forget runs for every released window, published or not. The published pointer is compared by
// address, so it has to be cleared before that address can belong to another session.
void WexoColorProofRoad::released(const WexoWindowSession* window) {
  proof_sync().forget(window);
  if (published_window() == window) publish(nullptr);
}

// Applies the proof again in each open document without storing anything in the windows. It does
// not go through publish, so it posts the notification itself.
void WexoColorProofRoad::broadcast() {
  WexoNewDocumentController* documents = WexoNewDocumentController::shared();
  for (Document* document : documents ? documents->documents() : std::vector<Document*>{}) {
    // A document without its window interface has no canvas to apply to.
    if (!document || !document->doc_gui) continue;
    document->session()->roads().color_proof().applyToViews();
    document->session()->view().sync_window_titles();
  }
  post_proof_changed();
}

// Only the switch changes; preset and path stay in the window's state, or in the settings, for the
// next time.
void WexoColorProofRoad::proofOff() {
  utilities::WexoDebugLog::log("view", "View \u25B8 Color Proof \u25B8 Off");
  if (std::shared_ptr<WexoWindowSession> window = window_session(WexoPaletteHost::shared().activeDoc())) {
    WexoProofState state = window->view().proof_state();
    state.on = false;
    window->roads().color_proof().setProofState(state);
    return;
  }
  utilities::CRSettings settings = utilities::CRPrefUIObj::shared().settings();
  settings.lut_preview = false;
  save_settings(settings);
  broadcast();
}

// Choosing a preset also turns the proof on. The window's custom path travels along with the other
// presets too, so it is still there when custom is chosen later.
void WexoColorProofRoad::chooseProofPreset(WexoLUTPreset preset) {
  utilities::WexoDebugLog::log("view", "View \u25B8 Color Proof \u25B8 " + std::string(lut_preset_raw_value(preset)));
  if (std::shared_ptr<WexoWindowSession> window = window_session(WexoPaletteHost::shared().activeDoc())) {
    std::string path = window->view().proof_state().customPath;
    const std::string chosen = utilities::CRPrefUIObj::shared().settings().lut_preview_file();
    // For the custom preset the file in the settings wins over the window's own: with a.cube in
    // the settings and b.cube in the window, a.cube is used. The window's path stands when the
    // settings name none.
    if (preset == WexoLUTPreset::custom && !chosen.empty()) path = chosen;
    window->roads().color_proof().setProofState({preset, true, path});
    return;
  }
  utilities::CRSettings settings = utilities::CRPrefUIObj::shared().settings();
  settings.lut_preview_preset = std::string(lut_preset_raw_value(preset));
  settings.lut_preview = true;
  save_settings(settings);
  broadcast();
}

// On goes to off, and off goes to on with the remembered preset. The exception is a custom preset
// whose file cannot be resolved: the user is asked for one first.
void WexoColorProofRoad::toggle() {
  std::shared_ptr<WexoWindowSession> window = window_session(WexoPaletteHost::shared().activeDoc());
  if (!window) {
    utilities::CRSettings settings = utilities::CRPrefUIObj::shared().settings();
    settings.lut_preview = !settings.lut_preview_on();
    save_settings(settings);
    broadcast();
    return;
  }
  WexoProofState state = window->view().proof_state();
  if (state.on) {
    state.on = false;
  } else if (state.preset == WexoLUTPreset::custom &&
             !lut_preset_path(state.preset, state.customPath, window->view().settings(),
                              window->view().look_folders())) {
    // The state is left untouched here, so cancelling the panel leaves the proof off.
    chooseCustomLook(window);
    return;
  } else {
    state.on = true;
  }
  window->roads().color_proof().setProofState(state);
}

void WexoColorProofRoad::setHover(const std::optional<WexoLUTHover>& hover) {
  // The same row can be reported again as the pointer moves; stopping here avoids loading its
  // profile or LUT once more.
  if (WexoLUTHover::current() == hover) return;
  WexoLUTHover::current() = hover;
  if (std::shared_ptr<WexoWindowSession> window = window_session(WexoPaletteHost::shared().activeDoc()))
    window->roads().color_proof().applyToViews();
}

// The window may be null, in which case the chosen file becomes the settings' default proof.
// Nothing is saved unless the panel is accepted with a file.
void WexoColorProofRoad::chooseCustomLook(const std::shared_ptr<WexoWindowSession>& window) {
  auto* panel = new QFileDialog();
  panel->setWindowTitle(QObject::tr("Color Proof"));
  panel->setLabelText(QFileDialog::Accept, QObject::tr("Choose"));
  panel->setToolTip(QObject::tr("Choose the LUT file (.cube or .3dl) the Color Proof applies to the canvas"));
  panel->setFileMode(QFileDialog::ExistingFile);
  panel->setAcceptMode(QFileDialog::AcceptOpen);
  panel->setNameFilters({QObject::tr("3D LUT files (*.cube *.3dl *.CUBE *.3DL)")});
  // The callback runs later, when the panel may already have been destroyed along with its parent,
  // so it is held through a guarded pointer.
  QPointer<QFileDialog> guard(panel);
  std::weak_ptr<WexoWindowSession> weak = window;
  QWidget* parent = window ? window->document().current_vc().data() : nullptr;
  WexoPaletteHost::shared().runFilePanel(panel, parent, [guard, weak](int result) {
    if (!guard) return;
    // The names are copied out first. deleteLater then waits for the event loop, so the panel is
    // not destroyed inside its own callback; it is also called on cancel, before the early return.
    const QStringList files = guard->selectedFiles();
    guard->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty()) return;
    utilities::CRSettings settings = utilities::CRPrefUIObj::shared().settings();
    // File and preset are saved in both cases below, so the menu can offer the custom row later
    // without asking again. The settings' own on switch is set only when there is no window left
    // to take the proof.
    settings.lut_preview_path = files.front().toStdString();
    settings.lut_preview_preset = std::string("custom");
    save_settings(settings);
    if (auto self = weak.lock()) {
      self->roads().color_proof().setProofState({WexoLUTPreset::custom, true, settings.lut_preview_file()});
    } else {
      settings.lut_preview = true;
      save_settings(settings);
      broadcast();
    }
  });
}

namespace {

// View ▸ Color Proof: the rows of what ships, checked by the published
// state; the row under the pointer previews on the active window.
void fill_color_proof_menu(QMenu* menu) {
  // The menu is built anew each time it opens, so its rows and check marks follow the current
  // state; clearing deletes the old actions that the menu owns.
  menu->clear();
  const utilities::CRSettings settings = utilities::CRPrefUIObj::shared().settings();
  const WexoLookFolders folders = WexoLookFolders::standard();
  const std::optional<WexoProofState>& published = WexoProofState::active();
  // With no window published, the check marks show the settings' default proof.
  const WexoProofState state = published ? *published : WexoProofState::current(settings, folders);
  for (const WexoProofMenuRow& row : proof_menu_rows(state, settings, folders)) {
    switch (row.kind) {
      case WexoProofMenuRow::Kind::separator:
        menu->addSeparator();
        continue;
      case WexoProofMenuRow::Kind::header:
        menu->addSection(menu_text(localized_menu_title(row.title)));
        continue;
      case WexoProofMenuRow::Kind::off:
      case WexoProofMenuRow::Kind::preset:
        break;
    }
    const bool off = row.kind == WexoProofMenuRow::Kind::off;
    QAction* action = menu->addAction(menu_text(off ? localized_menu_title(row.title) : row.title));
    action->setCheckable(true);
    action->setChecked(row.checked);
    action->setEnabled(row.enabled);
    action->setProperty("wexo_proof_off", off);
    // The hover handler reads these two properties back. This one also marks a row as a proof row,
    // since section titles and separators do not carry it.
    action->setProperty("wexo_proof_preset", static_cast<int>(row.preset));
    const WexoLUTPreset preset = row.preset;
    // off and preset are captured by value because the loop's row is gone when the action fires.
    // The settings are read at that moment, so a file chosen in the meantime is noticed.
    QObject::connect(action, &QAction::triggered, action, [off, preset] {
      if (off) {
        WexoColorProofRoad::proofOff();
      } else if (preset == WexoLUTPreset::custom && utilities::CRPrefUIObj::shared().settings().lut_preview_file().empty()) {
        // Without a saved file the custom preset has nothing to apply, so the panel comes first
        // and turns the proof on itself.
        WexoColorProofRoad::chooseCustomLook(window_session(WexoPaletteHost::shared().activeDoc()));
      } else {
        WexoColorProofRoad::chooseProofPreset(preset);
      }
    });
  }
}

// The hover preview follows the highlighted row until the menu closes.
void watch_color_proof_hover(QMenu* menu) {
  QObject::connect(menu, &QMenu::hovered, menu, [](QAction* action) {
    // Rows without the preset property and disabled rows leave the last preview standing.
    if (!action || action->isSeparator() || !action->isEnabled() || !action->property("wexo_proof_preset").isValid())
      return;
    WexoLUTHover hover;
    hover.off = action->property("wexo_proof_off").toBool();
    hover.preset = static_cast<WexoLUTPreset>(action->property("wexo_proof_preset").toInt());
    WexoColorProofRoad::setHover(hover);
  });
  // Dropping the hover applies the view again, which brings back the window's own proof.
  QObject::connect(menu, &QMenu::aboutToHide, menu, [] { WexoColorProofRoad::setHover(std::nullopt); });
}

}  // namespace

WexoMenuRowCommands WexoColorProofRoad::menuCommands() {
  WexoMenuRowCommands t;
  const auto always = menu_row_always;
  t["x_toggle_lut_preview:"] = {[](WexoMenuBuilder&, const auto&, QWidget*) { WexoColorProofRoad::toggle(); },
                                always};
  t["x_color_proof_menu"] = {nullptr, always, nullptr, nullptr, [](WexoMenuBuilder&, QMenu* sub, QMainWindow*) {
                               // The rows are filled on each opening, while the hover signals
                               // belong to the menu itself and are connected once; clearing the
                               // rows does not cut them.
                               QObject::connect(sub, &QMenu::aboutToShow, sub, [sub] { fill_color_proof_menu(sub); });
                               watch_color_proof_hover(sub);
                             }};
  return t;
}

}  // namespace brenlow
