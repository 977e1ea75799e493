// The window's raster command roads: the shared frame and how it reports
// refusals; Image geometry with the Rotate dialog's preview by undo, Image
// Size, Canvas Size and Crop; the Mode conversions' prompts and alerts as
// modal message boxes; the Select menu and the raster clipboard.

#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"

#include <algorithm>
#include <array>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QShortcut>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/models/menus/WexoDocState.h"
#include "Brenlow/models/window-controller/new_divuz_document.h"
#include <nlohmann/json.hpp>
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/dialogs/WexoFillStrokeDialogWidgets.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoNameDialogWidget.h"
#include "Brenlow/dialogs/WexoSelectDialogWidgets.h"
#include "Brenlow/dialogs/adjust/WexoAdjustDialogWidgets.h"
#include "Brenlow/dialogs/adjust/WexoArbitraryMapDialogWidget.h"
#include "Brenlow/dialogs/adjust/WexoHistogramDialogWidget.h"
#include "Brenlow/dialogs/adjust/WexoWhiteBalanceDialogWidget.h"
#include "Brenlow/dialogs/modes/WexoColorTableDialogWidget.h"
#include "Brenlow/dialogs/image/WexoApplyImageDialogWidget.h"
#include "Brenlow/dialogs/image/WexoCalculateDialogWidget.h"
#include "Brenlow/dialogs/image/WexoCanvasSizeDialogWidget.h"
#include "Brenlow/dialogs/image/WexoEffectCornersDialogWidget.h"
#include "Brenlow/dialogs/image/WexoImageSizeDialogWidget.h"
#include "Brenlow/dialogs/WexoDepthMapDialogWidget.h"
#include "Brenlow/dialogs/image/WexoOpticsDialogWidgets.h"
#include "Brenlow/dialogs/image/WexoProfileDialogWidgets.h"
#include "Brenlow/dialogs/image/profile_name_order.h"
#include "Brenlow/dialogs/image/WexoRotateDialogWidget.h"
#include "Brenlow/dialogs/image/WexoTrapDialogWidget.h"
#include "Brenlow/dialogs/modes/WexoBitmapConversionDialogWidget.h"
#include "Brenlow/dialogs/modes/WexoBitmapToGrayDialogWidget.h"
#include "Brenlow/dialogs/modes/WexoChannelOptionsDialogWidget.h"
#include "Brenlow/dialogs/modes/WexoMergeChannelsDialogWidget.h"
#include "Brenlow/dialogs/modes/WexoIndexedColorDialogWidget.h"
#include "Brenlow/dialogs/modes/WexoModePromptWidget.h"
#include "Brenlow/dialogs/modes/WexoSeparationSetupDialogWidget.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/doc-manager/WexoLayerRoads.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "Brenlow/models/window-controller/WexoAdjustmentLayerCommands.h"
#include "Brenlow/models/window-controller/WexoChannelCommands.h"
#include "Brenlow/models/window-controller/WexoEditCommands.h"
#include "Brenlow/models/window-controller/WexoFillCommands.h"
#include "Brenlow/windowing/palette_host.h"
#include "Brenlow/doc-manager/WexoPlaceRoads.h"
#include "Brenlow/models/actions/WexoActionsPlayer.h"
#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/window-controller/WexoImageGeometry.h"
#include "Brenlow/models/settings/separation_settings.h"
#include "Brenlow/models/window-controller/WexoModeCommands.h"
#include "Brenlow/models/nuvra/WexoNuvraClient.h"
#include "Brenlow/models/window-controller/WexoDepthMapCommand.h"
#include "Brenlow/models/window-controller/WexoOpticsCommands.h"
#include "Brenlow/models/window-controller/WexoProfileCommands.h"
#include "Brenlow/models/window-controller/WexoSelectCommands.h"
#include "Brenlow/doc-manager/WexoChannelsVM.h"
#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/models/window-controller/failure_reporting.h"
#include "Brenlow/doc-manager/WexoColorProofRoad.h"
#include "Brenlow/doc-manager/WexoUndoPosition.h"
#include "Brenlow/doc-manager/road_hooks.h"
#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/installed_profiles.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// Present hooks that float the dialog's own widget: under a fixed title
// with word of its closing, under its configuration's title, or alone.
template <class Widget>
auto floats(std::weak_ptr<WexoWindowSession> weak, const char* title) {
  // The title is captured as a bare pointer, not as text, so it must outlive the hook; the callers
  // below pass string literals. The generic dialog parameter lets one helper fill hooks whose
  // dialog types differ, since the widget type alone decides what the dialog pointer must convert
  // to.
  return [weak, title](auto dialog, std::function<void()> closed) {
    return present_floating_dialog(weak, new Widget(std::move(dialog)), title, std::move(closed));
  };
}

// For dialogs that serve several commands and carry their own title. The title is read when the
// dialog is presented, so it follows the configuration of that very dialog rather than one fixed
// when the hook was made.
template <class Widget>
auto floats_by_configuration(std::weak_ptr<WexoWindowSession> weak) {
  return [weak](auto dialog, std::function<void()> closed) {
    // The title is copied out in its own statement before the dialog is moved. Arguments of one
    // call have no fixed order, so reading it beside the move could go through a pointer that is
    // already empty.
    const std::string title = dialog->configuration().title;
    return present_floating_dialog(weak, new Widget(std::move(dialog)), title, std::move(closed));
  };
}

// Fits hooks that take the dialog and no closing callback; a null callback goes to the presenter
// in its place. A command that must learn that its dialog went away needs floats or
// floats_by_configuration instead.
template <class Widget>
auto floats_alone(std::weak_ptr<WexoWindowSession> weak, const char* title) {
  return [weak, title](auto dialog) {
    return present_floating_dialog(weak, new Widget(std::move(dialog)), title, nullptr);
  };
}

}  // namespace

