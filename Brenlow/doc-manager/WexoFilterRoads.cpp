// The window's Filter menu roads: catalogue filters and Last Filter with the
// parameter dialog, and the Filter Gallery with its dialog and the raster
// tools that outside requests run by name.

#include "Brenlow/doc-manager/WexoFilterRoads.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QMainWindow>
#include <QPointer>

#include <map>
#include <string>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/models/menus/WexoDocState.h"
#include "Brenlow/models/window-controller/WexoFilterRun.h"
#include <nlohmann/json.hpp>
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/dialogs/WexoFilterGalleryDialogWidget.h"
#include "Brenlow/dialogs/WexoFilterParamDialogWidget.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoOFXApplyProgress.h"
#include "Brenlow/dialogs/WexoOFXPluginDialogWidget.h"
#include "Brenlow/dialogs/warps/WexoLiquifyDialog.h"
#include "Brenlow/dialogs/warps/WexoPinWarpDialog.h"
#include "Brenlow/doc-manager/WexoAIFilterRoads.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/models/palettes/WexoFilterBrowserVM.h"
#include "Brenlow/models/actions/WexoActionsPlayer.h"
#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"
#include "Brenlow/models/window-controller/WexoFilterGalleryCommand.h"
#include "Brenlow/models/window-controller/WexoOFXCommands.h"
#include "Brenlow/models/window-controller/failure_reporting.h"
#include "Brenlow/windowing/palette_host.h"
#include "Brenlow/models/dialogs/WexoFilterParamValues.h"
#include "Brenlow/doc-manager/WexoUndoPosition.h"
#include "Brenlow/doc-manager/road_hooks.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/raster-facade/liquify_job.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/serial_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/filters/filter_catalog.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include <QAction>
#include <QMenu>
#include "Brenlow/models/menus/menu_localisation.h"
#include "Brenlow/models/ofx/ofx_plugin_menu_rows.h"