// Builds a new frame on each call and keeps none. The command getters below take its hooks, whole
// or field by field, so their model lookup, recording and error reporting behave alike. The
// session is held weakly, so a stored command object does not keep a closed window's session
// alive.
WexoRasterCommand WexoRasterCommandRoads::frame() {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoRasterCommand::Hooks hooks;
  hooks.model = [weak] { return divuz_model_of(weak); };
  // Clears the processing flag and drops the memoized document state, which may have been worked
  // out while the preview was up. previewShownHook does the same two steps but can also raise the
  // flag; keep the two in step.
  hooks.previewEnded = [weak] {
    if (auto self = weak.lock()) {
      self->dialogs().previews().divuz_is_processing = false;
      self->document().doc_state_memo().forget();
    }
  };
  hooks.isRecording = [] { return WexoActionsStore::shared().isRecording(); };
  hooks.isPlaying = [] { return WexoActionsPlayer::shared().isPlaying(); };
  hooks.recordStep = [](const std::string& tool, const nlohmann::json& args, const std::string& label,
                        bool dialogCapable) { WexoActionsStore::shared().recordStepTool(tool, args, label, dialogCapable); };
  hooks.reportError = [](const std::string& text) { WexoErrorWindow::report(text); };
  return WexoRasterCommand(std::move(hooks));
}

// Binds the shared reporting routine to the Errors window and hands back its result unchanged. An
// absent message and an empty one are different inputs here; failureReporter turns the empty one
// into the absent one before calling.
bool WexoRasterCommandRoads::reportFailure(const std::string& operation, const std::optional<std::string>& message) {
  return reportFailureTo(operation, message, [](const std::string& text) { WexoErrorWindow::report(text); });
}

std::function<void(std::shared_ptr<WexoNameDialogView>, const std::string&)> WexoRasterCommandRoads::namePresenter() {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  return [weak](std::shared_ptr<WexoNameDialogView> dialog, const std::string& title) {
    present_floating_dialog(weak, new WexoNameDialogWidget(std::move(dialog)), title, nullptr);
  };
}

// The returned closer names no dialog: it closes the session's auxiliary dialog, whichever that is
// when it runs. A command that closes one dialog and opens another must therefore close first.
// Once the session is gone the call does nothing.
std::function<void()> WexoRasterCommandRoads::dialogCloser() {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  return [weak] {
    if (auto self = weak.lock()) self->dialogs().close_aux_dialog();
  };
}

// Unlike its neighbours, this callable captures the object itself and not a weak session, so it
// must not be called after this object is destroyed.
std::function<void(const std::string&, const std::string&)> WexoRasterCommandRoads::failureReporter() {
  return [this](const std::string& operation, const std::string& message) {
    // Callers of this hook have plain strings and no optional, so an empty message stands for "no
    // message": ("Fill", "") reaches reportFailure as "Fill" with nullopt, while ("Fill", "x")
    // arrives with "x".
    reportFailure(operation, message.empty() ? std::nullopt : std::optional<std::string>(message));
  };
}

// Raises the processing flag with true and lowers it with false. The memoized document state is
// forgotten in both directions, because a state computed before the flag changed would otherwise
// still be served afterwards.
std::function<void(bool)> WexoRasterCommandRoads::previewShownHook() {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  return [weak](bool shown) {
    if (auto self = weak.lock()) {
      self->dialogs().previews().divuz_is_processing = shown;
      self->document().doc_state_memo().forget();
    }
  };
}

std::function<void()> WexoRasterCommandRoads::undoTitlesRefresher() {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  return [weak] {
    if (auto self = weak.lock()) self->document().undo_position().refreshTitles();
  };
}

// The channels view model is one shared object for the whole program, so it may be bound to
// another window's session when a command here finishes. This hook brings it over to this session
// before refreshing.
std::function<void()> WexoRasterCommandRoads::channelsRefresher() {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  return [weak] {
    auto self = weak.lock();
    if (!self) return;
    WexoChannelsVM& channels = WexoChannelsVM::shared();
    // Rebinding is skipped when the model already shows this session. The refresh that follows
    // runs in both cases, since the channels may have changed under an unchanged binding.
    if (channels.boundDoc() != self) channels.setDoc(self);
    channels.refresh();
  };
}

// The wording comes from layerNotChangedAlert, and the short message serves as both window title
// and main text, with the longer explanation below it. exec runs its own event loop, so the caller
// resumes after the user has dismissed the box.
void WexoRasterCommandRoads::showLayerNotChangedAlert(const std::string& operation, const std::string& message) {
  const WexoLayerNotChangedAlert texts = layerNotChangedAlert(operation, message);
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(texts.message), QString::fromStdString(texts.message),
                  QMessageBox::Ok);
  box.setInformativeText(QString::fromStdString(texts.informative));
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

namespace {

// A warning with one OK button, modal for the application.
void show_warning_alert(const std::string& message, const std::string& informative) {
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(message), QString::fromStdString(message),
                  QMessageBox::Ok);
  // The second text goes below the main message as Qt's informative text, so the short statement
  // stays prominent. As exec blocks, a command that raises this alert continues once OK is
  // pressed.
  box.setInformativeText(QString::fromStdString(informative));
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace

// Made on first use and kept, so later calls return the same object together with whatever state
// it holds. The hooks are wired once, which is why they look up the session, colours and model
// when called and do not capture their values here.
WexoImageGeometry& WexoRasterCommandRoads::imageGeometry() {
  if (imageGeometry_) return *imageGeometry_;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoImageGeometry::Hooks hooks;
  // The shared raster command frame's hooks: facade, recorder, Errors window.
  const WexoRasterCommand::Hooks frame = this->frame().hooks();
  // The geometry commands have a hook type of their own, so the frame's fields are copied across
  // one by one. One name differs: the frame's previewEnded becomes previewCleared here. A field
  // added to the frame does not reach this object until it is copied here too.
  hooks.model = frame.model;
  hooks.previewCleared = frame.previewEnded;
  hooks.isRecording = frame.isRecording;
  hooks.isPlaying = frame.isPlaying;
  hooks.recordStep = frame.recordStep;
  hooks.reportError = frame.reportError;
  hooks.backgroundRGB = [weak] { return background_rgb_of(weak); };
  hooks.presentImageSize = floats<WexoImageSizeDialogWidget>(weak, "Image Size");
  hooks.presentCanvasSize = floats<WexoCanvasSizeDialogWidget>(weak, "Canvas Size");
  hooks.presentRotate = floats<WexoRotateDialogWidget>(weak, "Rotate");
  hooks.presentEffectCorners = [weak](std::shared_ptr<WexoEffectCornersDialog> dialog, std::function<void()> closed) {
    // The title is a local copy taken before the dialog is moved into its widget, and it lives
    // until the presenter returns, so the character pointer passed below stays valid for the whole
    // call.
    const std::string title = dialog->title();
    return present_floating_dialog(weak, new WexoEffectCornersDialogWidget(std::move(dialog)), title.c_str(),
                                   std::move(closed));
  };
  hooks.closeDialog = dialogCloser();
  // Geometry commands can change the document's dimensions, and the window holds a canvas size of
  // its own that has to be brought back into line with them.
  hooks.syncCanvasSize = [weak] {
    if (auto self = weak.lock()) self->document().sync_canvas_size();
  };
  // A getter and setter pair over a flag kept in the session's preview state, so the geometry
  // object and other users of the session see one value. With the session gone the getter answers
  // false and the setter does nothing.
  hooks.rotatePreviewOpen = {[weak] {
                               auto self = weak.lock();
                               return self && self->dialogs().previews().rotate_preview_open;
                             },
                             [weak](bool open) {
                               if (auto self = weak.lock()) self->dialogs().previews().rotate_preview_open = open;
                             }};
  // The same arrangement for the effect preview, with a separate flag, so an open Rotate preview
  // and an open effect preview can be told apart.
  hooks.effectPreviewOpen = {[weak] {
                               auto self = weak.lock();
                               return self && self->dialogs().previews().effect_preview_open;
                             },
                             [weak](bool open) {
                               if (auto self = weak.lock()) self->dialogs().previews().effect_preview_open = open;
                             }};
  imageGeometry_ = WexoImageGeometry::create(std::move(hooks));
  return *imageGeometry_;
}

// Built once and cached, like the other command getters. The hooks fall into two groups: those
// that put a question or dialog to the user and pass the answer on through a callback, and those
// that bring the window up to date after a conversion.
WexoModeCommands& WexoRasterCommandRoads::modeCommands() {
  if (modeCommands_) return *modeCommands_;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoModeCommands::Hooks hooks;
  hooks.frame = frame().hooks();
  // Presents the prompt and returns without waiting for an answer; the work continues in the
  // confirmed callback. Code after a call to this hook must not assume that the user has agreed.
  hooks.ask = [weak](const WexoModePrompt& prompt, std::function<void()> confirmed) {
    // The question closes before what it confirms runs.
    const auto close = [weak] {
      // The close call takes no dialog, so it acts on whatever auxiliary dialog is open. Were it
      // run after the confirmed step, a follow-up dialog opened by that step could be closed in
      // place of the question.
      if (auto self = weak.lock()) self->dialogs().close_aux_dialog();
    };
    // The widget gets two callbacks. The first closes and goes on, the second just closes, so
    // cancelling leaves the confirmed step unrun and the document as it was.
    auto* widget = new WexoModePromptWidget(
        prompt,
        [close, confirmed] {
          close();
          confirmed();
        },
        close);
    return present_floating_dialog(weak, widget, prompt.title.c_str(), nullptr);
  };
  hooks.alert = show_warning_alert;
  // Puts the block on the main queue instead of running it at once, so the caller's own stack,
  // such as a dialog callback, has a chance to unwind first.
  hooks.post = [](std::function<void()> block) { platform::main_queue_post(std::move(block)); };
  // Each dialog closes before its conversion runs.
  const auto close = [weak] {
    if (auto self = weak.lock()) self->dialogs().close_aux_dialog();
  };
  // The dialog receives its starting facts, the resolution and whether a pattern exists, and
  // reports back through apply. Cancel is given the bare closer, so apply is not reached and no
  // conversion begins.
  hooks.bitmapDialog = [weak, close](double dpi, bool hasPattern,
                                     std::function<void(const WexoBitmapConversionValues&)> apply) {
    auto dialog = std::make_shared<WexoBitmapConversionDialog>(
        dpi, hasPattern,
        [close, apply](const WexoBitmapConversionValues& values) {
          close();
          apply(values);
        },
        close);
    return present_floating_dialog(weak, new WexoBitmapConversionDialogWidget(std::move(dialog)), "Bitmap", nullptr);
  };
  // Same pattern as the bitmap dialog, but the answer is a single ratio. The maximum is handed to
  // the dialog when it is made, so it must already be worked out for the current document by the
  // caller.
  hooks.bitmapToGrayDialog = [weak, close](std::int64_t maximum, std::function<void(std::int64_t)> apply) {
    auto dialog = std::make_shared<WexoBitmapToGrayDialog>(
        maximum,
        [close, apply](std::int64_t ratio) {
          close();
          apply(ratio);
        },
        close);
    return present_floating_dialog(weak, new WexoBitmapToGrayDialogWidget(std::move(dialog)), "Bitmap to Gray Scale",
                                   nullptr);
  };
  // The colour count and depth are starting values for the dialog; what the conversion gets is the
  // set of values the dialog hands back on acceptance.
  hooks.indexedDialog = [weak, close](std::int64_t count, std::int64_t depth,
                                      std::function<void(const WexoIndexedColorValues&)> apply) {
    auto dialog = std::make_shared<WexoIndexedColorDialog>(
        count, depth,
        [close, apply](const WexoIndexedColorValues& values) {
          close();
          apply(values);
        },
        close);
    return present_floating_dialog(weak, new WexoIndexedColorDialogWidget(std::move(dialog)), "Indexed Color", nullptr);
  };
  // Fills the caller's options in place from the shared defaults. The values are read at each
  // call, so settings stored after this object was built still take effect in the next conversion.
  hooks.separationSettings = [](skiabridge::WexoDivuzConvertOptions& options) {
    applySeparationValues(options, storedSeparationValues(platform::UserDefaults::shared()));
  };
  // The canvas size is brought up to date before the raster side is told of the change, so
  // whatever reacts to that notice meets the new size and not the old one. documentFilled below
  // keeps the same order.
  hooks.documentConverted = [weak] {
    if (auto self = weak.lock()) {
      self->document().sync_canvas_size();
      self->raster().divuz_document_did_change();
    }
  };
  hooks.presentColorTable = floats_alone<WexoColorTableDialogWidget>(weak, "Color Table");
  hooks.closeDialog = dialogCloser();
  // Cancelling gives an empty QString, which becomes nullopt, so the caller can tell "no choice"
  // from a path without testing for an empty one. Both spellings of the extension are in the
  // filter because name matching can be case sensitive.
  hooks.chooseColorTableToLoad = [](const std::string& title) -> std::optional<std::filesystem::path> {
    const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), QObject::tr(title.c_str()),
                                                      QString(), QObject::tr("Color tables (*.act *.ACT)"));
    if (path.isEmpty()) return std::nullopt;
    return std::filesystem::path(path.toStdString());
  };
  // The proposed name goes in the argument Qt uses for the starting directory; a file name given
  // there is preselected in the panel. Qt itself asks before an existing file is chosen for
  // overwriting, so this hook adds no question of its own.
  hooks.chooseColorTableToSave = [](const std::string& title,
                                    const std::string& proposed) -> std::optional<std::filesystem::path> {
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QObject::tr(title.c_str()),
                                                      QString::fromStdString(proposed),
                                                      QObject::tr("Color tables (*.act)"));
    if (path.isEmpty()) return std::nullopt;
    return std::filesystem::path(path.toStdString());
  };
  modeCommands_ = WexoModeCommands::create(std::move(hooks));
  return *modeCommands_;
}