namespace brenlow {

namespace {

// The manager when a new floating dialog may open; null when it is gone or
// when its open dialog was brought forward instead.
std::shared_ptr<WexoWindowSession> manager_free_for_dialog(const std::weak_ptr<WexoWindowSession>& weak,
                                                        const std::string& title) {
  // The dialog slot can still hold a dialog that has already closed, so both the pointer and
  // didClose are checked. Passing a null widget asks the window to front what it has. Callers
  // treat null as "not shown" and must not build their widget before this answer, or it would have
  // no owner.
  auto self = weak.lock();
  if (!self) return nullptr;
  if (self->dialogs().aux_dialog() && !self->dialogs().aux_dialog()->didClose()) {
    self->dialogs().present_aux_dialog(nullptr, title);
    return nullptr;
  }
  return self;
}

// Once the window is gone this yields a default DocState, so the hooks that use it need no null
// case of their own.
WexoFilterRun::DocState filter_doc_state_of(const std::weak_ptr<WexoWindowSession>& weak) {
  auto self = weak.lock();
  return self ? self->roads().filter_roads().filterDocState() : WexoFilterRun::DocState{};
}

// A warp dialog whose session could not start is dropped with its sentence; no window opens.
template <typename Dialog>
void present_started(WexoWindowSession& manager, Dialog* dialog, const std::string& title) {
  // Takes over the dialog, so callers must not touch the pointer afterwards: it is either deleted
  // here or handed to the window. The error text is copied before the delete because the original
  // may live inside the dialog.
  if (!dialog->startError().empty()) {
    const std::string error = dialog->startError();
    delete dialog;
    WexoErrorWindow::report(composeFailureMessage(title, error));
    return;
  }
  // The window may dispose of the new dialog while presenting it. QPointer turns null at that
  // moment, where a raw pointer would dangle when the focus is set.
  QPointer<Dialog> shown(dialog);
  manager.dialogs().present_canvas_aux_dialog(dialog, title, dialog->undoRouter());
  // Null when an open dialog was fronted instead.
  if (shown) shown->focusCanvas();
}

}  // namespace

// Builds the filter runner on first use and returns the same one afterwards. The session reaches
// this runner through its roads, so the hooks hold the session weakly; a strong pointer in any of
// them would form a cycle and keep a closed window alive. Each hook locks again on its own call
// and falls back to doing nothing, or to a neutral answer, when the window has gone.
WexoFilterRun& WexoFilterRoads::filterRun() {
  if (filterRun_) return *filterRun_;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoFilterRun::Hooks hooks;
  hooks.model = [weak] { return divuz_model_of(weak); };
  hooks.docState = [weak] { return filter_doc_state_of(weak); };
  // The explicit return type matters: without it the lambda would deduce a value type and try to
  // copy the shared defaults.
  hooks.defaults = []() -> platform::UserDefaults& { return platform::UserDefaults::shared(); };
  hooks.foregroundRGB = [weak] { return foreground_rgb_of(weak); };
  hooks.backgroundRGB = [weak] { return background_rgb_of(weak); };
  hooks.visibleImageRect = [weak] { return visible_image_rect_of(weak); };
  // The result tells the runner whether its dialog really opened. On false the dialog object is
  // dropped and this hook has neither kept nor called the closed callback.
  hooks.presentDialog = [weak](std::shared_ptr<WexoFilterParamDialog> dialog, const std::string& title,
                               std::function<void()> closed) {
    auto self = manager_free_for_dialog(weak, title);
    if (!self) return false;
    self->dialogs().present_aux_dialog(new WexoFilterParamDialogWidget(std::move(dialog)), title, std::move(closed));
    return true;
  };
  hooks.closeDialog = [weak] {
    if (auto self = weak.lock()) self->dialogs().close_aux_dialog();
  };
  hooks.reportError = [](const std::string& text) { WexoErrorWindow::report(text); };
  hooks.refreshUndoTitles = [weak] {
    if (auto self = weak.lock()) self->document().undo_position().refreshTitles();
  };
  hooks.isRecording = [] { return WexoActionsStore::shared().isRecording(); };
  hooks.isPlaying = [] { return WexoActionsPlayer::shared().isPlaying(); };
  hooks.recordStep = [](const std::string& tool, const nlohmann::json& args, const std::string& label,
                        bool dialogCapable) { WexoActionsStore::shared().recordStepTool(tool, args, label, dialogCapable); };
  // Read at the moment the runner asks, not when the hooks are built, so it reflects the keys held
  // during that command.
  hooks.altHeld = [] { return (QGuiApplication::keyboardModifiers() & Qt::AltModifier) != 0; };
  hooks.noteRecent = [](const std::string& id) { WexoFilterBrowserVM::noteRecent(id); };
  hooks.processingChanged = [weak](bool processing) { note_processing(weak, processing); };
  // The answer arrives through the callback: 1 with a path when a file was picked, 0 with an empty
  // path otherwise. A vanished window or panel also answers 0, so a caller waiting for its map is
  // not left hanging.
  hooks.chooseMapFile = [weak](const std::string& message, const std::string& prompt,
                               std::function<void(int response, const std::string& path)> chosen) {
    auto self = weak.lock();
    if (!self) {
      chosen(0, {});
      return;
    }
    // The panel has no parent, so nothing else deletes it; the completion below does that once the
    // choice is read.
    auto* panel = new QFileDialog();
    panel->setWindowTitle(QString::fromStdString(prompt));
    panel->setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
    panel->setLabelText(QFileDialog::FileName, QObject::tr("Map:"));
    panel->setToolTip(QString::fromStdString(message));
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    // Pictures only, in every spelling the system decoder reads.
    QStringList patterns;
    // Each suffix is listed in lower and upper case, since name filters can be case sensitive:
    // "png" gives "*.png" and "*.PNG".
    for (const QByteArray& suffix : QImageReader::supportedImageFormats())
      patterns << "*." + QString::fromLatin1(suffix) << "*." + QString::fromLatin1(suffix).toUpper();
    // These are offered even when Qt has no image plug-in for them. Those Qt does report, often
    // webp, now appear twice, which removeDuplicates clears up.
    for (const char* suffix : {"psd", "tif", "tiff", "heic", "jxl", "webp", "exr", "dng"})
      patterns << QString("*.") + suffix << QString("*.") + QString(suffix).toUpper();
    patterns.removeDuplicates();
    panel->setNameFilters({QObject::tr("Pictures (%1)").arg(patterns.join(' '))});
    // The completion runs later and the panel could be destroyed before then, for instance
    // together with a parent window. The guard becomes null in that case.
    QPointer<QFileDialog> guard(panel);
    WexoPaletteHost::shared().runFilePanel(panel, self->document().current_vc().data(), [guard, chosen](int result) {
      if (!guard) {
        chosen(0, {});
        return;
      }
      const QStringList files = guard->selectedFiles();
      // Deletion is deferred because this completion may be running from inside the panel's own
      // code. The paths were already copied out above.
      guard->deleteLater();
      // An accepted panel without a selected file counts as cancelled, so files.front() is never
      // taken from an empty list.
      const bool picked = result == QDialog::Accepted && !files.isEmpty();
      chosen(picked ? 1 : 0, picked ? files.front().toStdString() : std::string());
    });
  };
  // These ids must agree with openOwnDialog, which treats whatever is not "liquify" as Pin Warp. A
  // new id added only here would open the wrong dialog.
  hooks.hasOwnDialog = [](const std::string& id) { return id == "liquify" || id == "pin_warp"; };
  hooks.openOwnDialog = [weak](const std::string& id) {
    auto self = weak.lock();
    if (!self || !self->raster().divuz_model()) return;
    // Checked before the source is fetched, so choosing the command again while a dialog is open
    // costs no pixel work and only fronts that dialog.
    if (self->dialogs().aux_dialog() && !self->dialogs().aux_dialog()->didClose()) {
      self->dialogs().present_aux_dialog(nullptr, id == "liquify" ? "Liquify" : "Pin Warp");
      return;
    }
    std::string error;
    // Both warps work from the source that the liquify job supplies, so Pin Warp is refused for
    // the same reasons as Liquify. If no reason comes back, a sentence naming the tool is used
    // instead.
    const std::shared_ptr<const skiabridge::WexoLiquifySource> source =
        self->raster().divuz_model()->liquify().source(&error);
    if (!source) {
      const std::string name = id == "liquify" ? "Liquify" : "Pin Warp";
      WexoErrorWindow::report(
          composeFailureMessage(name, error.empty() ? name + " is not available here." : error));
      return;
    }
    // Shared by both dialogs. It goes through the weak session because the dialog can outlast the
    // moment it was opened in.
    const auto close = [weak] {
      if (auto owner = weak.lock()) owner->dialogs().close_aux_dialog();
    };
    if (id == "liquify") {
      // Called when the user applies the warp, perhaps long after opening, so window and document
      // are looked up again. False leaves the decision about closing to the dialog; if the window
      // is gone, no error text is set.
      const auto commit = [weak](const std::string& mesh, bool smart, std::string* err) {
        auto owner = weak.lock();
        if (!owner || !owner->raster().divuz_model()) return false;
        WexoFilterRun::OwnDialogCommit step;
        step.id = "liquify";
        // A filter effect is kept with the layer and replays with it, so it records no step.
        if (!smart) step.recordedArgs = nlohmann::json{{"mesh", mesh}};
        // The operation owns copies of the mesh and the flag, since the runner calls it with a
        // model of its own choosing and the dialog's argument need not live that long.
        step.operation = [mesh, smart](skiabridge::RasterSession& model, std::string* e) {
          return model.liquify().commitMesh(mesh, smart, e);
        };
        // The line names the active layer: "Sky" for a plain warp, "Sky (smart)" for one kept as a
        // filter effect.
        step.describe = [smart](skiabridge::RasterSession& model) {
          return model.activeLayerName() + (smart ? " (smart)" : "");
        };
        return owner->roads().filter_roads().filterRun().commitOwnDialog(step, err);
      };
      auto runPanel = [](QFileDialog* panel, QWidget* window, std::function<void(int)> completion) {
        WexoPaletteHost::shared().runFilePanel(panel, window, std::move(completion));
      };
      auto* dialog = new WexoLiquifyDialog(*source, commit, close, runPanel);
      // The backdrop is fetched only for a session that started, because a dialog with a start
      // error is about to be deleted. An empty result leaves the dialog without one.
      if (dialog->startError().empty()) {
        std::int32_t width = 0, height = 0;
        const std::vector<std::uint8_t> backdrop =
            self->raster().divuz_model()->liquify().backdropRGBA(&width, &height);
        if (!backdrop.empty()) dialog->setBackdrop(backdrop, width, height);
      }
      present_started(*self, dialog, "Liquify");
      return;
    }
    // The same arguments are written twice, as the filter's dictionary and as JSON for a recorded
    // action, so a replayed step gets exactly what was applied here.
    const auto commit = [weak](const std::map<std::string, double>& args, std::string* err) {
      auto owner = weak.lock();
      if (!owner || !owner->raster().divuz_model()) return false;
      skiabridge::WexoFilterArgsDictionary dictionary;
      nlohmann::json recorded = nlohmann::json::object();
      std::int64_t pins = 0;
      for (const auto& [key, value] : args) {
        dictionary[key] = value;
        recorded[key] = value;
        // The count is only for the log line below: a pin_count of 3.0 is written as "(3 pins)".
        // Without that key the line says 0, and the filter itself is unaffected.
        if (key == "pin_count") pins = static_cast<std::int64_t>(value);
      }
      // The dialog's own line names the pins; the filter's line follows.
      utilities::WexoDebugLog::log("filter", "Pin Warp \u2014 " + owner->raster().divuz_model()->activeLayerName() +
                                                 " (" + std::to_string(pins) + " pins)");
      WexoFilterRun::OwnDialogCommit step;
      step.id = "pin_warp";
      step.recordedArgs = recorded;
      // Unlike Liquify, this goes through the ordinary filter call by name, so the dictionary must
      // hold everything the filter needs.
      step.operation = [dictionary](skiabridge::RasterSession& model, std::string* e) {
        return model.filters().applyFilter("pin_warp", dictionary, e);
      };
      return owner->roads().filter_roads().filterRun().commitOwnDialog(step, err);
    };
    auto* dialog = new WexoPinWarpDialog(*source, commit, close);
    // The document shows the warp while the dialog is open; closing the dialog ends the preview.
    dialog->setPreview([weak](const std::map<std::string, double>& args) {
      auto owner = weak.lock();
      // The spec comes from the catalogue on each preview. If the id is not found, the preview is
      // skipped and the dialog carries on.
      const photodoc::filters::FilterSpec* spec = skiabridge::FiltersJob::filterSpec("pin_warp");
      if (!owner || !owner->raster().divuz_model() || !spec) return;
      WexoFilterParamValues values;
      values.numbers = args;
      owner->roads().filter_roads().filterRun().previewFilter(*spec, values);
    });
    present_started(*self, dialog, "Pin Warp");
  };
  // Assigned last, but the hooks that call filterRun() themselves run only after this, so they
  // find the finished object and do not build a second one.
  filterRun_ = WexoFilterRun::create(std::move(hooks));
  return *filterRun_;
}

// Narrows the window's cached document state to the four values the filter code tests. The layer
// kind crosses as a plain int, so the enum's numbering is part of the agreement between both
// sides.
WexoFilterRun::DocState WexoFilterRoads::filterDocState() {
  WexoDocState state = manager_.document().doc_state_memo().current();
  WexoFilterRun::DocState out;
  out.isDivuz = state.isDivuz;
  out.layerKind = static_cast<int>(state.layerKind);
  out.isChannelTarget = state.isChannelTarget;
  out.mode = state.mode;
  return out;
}

void WexoFilterRoads::runFilter(const std::string& id) { filterRun().runFilter(id); }

void WexoFilterRoads::applyLastFilter() { filterRun().applyLastFilter(); }

// Like filterRun(), built once and tied to the window weakly. The plug-in list, however, is
// process-wide, so all windows see the same scan and the same editable set.
WexoOFXCommands& WexoFilterRoads::ofxCommands() {
  if (ofxCommands_) return *ofxCommands_;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoOFXCommands::Hooks hooks;
  hooks.model = [weak] { return divuz_model_of(weak); };
  hooks.editable = [] { return WexoOFXMenuPlugins::shared().editable(); };
  // The continuation is registered before the scan starts. In the other order a scan that ended
  // quickly could finish without running it.
  hooks.scanThen = [](std::function<void()> then) {
    WexoOFXMenuPlugins::shared().appendAfterScan(std::move(then));
    WexoOFXMenuPlugins::shared().startScan(false);
  };
  hooks.closeDialog = [weak] {
    if (auto self = weak.lock()) self->dialogs().close_aux_dialog();
  };
  // Clears the preview on the model itself, so it is skipped when the window has lost its raster
  // document.
  hooks.endPreview = [weak] {
    auto self = weak.lock();
    if (self && self->raster().divuz_model()) self->raster().divuz_model()->tonal().clearPreview();
  };
  hooks.reportError = [](const std::string& text) { WexoErrorWindow::report(text); };
  hooks.refreshUndoTitles = [weak] {
    if (auto self = weak.lock()) self->document().undo_position().refreshTitles();
  };
  hooks.documentDidChange = [weak] {
    if (auto self = weak.lock()) self->raster().divuz_document_did_change();
  };
  hooks.displayName = [](const std::string& id) { return WexoOFXMenuPlugins::shared().displayName(id); };
  // Builds the floating dialog directly, not through present_aux_dialog, because it needs its own
  // size options. It therefore has to do by hand what that call would do: fill the window's dialog
  // slot, show the dialog and report its closing.
  hooks.presentDialog = [weak](std::shared_ptr<WexoOFXPluginDialog> dialog, const std::string& title,
                               std::function<void()> closed) {
    auto self = manager_free_for_dialog(weak, title);
    if (!self) return false;
    // Resizable, and sized afresh from its content each time.
    WexoFloatingDialog::Options options;
    options.title = title;
    options.resizable = true;
    options.remembersSize = false;
    // The closed callback travels through the window, which can then tidy its dialog slot as well.
    // If the window has already gone, the callback is not run.
    options.onClose = [weak, closed] {
      if (auto manager = weak.lock()) manager->dialogs().aux_dialog_did_close(closed);
    };
    // The slot is filled before show(), so anything that runs while the dialog appears already
    // finds it as the open one.
    self->dialogs().set_aux_dialog(
        WexoFloatingDialog::make(new WexoOFXPluginDialogWidget(std::move(dialog)), std::move(options)));
    self->dialogs().aux_dialog()->show();
    return true;
  };
  // Sessions, scans and preview renders run on queues of their own that
  // live as long as the process, so no task ever ends its own queue.
  hooks.dialogHost = [] {
    static platform::SerialQueue* queue = new platform::SerialQueue("korvi.ofx.dialog");
    return ofxDialogHost(*queue);
  };
  hooks.background = [](std::function<void()> work) {
    // Separate from the dialog queue above, so a slow preview render does not hold up session
    // work. Being static, each queue is shared by the commands of all windows.
    static platform::SerialQueue* queue = new platform::SerialQueue("korvi.ofx.preview");
    queue->async(std::move(work));
  };
  hooks.defaults = []() -> platform::UserDefaults& { return platform::UserDefaults::shared(); };
  hooks.visibleImageRect = [weak] { return visible_image_rect_of(weak); };
  hooks.processingChanged = [weak](bool processing) { note_processing(weak, processing); };
  // The wait goes ahead without a parent widget when the window has gone, since the running apply
  // still has to finish or be cancelled.
  hooks.waitForApply = [weak](const std::function<bool()>& done, std::function<void()> cancel) {
    auto self = weak.lock();
    waitForOFXApply(self ? static_cast<QWidget*>(self->document().current_vc().data()) : nullptr, done, cancel);
  };
  ofxCommands_ = std::make_shared<WexoOFXCommands>(std::move(hooks));
  return *ofxCommands_;
}

// Built once, with the same weak hooks as the filter runner. Presenting goes back through
// presentFilterGallery, so the rule of one dialog per window holds here too.
WexoFilterGalleryCommand& WexoFilterRoads::filterGallery() {
  if (filterGallery_) return *filterGallery_;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoFilterGalleryCommand::Hooks hooks;
  hooks.model = [weak] { return divuz_model_of(weak); };
  hooks.docState = [weak] { return filter_doc_state_of(weak); };
  hooks.presentGallery = [weak](WexoFilterGallerySetup setup, std::function<void()> closed) {
    auto self = weak.lock();
    return self && self->roads().filter_roads().presentFilterGallery(std::move(setup), std::move(closed));
  };
  hooks.closeDialog = [weak] {
    if (auto self = weak.lock()) self->dialogs().close_aux_dialog();
  };
  hooks.reportError = [](const std::string& text) { WexoErrorWindow::report(text); };
  hooks.refreshUndoTitles = [weak] {
    if (auto self = weak.lock()) self->document().undo_position().refreshTitles();
  };
  hooks.documentDidChange = [weak] {
    if (auto self = weak.lock()) self->raster().divuz_document_did_change();
  };
  hooks.isRecording = [] { return WexoActionsStore::shared().isRecording(); };
  hooks.isPlaying = [] { return WexoActionsPlayer::shared().isPlaying(); };
  hooks.recordStep = [](const std::string& tool, const nlohmann::json& args, const std::string& label,
                        bool dialogCapable) { WexoActionsStore::shared().recordStepTool(tool, args, label, dialogCapable); };
  // The cached document state may have been taken while the preview was running, so it is dropped
  // together with the processing flag and later menu checks read fresh values.
  hooks.previewEnded = [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->dialogs().previews().divuz_is_processing = false;
    self->document().doc_state_memo().forget();
  };
  filterGallery_ = WexoFilterGalleryCommand::create(std::move(hooks));
  return *filterGallery_;
}

// Runs a tool by name and answers in JSON. The document is checked first, so an unknown tool in a
// window without a raster document reports the missing document. Both failures take the form
// {"ok": false, "error": ...}.
nlohmann::json WexoFilterRoads::rasterTool(const std::string& tool, const nlohmann::json& args) {
  if (!manager_.raster().divuz_model()) return {{"ok", false}, {"error", "this window holds no raster document."}};
  if (tool == "bq_filter_gallery") return filterGallery().runFilterGalleryTool(args);
  return {{"ok", false}, {"error", "unknown raster tool: " + tool}};
}

WexoAIFilterRoads& WexoFilterRoads::aiFilters() {
  if (!aiFilters_) aiFilters_ = std::make_shared<WexoAIFilterRoads>(manager_);
  return *aiFilters_;
}

// False means an open dialog was fronted instead: the setup is discarded and the closed callback
// will not run, so the caller has to undo its own preparations.
bool WexoFilterRoads::presentFilterGallery(WexoFilterGallerySetup setup, std::function<void()> closed) {
  static constexpr const char* kTitle = "Filter Gallery";
  if (manager_.dialogs().aux_dialog() && !manager_.dialogs().aux_dialog()->didClose()) {
    manager_.dialogs().present_aux_dialog(nullptr, kTitle);
    return false;
  }
  manager_.dialogs().present_aux_dialog(
      WexoFilterGalleryDialogWidget::create(std::move(setup), platform::UserDefaults::shared()), kTitle,
      std::move(closed));
  return true;
}

namespace {

// Fills Filter ▸ Plug-ins with one row per scanned plug-in; a row applies
// the plug-in at once, or opens the plug-in dialog locked to it when it has
// parameters a user can edit.
void fill_ofx_menu(QMenu* menu, QMainWindow* window) {
  // Runs each time the submenu is about to show, so the old rows are cleared first or they would
  // pile up.
  menu->clear();
  const WexoOFXMenuPlugins& listed = WexoOFXMenuPlugins::shared();
  WexoWindowSession* controller = document_controller(window);
  // A null list means that no scan has delivered yet, while an empty one is a finished result.
  // Hence null or scanning shows "Scanning plug-ins…" and empty shows "No Plug-ins". During a
  // rescan an earlier list that has entries stays usable.
  if (!listed.plugins() || listed.plugins()->empty()) {
    QAction* none = menu->addAction(listed.scanning() || !listed.plugins() ? "Scanning plug-ins…" : "No Plug-ins");
    none->setEnabled(false);
    return;
  }
  QPointer<QMainWindow> target(window);
  // The references captured here are used only while the menu is being filled. The row's own
  // handler runs later and so captures only copies.
  auto add_row = [&](QMenu* into, const OFXPluginMenuRow& plugin) {
    QAction* row = into->addAction(menu_text(plugin.title));
    row->setData(QString::fromStdString(plugin.identifier));
    row->setToolTip(QString::fromStdString(plugin.tooltip));
    // Settled when the menu opens; since the menu is rebuilt on each opening, the state does not
    // go stale between openings.
    row->setEnabled(controller && controller->roads().filter_roads().ofxCommands().canRunPlugin(plugin.identifier));
    // The row data belongs to the layout, a local that is gone by the time the user clicks, so the
    // identifier is copied.
    const std::string identifier = plugin.identifier;
    QObject::connect(row, &QAction::triggered, row, [target, identifier] {
      // The session is looked up again at the click, because the window may have closed since the
      // menu was filled.
      if (WexoWindowSession* c = target ? document_controller(target) : nullptr)
        c->roads().filter_roads().ofxCommands().runPlugin(identifier);
    });
  };
  const OFXPluginMenuLayout layout = ofx_plugin_menu_layout(*listed.plugins(), listed.editable());
  // Plug-ins without a group come first, directly in the menu; each group then gets a submenu of
  // its own.
  for (const OFXPluginMenuRow& plugin : layout.ungrouped) add_row(menu, plugin);
  for (const OFXPluginMenuGroup& group : layout.groups) {
    QMenu* sub = menu->addMenu(menu_text(group.name));
    // Qt menus hide the tooltips of their actions unless this is set.
    sub->setToolTipsVisible(true);
    for (const OFXPluginMenuRow& plugin : group.rows) add_row(sub, plugin);
  }
}

}  // namespace

WexoMenuRowCommands WexoFilterRoads::menuCommands() {
  WexoMenuRowCommands t;
  // One command serves all catalogue filters: the row's id is the filter id, so a new filter row
  // needs no entry here.
  t["x_filter_run:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                          if (WexoWindowSession* c = document_controller(w))
                            c->roads().filter_roads().runFilter(item.row_id);
                        },
                        [](const WexoMenuBarItem& item, QWidget* w) {
                          WexoWindowSession* c = document_controller(w);
                          return c && c->roads().filter_roads().filterRun().canRun(item.row_id);
                        }};
  // The retouch commands: their own dialog through the filter road.
  const auto retouch = [](const char* id) {
    // Captures the bare pointer, not a copy of the text, so it must be given string literals,
    // which live as long as the program.
    return WexoMenuRowCommand{[id](WexoMenuBuilder&, const auto&, QWidget* w) {
                                if (WexoWindowSession* c = document_controller(w))
                                  c->roads().filter_roads().runFilter(id);
                              },
                              [id](const auto&, QWidget* w) {
                                WexoWindowSession* c = document_controller(w);
                                return c && c->roads().filter_roads().filterRun().canRun(id);
                              }};
  };
  t["x_frequency_separation"] = retouch("frequency_separation");
  t["x_seamless_clone"] = retouch("seamless_clone");
  // Enabled wherever the widget has a session, without asking the gallery whether it can run. The
  // empty argument opens it with nothing preset.
  t["x_filter_gallery:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                              if (WexoWindowSession* c = document_controller(w))
                                c->roads().filter_roads().filterGallery().openFilterGallery({});
                            },
                            [](const auto&, QWidget* w) { return document_controller(w) != nullptr; }};
  t["x_last_filter"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                          if (WexoWindowSession* c = document_controller(w))
                            c->roads().filter_roads().applyLastFilter();
                        },
                        [](const auto&, QWidget* w) { return document_controller(w) != nullptr; }};
  // The plug-in dialog with no plug-in chosen, its picker open to every one.
  t["x_ofx_plugins"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                          if (WexoWindowSession* c = document_controller(w))
                            c->roads().filter_roads().ofxCommands().showDialog(std::nullopt, false, std::nullopt);
                        },
                        [](const auto&, QWidget* w) {
                          WexoWindowSession* c = document_controller(w);
                          return c && c->roads().filter_roads().ofxCommands().canShowDialog();
                        }};
  // This row has no action of its own. It only hooks the submenu's aboutToShow, so plug-ins found
  // by a scan after the menu bar was built still appear on the next opening. The window is held by
  // QPointer because the submenu may outlive it.
  t["x_ofx_plugins_menu"] = {nullptr, menu_row_always, nullptr, nullptr,
                             [](WexoMenuBuilder&, QMenu* sub, QMainWindow* window) {
                               QPointer<QMainWindow> target(window);
                               QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, target] {
                                 if (target) fill_ofx_menu(sub, target);
                               });
                             }};
  return t;
}

}  // namespace brenlow