namespace {

// Describes a document to the channel commands without handing them the Document type. The key is
// its address, used as an identity to be looked up again later. The model is filled in when the
// document has a window; otherwise it stays at its default, so users of the result must test it.
WexoChannelCommands::OpenDocument open_document(Document* document) {
  WexoChannelCommands::OpenDocument out;
  out.key = document;
  out.displayName = document->displayName();
  if (document->doc_gui) out.model = document->session()->raster().divuz_model();
  return out;
}

// A key the channel commands were given, while its document is still open.
Document* open_document_of(const void* key) {
  // The key is compared with the addresses of the listed documents and is not dereferenced itself.
  // A key whose document has since been closed or destroyed finds no match and gives null, which
  // is why the hooks below resolve their key again on each call and keep no Document pointer.
  WexoNewDocumentController* controller = WexoNewDocumentController::shared();
  if (!controller) return nullptr;
  for (Document* document : controller->documents())
    if (document == key && !document->isClosed()) return document;
  return nullptr;
}

}  // namespace

// These commands can reach across documents, for example when channels are merged or split between
// windows, so many hooks take a document key instead of acting on this window's session. Keys come
// from documents, thisDocument and openUntitled.
WexoChannelCommands& WexoRasterCommandRoads::channelCommands() {
  if (channelCommands_) return *channelCommands_;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoChannelCommands::Hooks hooks;
  hooks.frame = frame().hooks();
  // Gathers the open documents afresh on each call. Without a document controller the list is
  // empty, and documents already marked closed are left out even if the controller still lists
  // them.
  hooks.documents = [] {
    std::vector<WexoChannelCommands::OpenDocument> out;
    if (WexoNewDocumentController* controller = WexoNewDocumentController::shared())
      for (Document* document : controller->documents())
        if (!document->isClosed()) out.push_back(open_document(document));
    return out;
  };
  // Gives the same kind of key as open_document, the document's address, so the commands can find
  // this window's entry in the list by comparing keys. A vanished session gives null.
  hooks.thisDocument = [weak]() -> const void* {
    auto self = weak.lock();
    return self ? self->document().xdoc().data() : nullptr;
  };
  // Opening an untitled document takes no settings argument, so the settings are left as pending
  // first and the document is opened after. Reversing the two steps would open it without them.
  hooks.openUntitled = [](const WexoNewDocModel& settings) -> std::optional<WexoChannelCommands::OpenDocument> {
    set_pending_new_document(settings);
    WexoNewDocumentController* controller = WexoNewDocumentController::shared();
    Document* document = controller ? controller->openUntitledDocument(true) : nullptr;
    if (!document) {
      // On failure the pending settings are withdrawn. Left in place, they could be picked up by
      // the next untitled document, which has nothing to do with this command.
      set_pending_new_document(std::nullopt);
      return std::nullopt;
    }
    return open_document(document);
  };
  hooks.setDisplayName = [](const void* key, const std::string& name) {
    if (Document* document = open_document_of(key)) document->setDisplayName(name);
  };
  hooks.markEdited = [](const void* key) {
    if (Document* document = open_document_of(key)) document->mark_edited();
  };
  // Changes can be noted in two places, the document's own edited flag and the raster model's
  // dirty flag, and either one counts. The window and model tests come before the calls that need
  // them. A key whose document is closed answers false.
  hooks.hasUnsavedChanges = [](const void* key) {
    Document* document = open_document_of(key);
    return document &&
           (document->isDocumentEdited() || (document->doc_gui && document->session()->raster().divuz_model() &&
                                             document->session()->raster().divuz_model()->isDirty()));
  };
  hooks.close = [](const void* key) {
    if (Document* document = open_document_of(key)) document->close();
  };
  // Works on the session of the document behind the key, which may be a newly opened one, and not
  // on the session that owns these commands. Without a window there is no session to update, so
  // the call does nothing.
  hooks.documentFilled = [](const void* key) {
    Document* document = open_document_of(key);
    if (document && document->doc_gui) {
      document->session()->document().sync_canvas_size();
      document->session()->raster().divuz_document_did_change();
    }
  };
  hooks.presentTrap = floats_alone<WexoTrapDialogWidget>(weak, "Trap");
  hooks.presentMergeChannels = floats_alone<WexoMergeChannelsDialogWidget>(weak, "Merge Channels");
  hooks.presentChannelOptions = [weak](std::shared_ptr<WexoChannelOptionsDialog> dialog, const std::string& title) {
    return present_floating_dialog(weak, new WexoChannelOptionsDialogWidget(std::move(dialog)), title.c_str(), nullptr);
  };
  hooks.presentCalculations = floats_alone<WexoCalculateDialogWidget>(weak, "Calculate");
  hooks.presentApplyImage = floats_alone<WexoApplyImageDialogWidget>(weak, "Apply Image");
  // The channel dialogs report their preview through this one hook with true and false, in
  // addition to the frame's previewEnded, and both act on the same flag.
  hooks.previewShown = previewShownHook();
  hooks.undoTitlesChanged = undoTitlesRefresher();
  hooks.alert = show_warning_alert;
  hooks.closeDialog = dialogCloser();
  hooks.post = [](std::function<void()> block) { platform::main_queue_post(std::move(block)); };
  // Lets a command that changed the channels bring the shared channels panel to this session, even
  // if another window had it last.
  hooks.refreshChannels = channelsRefresher();
  hooks.newDocumentSettings = [](const std::string& name) { return new_divuz_settings_from_defaults(name); };
  channelCommands_ = WexoChannelCommands::create(std::move(hooks));
  return *channelCommands_;
}

WexoFillCommands& WexoRasterCommandRoads::fillCommands() {
  if (fillCommands_) return *fillCommands_;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoFillCommands::Hooks hooks;
  hooks.frame = frame().hooks();
  // The return type is spelled out because a lambda without it would deduce a plain value and
  // return a copy; settings written through a copy would not reach the shared defaults.
  hooks.defaults = []() -> platform::UserDefaults& { return platform::UserDefaults::shared(); };
  // Both colours are looked up when a fill asks for them, so a colour picked after this object was
  // built is the one used.
  hooks.foregroundRGB = [weak] { return foreground_rgb_of(weak); };
  hooks.backgroundRGB = [weak] { return background_rgb_of(weak); };
  hooks.presentFill = floats_alone<WexoFillDialogWidget>(weak, "Fill");
  hooks.presentStroke = floats_alone<WexoStrokeDialogWidget>(weak, "Stroke");
  // Used for dialogs that ask for a value, whose title belongs to the dialog. It is copied before
  // the move. The hook returns nothing, so the caller gets no handle to the floating window and
  // closes it through closeDialog.
  hooks.presentValue = [weak](std::shared_ptr<WexoSelectValueDialog> dialog) {
    const std::string title = dialog->title;
    present_floating_dialog(weak, new WexoSelectValueDialogWidget(std::move(dialog)), title.c_str(), nullptr);
  };
  hooks.presentName = namePresenter();
  hooks.closeDialog = dialogCloser();
  // This hook refers back to the object that owns the fill commands, so the commands must not be
  // used after their owner is gone.
  hooks.reportFailure = failureReporter();
  // The notice is matched by its name, so this string and the one observers register with have to
  // stay identical.
  hooks.patternDidChange = [] { platform::NotificationCenter::shared().post("WexoDivuzPatternDidChange"); };
  fillCommands_ = std::make_shared<WexoFillCommands>(std::move(hooks));
  return *fillCommands_;
}

// Shared setup for the adjustments applied to pixels and for those made as layers. It returns a
// fresh set each time, so the two command objects show the same dialogs and preview handling
// without sharing any hook object.
WexoAdjustCommands::Hooks WexoRasterCommandRoads::adjustDialogHooks() {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoAdjustCommands::Hooks hooks;
  hooks.frame = frame().hooks();
  hooks.presentBrightnessContrast = floats_by_configuration<WexoBrightnessContrastDialogWidget>(weak);
  hooks.presentHueSaturation = floats_by_configuration<WexoHueSaturationDialogWidget>(weak);
  hooks.presentColorBalance = floats_by_configuration<WexoColorBalanceDialogWidget>(weak);
  hooks.presentSelectiveColor = [weak](std::shared_ptr<WexoSelectiveColorDialog> dialog,
                                       std::function<void()> closed) {
    const std::string title = dialog->title();
    return present_floating_dialog(weak, new WexoSelectiveColorDialogWidget(std::move(dialog)), title.c_str(),
                                   std::move(closed));
  };
  hooks.presentThreshold = floats<WexoThresholdDialogWidget>(weak, "Threshold");
  hooks.presentCurves = floats_by_configuration<WexoCurvesDialogWidget>(weak);
  hooks.presentLevels = floats_by_configuration<WexoLevelsDialogWidget>(weak);
  hooks.presentPosterize = floats<WexoPosterizeDialogWidget>(weak, "Posterize");
  hooks.presentEqualize = floats<WexoEqualizeDialogWidget>(weak, "Equalize");
  hooks.presentArbitraryMap = floats<WexoArbitraryMapDialogWidget>(weak, "Arbitrary Map");
  hooks.presentHistogram = floats<WexoHistogramDialogWidget>(weak, "Histogram");
  hooks.presentWhiteBalance = floats<WexoWhiteBalanceDialogWidget>(weak, "White Balance");
  // The dialogs get the document's display name as it is when they ask. With no session or no
  // document the answer is an empty string, not a failure.
  hooks.documentTitle = [weak]() -> std::string {
    auto self = weak.lock();
    return self && self->document().xdoc() ? self->document().xdoc()->displayName() : std::string();
  };
  hooks.closeDialog = dialogCloser();
  hooks.previewShown = previewShownHook();
  // Starts from four zeros and lets the bound view write into the array. If the session, the model
  // or the view is missing, the zeros are returned, so the caller has to treat an all-zero
  // rectangle as "nothing visible is known".
  hooks.visibleRect = [weak] {
    std::array<double, 4> rect{};
    auto self = weak.lock();
    if (self && self->raster().divuz_model()) {
      if (auto view = self->raster().divuz_model()->boundView()) view->divuzVisibleDocumentRect(rect.data());
    }
    return rect;
  };
  hooks.defaults = []() -> platform::UserDefaults& { return platform::UserDefaults::shared(); };
  hooks.beep = [] { QApplication::beep(); };
  return hooks;
}

WexoAdjustCommands& WexoRasterCommandRoads::adjustCommands() {
  if (!adjustCommands_) adjustCommands_ = std::make_shared<WexoAdjustCommands>(adjustDialogHooks());
  return *adjustCommands_;
}

// Takes the same dialog hooks as adjustCommands plus a second argument that asks for a lookup
// table file. That argument gets its answer through a callback, so the command has to carry on
// from there.
WexoAdjustmentLayerCommands& WexoRasterCommandRoads::adjustmentLayerCommands() {
  if (!adjustmentLayerCommands_)
    adjustmentLayerCommands_ = std::make_shared<WexoAdjustmentLayerCommands>(
        adjustDialogHooks(), [](const std::string& message, std::function<void(std::optional<std::filesystem::path>)> chosen) {
          // The panel is created on the heap because its life ends in the result callback and not
          // with this function's scope.
          auto* panel = new QFileDialog();
          panel->setWindowTitle(QObject::tr("Color Lookup"));
          panel->setLabelText(QFileDialog::Accept, QObject::tr("Choose"));
          panel->setToolTip(QString::fromStdString(message));
          panel->setFileMode(QFileDialog::ExistingFile);
          panel->setAcceptMode(QFileDialog::AcceptOpen);
          panel->setNameFilters({QObject::tr("3D LUT files (*.cube *.3dl *.CUBE *.3DL)")});
          // A QPointer turns null if the panel is destroyed before its result arrives. The
          // callback then returns without calling chosen, so the command simply goes no further.
          QPointer<QFileDialog> weak(panel);
          WexoPaletteHost::shared().runFilePanel(panel, nullptr, [weak, chosen](int result) {
            if (!weak) return;
            const QStringList files = weak->selectedFiles();
            // The chosen files have been copied out by now. deleteLater leaves the actual deletion
            // to the event loop, so the panel still exists while its own result is being handled.
            weak->deleteLater();
            // Cancelling, or accepting with no file, reports nullopt so the command learns that
            // nothing was picked. Otherwise the first entry is enough, because the panel's mode
            // allows just one existing file.
            if (result != QDialog::Accepted || files.isEmpty()) return chosen(std::nullopt);
            chosen(std::filesystem::path(files.front().toStdString()));
          });
        });
  return *adjustmentLayerCommands_;
}

// May be called repeatedly for one canvas: the shortcut named wexo.canvas.delete serves as the
// mark that the set is installed. If that name changes in the table below but not here, a second
// call would add duplicates, and Qt treats two equal shortcuts as ambiguous.
void WexoRasterCommandRoads::installCanvasFillKeys(QWidget* canvas) {
  if (!canvas || canvas->findChild<QShortcut*>("wexo.canvas.delete")) return;
  struct Chord {
    // Each row joins the keys to two names: id is what performEditCommand understands, name is the
    // shortcut's Qt object name. Alt+Shift+Backspace, for instance, runs
    // "fill-foreground-preserve". On macOS Qt's ControlModifier means the Command key.
    QKeyCombination keys;
    const char* id;
    const char* name;
  };
  const Chord chords[] = {
      {QKeyCombination(Qt::NoModifier, Qt::Key_Delete), "delete", "wexo.canvas.delete"},
      {QKeyCombination(Qt::AltModifier, Qt::Key_Backspace), "fill-foreground", "wexo.canvas.fill-foreground"},
      {QKeyCombination(Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Backspace), "fill-foreground-preserve",
       "wexo.canvas.fill-foreground-preserve"},
      {QKeyCombination(Qt::ControlModifier, Qt::Key_Backspace), "fill-background", "wexo.canvas.fill-background"},
      {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backspace), "fill-background-preserve",
       "wexo.canvas.fill-background-preserve"},
  };
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  for (const Chord& chord : chords) {
    // The canvas is the parent, so the shortcuts are deleted along with it and need no cleanup
    // here.
    auto* shortcut = new QShortcut(QKeySequence(chord.keys), canvas);
    shortcut->setObjectName(chord.name);
    // Limits the keys to moments when the canvas itself has focus. With a wider context, Delete or
    // Backspace pressed in a text field of the same window could clear or fill pixels.
    shortcut->setContext(Qt::WidgetShortcut);
    // The lambda below outlives this loop, so it captures its own copy of the id.
    const std::string id = chord.id;
    QObject::connect(shortcut, &QShortcut::activated, canvas, [weak, id] {
      auto self = weak.lock();
      // The tests run from left to right: without a session or a raster document the key is
      // ignored in silence, and the beep is kept for a command that was tried and refused.
      if (self && self->has_raster_document() && !self->roads().layer_roads().editCommands().performEditCommand(id))
        QApplication::beep();
    });
  }
}

WexoProfileCommands& WexoRasterCommandRoads::profileCommands() {
  if (profileCommands_) return *profileCommands_;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoProfileCommands::Hooks hooks;
  hooks.frame = frame().hooks();
  // The installed RGB profiles are listed anew on each call, in the order set by
  // profile_name_order, and reduced to the name and path that the dialogs need.
  hooks.profiles = [] {
    std::vector<WexoProfileDialogEntry> entries;
    for (const skiabridge::WexoDivuzICCProfileInfo& info : skiabridge::installed_rgb_profiles(profile_name_order()))
      entries.push_back({info.name, info.path});
    return entries;
  };
  hooks.defaults = []() -> platform::UserDefaults& { return platform::UserDefaults::shared(); };
  hooks.presentAssign = floats<WexoAssignProfileDialogWidget>(weak, "Assign Profile");
  hooks.presentConvert = floats<WexoConvertProfileDialogWidget>(weak, "Convert to Profile");
  hooks.closeDialog = dialogCloser();
  // Assigning or converting a profile can change how the colour proof should look, so the commands
  // can have it applied to the views again.
  hooks.applyProofToViews = [weak] {
    if (auto self = weak.lock()) self->roads().color_proof().applyToViews();
  };
  profileCommands_ = WexoProfileCommands::create(std::move(hooks));
  return *profileCommands_;
}

// Needs no command object: the dialog works on the shared defaults, the same store the mode
// conversions read their separation values from. A new dialog is made each time, and its callback
// closes it through the weak session.
void WexoRasterCommandRoads::showSeparationSetup() {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  auto dialog = std::make_shared<WexoSeparationSetupDialog>(platform::UserDefaults::shared(), [weak] {
    if (auto self = weak.lock()) self->dialogs().close_aux_dialog();
  });
  present_floating_dialog(weak, new WexoSeparationSetupDialogWidget(std::move(dialog)), "Separation Setup", nullptr);
}

// Serves the Select menu with its own wiring of the recording and error hooks, going to the same
// shared recorder, player and Errors window as the other commands. A change to how steps are
// recorded in frame has to be repeated here.
WexoSelectCommands& WexoRasterCommandRoads::selectCommands() {
  if (selectCommands_) return *selectCommands_;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoSelectCommands::Hooks hooks;
  hooks.frame.model = [weak] { return divuz_model_of(weak); };
  hooks.frame.isRecording = [] { return WexoActionsStore::shared().isRecording(); };
  hooks.frame.isPlaying = [] { return WexoActionsPlayer::shared().isPlaying(); };
  hooks.frame.recordStep = [](const std::string& tool, const nlohmann::json& args, const std::string& label,
                              bool dialogCapable) {
    WexoActionsStore::shared().recordStepTool(tool, args, label, dialogCapable);
  };
  hooks.frame.reportError = [](const std::string& text) { WexoErrorWindow::report(text); };
  hooks.defaults = []() -> platform::UserDefaults& { return platform::UserDefaults::shared(); };
  // Presents through the session's own dialog holder, so the session must be alive; if it is gone,
  // the dialog is dropped and nothing appears.
  hooks.presentValueDialog = [weak](std::shared_ptr<WexoSelectValueDialog> dialog) {
    if (auto self = weak.lock()) {
      // Copied first because the next statement moves the dialog into the widget, after which the
      // pointer can no longer be used to reach the title.
      const std::string title = dialog->title;
      self->dialogs().present_aux_dialog(new WexoSelectValueDialogWidget(std::move(dialog)), title);
    }
  };
  hooks.presentPickerDialog = [weak](std::shared_ptr<WexoSelectPickerDialog> dialog) {
    if (auto self = weak.lock()) {
      const std::string title = dialog->title;
      self->dialogs().present_aux_dialog(new WexoSelectPickerDialogWidget(std::move(dialog)), title);
    }
  };
  hooks.closeDialog = dialogCloser();
  // Acts on the model passed in, not on one looked up here, so the toggle hits the model the
  // command has already checked. The error text and the result go straight back to the caller.
  hooks.toggleQuickMask = [](skiabridge::RasterSession& model, std::string* error) {
    return model.channelsAndMasks().toggleQuickMask(error);
  };
  // The layer list is refreshed before selecting. Without that, a list lagging behind the document
  // could miss layers added since its last refresh.
  hooks.selectAllLayers = [weak] {
    if (auto self = weak.lock()) {
      self->palettes().divuz_layers().refreshNow();
      self->palettes().divuz_layers().selectAllLayers();
    }
  };
  selectCommands_ = std::make_shared<WexoSelectCommands>(std::move(hooks));
  return *selectCommands_;
}

WexoOpticsCommands& WexoRasterCommandRoads::opticsCommands() {
  if (opticsCommands_) return *opticsCommands_;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  WexoOpticsCommands::Hooks hooks;
  hooks.model = [weak] { return divuz_model_of(weak); };
  // Refreshes the layer list first, so the ids returned match the document's present layers, then
  // asks for the selection with the active layer given by the caller. A vanished session gives an
  // empty list.
  hooks.selectedLayerIds = [weak](std::uint64_t active) -> std::vector<std::uint64_t> {
    auto self = weak.lock();
    if (!self) return {};
    self->palettes().divuz_layers().refreshNow();
    return self->palettes().divuz_layers().selectedRows(active, true);
  };
  hooks.reportError = [](const std::string& text) { WexoErrorWindow::report(text); };
  // Aligning or stacking layers can alter the document's extent, so the window's canvas size can
  // be brought into line afterwards.
  hooks.syncCanvasSize = [weak] {
    if (auto self = weak.lock()) self->document().sync_canvas_size();
  };
  hooks.presentAutoAlign = floats_alone<WexoAutoAlignDialogWidget>(weak, "Auto-Align Layers");
  hooks.presentFocusStack = floats_alone<WexoFocusStackDialogWidget>(weak, "Focus Stacking");
  hooks.closeDialog = dialogCloser();
  opticsCommands_ = std::make_shared<WexoOpticsCommands>(std::move(hooks));
  return *opticsCommands_;
}

// Like the geometry commands, this one has its own hook type and picks the fields it needs from
// the shared frame. The frame is a local copy, which the hooks copy from in turn, so nothing
// refers to it after this function returns.
WexoDepthMapCommand& WexoRasterCommandRoads::depthMapCommand() {
  if (depthMapCommand_) return *depthMapCommand_;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  const WexoRasterCommand::Hooks frame = this->frame().hooks();
  WexoDepthMapCommand::Hooks hooks;
  hooks.model = frame.model;
  // An unsaved document has an empty file path, and that is reported as nullopt just like a
  // missing session or document. The command thus has one case to test for "no file on disk".
  hooks.fileURL = [weak]() -> std::optional<std::filesystem::path> {
    auto self = weak.lock();
    if (!self || !self->document().xdoc() || self->document().xdoc()->fileURL().empty()) return std::nullopt;
    return self->document().xdoc()->fileURL();
  };
  hooks.presentDialog = [weak](std::shared_ptr<WexoDepthMapVM> vm) {
    // A weak reference is taken before the view model is moved into the widget. The closing
    // callback can then cancel running work without itself keeping the view model alive, and does
    // nothing if the model has already gone.
    std::weak_ptr<WexoDepthMapVM> weakVM = vm;
    return present_floating_dialog(weak, new WexoDepthMapDialogWidget(std::move(vm)), "Depth Map", [weakVM] {
      if (auto model = weakVM.lock()) model->cancelWork();
    });
  };
  hooks.closeDialog = dialogCloser();
  // Blocks until the user answers and gives true for Replace alone. Cancel, Escape and closing the
  // box all give false, so the existing channel is kept unless the user agrees.
  hooks.confirmReplace = [](const std::string& name) {
    QMessageBox box(QMessageBox::Warning, "Depth Map",
                    QString::fromStdString("Replace the channel \u201c" + name + "\u201d?"), QMessageBox::NoButton);
    box.setInformativeText(QString::fromStdString(
        "This document already has a channel called \u201c" + name +
        "\u201d. Its contents will be replaced by the new depth map (one History step \u2014 Undo brings the old one "
        "back)."));
    QPushButton* replace = box.addButton("Replace", QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    // Return presses the default button, so here it confirms the replacement; the text above tells
    // the user that Undo can bring the old channel back.
    box.setDefaultButton(replace);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // The result is read by comparing the button pressed with the one added above, since Replace
    // is a custom button and has no standard code to test for.
    return box.clickedButton() == replace;
  };
  hooks.reportError = frame.reportError;
  hooks.refreshUndoTitles = undoTitlesRefresher();
  hooks.refreshChannels = channelsRefresher();
  hooks.isRecording = frame.isRecording;
  hooks.isPlaying = frame.isPlaying;
  hooks.recordStep = frame.recordStep;
  // Passes the address of the shared client; the command borrows it and must not delete it.
  hooks.client = [] { return &nuvra::WexoNuvraClient::shared(); };
  depthMapCommand_ = std::make_shared<WexoDepthMapCommand>(std::move(hooks));
  return *depthMapCommand_;
}

// Both forms end up in the edit commands that belong to the layer roads, the same object the
// canvas shortcuts use. A merged copy has a method of its own, while the plain copy is looked up
// by its id. The result is not passed on, so a caller cannot learn from here whether anything was
// copied.
void WexoRasterCommandRoads::copy(bool merged) {
  WexoEditCommands& edit = manager_.roads().layer_roads().editCommands();
  if (merged) {
    edit.copyMerged();
  } else {
    edit.performEditCommand("copy");
  }
}

// Goes by command id, so the string has to match the one performEditCommand knows; the compiler
// cannot catch a misspelling.
void WexoRasterCommandRoads::cut() { manager_.roads().layer_roads().editCommands().performEditCommand("cut"); }

// The kind is handed on unchanged and unchecked here, so its meaning and valid range are set by
// the edit commands' paste.
void WexoRasterCommandRoads::paste(int kind) { manager_.roads().layer_roads().editCommands().paste(kind); }

}  // namespace brenlow
