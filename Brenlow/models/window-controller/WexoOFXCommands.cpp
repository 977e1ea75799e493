/*
 * Runs OpenFX plug-ins on a window's document, either straight from a menu row or through a dialog
 * whose callbacks lead back to the same apply and preview methods. A preview turns the visible
 * image part into a job, renders it through the background hook and returns to the main queue to
 * be armed. A shared epoch counter decides whether a returning render still counts: ending the
 * preview raises it, and an apply does that before it changes the document. Callbacks hold weak
 * references, so work that outlives this object is dropped.
 */
#include "Brenlow/models/window-controller/WexoOFXCommands.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"
#include "Brenlow/models/ofx/WexoOFXPluginCache.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/values/WexoDivuzRect.h"
#include "SkiaBridge/values/WexoOFXMessage.h"
#include "SkiaBridge/values/WexoOFXParam.h"
#include "SkiaBridge/values/WexoOFXPreviewJob.h"
#include "SkiaBridge/raster-facade/ofx_job.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "packages/utilities/logging/WexoLogFile.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/serial_queue.h"

namespace brenlow {

namespace {

// Called before a dialog opens and before an apply, so the host's lines reach the log file
// whichever comes first.
void install_host_log() {
  skiabridge::FiltersJob::setOFXHostLog([](const std::string& line) { utilities::WexoLogFile::log("OFX", line); });
}

// Only 1 reads as "viewport"; every other value is logged as "draft".
const char* quality_word(int quality) { return quality == 1 ? "viewport" : "draft"; }

}  // namespace

// The returned Host keeps a bare pointer to `queue`, so the queue must outlive the Host and its
// copies.
WexoOFXPluginDialog::Host ofxDialogHost(platform::SerialQueue& queue) {
  WexoOFXPluginDialog::Host host;
  host.background = [queue = &queue](std::function<void()> task) { queue->async(std::move(task)); };
  host.main = [](std::function<void()> task) { platform::main_queue_post(std::move(task)); };
  host.scanHasRun = [] { return skiabridge::FiltersJob::ofxScanHasRun(); };
  // The fingerprint is taken before the scan, so it describes the folders as they stood when the
  // scan began. A folder changed during the scan is then not recorded as already covered.
  host.scan = []() -> std::optional<std::string> {
    std::string print = WexoOFXPluginCache::fingerprint(ofxPluginFolders());
    skiabridge::FiltersJob::scanOFXPlugins();
    return print;
  };
  host.plugins = [] { return skiabridge::FiltersJob::ofxPlugins(); };
  host.beginSession = [](const std::string& id) { return skiabridge::OFXJob::ofxBeginParameterSessionForPlugin(id); };
  host.setParam = [](const std::string& name, const nlohmann::json& values, const std::string& id) {
    return skiabridge::OFXJob::ofxSessionSetParam(name, values, id);
  };
  host.endSession = [] { skiabridge::OFXJob::ofxEndParameterSession(); };
  // Asks from serial 0, whereas applyPlugin passes the serial it read just before its own run.
  host.messages = [](const std::string& id) {
    std::vector<WexoOFXMessage> out;
    for (const auto& message : skiabridge::FiltersJob::ofxMessagesForPlugin(id, 0))
      out.push_back({message.type, message.text, message.persistent, message.messageId, message.serial});
    return out;
  };
  host.menusScanStarting = [] { WexoOFXMenuPlugins::shared().noteDialogScanStarting(); };
  host.adoptScan = [](std::vector<skiabridge::WexoOFXPlugin> plugins, std::optional<std::string> print) {
    WexoOFXMenuPlugins::shared().adoptScanResults(std::move(plugins), std::move(print));
  };
  host.log = [](const std::string& line) { utilities::WexoLogFile::log("OFX", line); };
  host.refit = [] { platform::NotificationCenter::shared().post("WexoAuxDialogRefitToContent"); };
  return host;
}

// With no `editable` hook, a plug-in counts as having no dialog, so a document and a non-empty
// identifier are enough.
bool WexoOFXCommands::canRunPlugin(const std::string& identifier) const {
  if (identifier.empty()) return false;
  auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) return false;
  // A plug-in with parameters opens its dialog, which needs a window to hold it.
  return !hooks_.editable || !hooks_.editable().count(identifier) || static_cast<bool>(hooks_.presentDialog);
}

void WexoOFXCommands::runPlugin(const std::string& identifier) {
  if (!canRunPlugin(identifier)) return;
  if (hooks_.editable && hooks_.editable().count(identifier)) {
    std::string title = hooks_.displayName ? hooks_.displayName(identifier) : identifier;
    showDialog(identifier, true, title.empty() ? identifier : title);
    return;
  }
  // Without a scanThen hook there is nothing to wait on, so the apply goes ahead even if no scan
  // has run.
  if (skiabridge::FiltersJob::ofxScanHasRun() || !hooks_.scanThen) {
    applyPlugin(identifier, nlohmann::json::object(), false);
    return;
  }
  // The scan may outlast the window's commands, and the weak pointer then drops the apply. If the
  // document went away meanwhile, applyPlugin's own check stops it.
  std::weak_ptr<WexoOFXCommands> weak = weak_from_this();
  hooks_.scanThen([weak, identifier] {
    if (auto self = weak.lock()) self->applyPlugin(identifier, nlohmann::json::object(), false);
  });
}

// showDialog calls the model, presentDialog and defaults hooks without testing them again, so this
// check must cover all three.
bool WexoOFXCommands::canShowDialog() const {
  auto model = hooks_.model ? hooks_.model() : nullptr;
  return model && model->hasDocument() && hooks_.presentDialog && hooks_.defaults;
}

void WexoOFXCommands::showDialog(const std::optional<std::string>& pluginId, bool locked,
                                 const std::optional<std::string>& title) {
  if (!canShowDialog()) return;
  auto model = hooks_.model();
  install_host_log();
  const auto [width, height] = model->ofx().ofxCanonicalFrameSize();
  skiabridge::OFXJob::setOFXDialogFrameSize(width, height);

  // `dialog_` owns the dialog and the dialog owns these callbacks; a strong pointer here would
  // close the cycle and keep both alive.
  std::weak_ptr<WexoOFXCommands> weak = weak_from_this();
  WexoOFXPluginDialog::Config config;
  config.onApply = [weak](const std::string& id, const nlohmann::json& params) {
    if (auto self = weak.lock()) self->applyPlugin(id, params, true);
  };
  config.onCancel = [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->endPreview();
    if (self->hooks_.closeDialog) self->hooks_.closeDialog();
  };
  // `done` is called even when the commands are gone, so the dialog is not left waiting for a
  // preview that cannot come.
  config.onPreview = [weak](const std::string& id, const nlohmann::json& params, int quality,
                            std::function<void()> done) {
    if (auto self = weak.lock()) self->previewPlugin(id, params, quality, std::move(done));
    else done();
  };
  config.onResetPreview = [weak] {
    if (auto self = weak.lock()) self->endPreview();
  };
  config.initialSelection = pluginId;
  config.lockedToPlugin = locked;
  WexoOFXPluginDialog::Host host = hooks_.dialogHost ? hooks_.dialogHost() : WexoOFXPluginDialog::Host{};
  auto dialog = WexoOFXPluginDialog::create(std::move(config), std::move(host), hooks_.defaults());
  const std::string shown = title && !title->empty() ? *title : std::string("OpenFX Plug-in");
  // The close callback clears `dialog_` only if it still holds this very dialog, so a late close
  // cannot drop a newer one.
  if (!hooks_.presentDialog(dialog, shown, [weak, dialog] {
        dialog->dialogDisappeared();
        auto self = weak.lock();
        if (self && self->dialog_ == dialog) self->dialog_.reset();
      }))
    return;
  // Stored only once the window has accepted the dialog; after a refusal `dialog_` keeps whatever
  // it held before.
  dialog_ = dialog;
}

// Raising the epoch comes first and needs no model: renders already under way carry the older
// number, and their finish step drops them instead of arming a preview that was just cleared.
void WexoOFXCommands::endPreview() {
  ++previewEpoch_;
  auto model = hooks_.model ? hooks_.model() : nullptr;
  if (model) model->tonal().clearPreview();
  if (hooks_.processingChanged) hooks_.processingChanged(false);
}

// Every path ends in one call of `done`. The early exits call it before this method returns; a
// started render calls it later from the main queue.
void WexoOFXCommands::previewPlugin(const std::string& identifier, const nlohmann::json& params, int quality,
                                    std::function<void()> done) {
  auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument() || identifier.empty()) return done();
  const double cols = static_cast<double>(model->cols()), rows = static_cast<double>(model->rows());
  skiabridge::WexoDivuzRect rect{0, 0, cols, rows};
  const auto visible = hooks_.visibleImageRect ? hooks_.visibleImageRect() : std::nullopt;
  // The visible part is widened to whole pixels and clipped to the image. On a 200-pixel-wide
  // image, x 10.4 with width 100.2 gives left 10, right 111 and width 101; x -5 with width 50
  // gives 0 to 45. An empty part, or one wholly outside the image, leaves the full image as the
  // rectangle.
  if (visible && (*visible)[2] > 0 && (*visible)[3] > 0) {
    const double left = std::max(0.0, std::floor((*visible)[0])), top = std::max(0.0, std::floor((*visible)[1]));
    const double right = std::min(cols, std::ceil((*visible)[0] + (*visible)[2]));
    const double bottom = std::min(rows, std::ceil((*visible)[1] + (*visible)[3]));
    if (right > left && bottom > top) rect = {left, top, right - left, bottom - top};
  }
  // A quality 1 pass is skipped when the model reports that it would not refine this rectangle.
  if (quality == 1 && !model->ofx().ofxPreviewWouldRefineForRect(rect)) return done();
  std::shared_ptr<skiabridge::WexoOFXPreviewJob> job = model->ofx().beginOFXPreviewForRect(rect, quality);
  if (!job) return done();
  const auto start = std::chrono::steady_clock::now();
  // Starting a preview does not raise the epoch, so a second preview does not drop the first; only
  // endPreview does that.
  const std::uint64_t epoch = previewEpoch_;
  std::weak_ptr<WexoOFXCommands> weak = weak_from_this();
  std::weak_ptr<skiabridge::RasterSession> weakModel = model;
  // The job is held strongly until the end, but the commands and the model only weakly, so a
  // running render does not keep a closed document alive.
  auto finish = [weak, weakModel, job, identifier, quality, start, epoch, done](std::string message) {
    auto self = weak.lock();
    auto model = weakModel.lock();
    if (!self || !model || self->previewEpoch_ != epoch) return done();
    if (!message.empty()) {
      platform::log(platform::LogLevel::Warn, "ofx", "OpenFX preview " + identifier + ": " + message);
      utilities::WexoLogFile::log("OFX", "preview " + identifier + " refused: " + message);
      return done();
    }
    // The clock started before the render was queued, so the time includes waiting in the queue
    // and the trip back to the main thread.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const std::string size = std::to_string(job->proxyWidth()) + "\u00D7" + std::to_string(job->proxyHeight()) + " px in " +
                             std::to_string(elapsed) + " ms";
    platform::log(platform::LogLevel::Debug, "ofx",
                  "OpenFX preview " + identifier + " " + quality_word(quality) + " " + size);
    utilities::WexoLogFile::log("OFX", "preview " + identifier + " " + quality_word(quality) + " " + size +
                                           " \u2014 armed on the canvas");
    const bool armed = model->ofx().armOFXPreviewJob(job);
    // The hook gets true only if the job was armed and the tonal side also reports an armed
    // preview.
    if (self->hooks_.processingChanged) self->hooks_.processingChanged(armed && model->tonal().previewArmed());
    done();
  };
  // Only the render itself may leave the main thread. Its outcome is always posted back, because
  // finish touches the model and the hooks; without a background hook the render blocks here, yet
  // `done` still comes later.
  auto render = [job, identifier, params, finish] {
    std::string message = skiabridge::OFXJob::renderOFXPreviewJob(job.get(), identifier, params);
    platform::main_queue_post([finish, message] { finish(message); });
  };
  if (hooks_.background) hooks_.background(std::move(render));
  else render();
}

bool WexoOFXCommands::applyPlugin(const std::string& identifier, const nlohmann::json& params, bool closeDialog) {
  auto model = hooks_.model ? hooks_.model() : nullptr;
  // With no document there is nothing to apply, but a dialog that asked for closing is still
  // closed.
  if (!model || !model->hasDocument()) {
    if (closeDialog && hooks_.closeDialog) hooks_.closeDialog();
    return false;
  }
  // The preview goes before the apply, so a render still under way cannot be armed over the
  // changed document.
  endPreview();
  if (hooks_.endPreview) hooks_.endPreview();
  install_host_log();
  // Read before the run, so the messages fetched afterwards are those of this apply and not of
  // earlier ones.
  const std::uint64_t serial = skiabridge::FiltersJob::ofxMessageSerial();
  std::string error;
  bool ok = false;
  bool cancelled = false;
  if (hooks_.waitForApply) {
    // The facade's render step runs off the main thread while the window
    // keeps answering (progress and Cancel); the document is written back
    // on the main thread once it has finished.
    skiabridge::OFXJob& job = model->ofx();
    // The waiter and its cancel callback refer to locals of this call, so neither may be used
    // after it returns. `model` keeps the job alive until then.
    job.setRenderWaiter([this, &job, &cancelled](const std::function<bool()>& done) {
      hooks_.waitForApply(done, [&job, &cancelled] {
        cancelled = true;
        job.cancelApply();
      });
    });
    ok = job.applyOFXPlugin(identifier, params, &error);
    // Must be cleared before returning, since the waiter holds references to this stack frame.
    job.setRenderWaiter(nullptr);
  } else {
    ok = model->ofx().applyOFXPlugin(identifier, params, &error);
  }
  const auto messages = skiabridge::FiltersJob::ofxMessagesForPlugin(identifier, serial);
  const std::string where = model->activeLayerName() + " (" + model->modeName() + ")";
  utilities::WexoLogFile::log("OFX", "apply " + identifier + " with " + std::to_string(params.is_object() ? params.size() : 0) +
                              " parameter(s): " + (ok ? "applied to " + where : "FAILED — " + (error.empty() ? "?" : error)) +
                              "; the plug-in said " + std::to_string(messages.size()) + " message(s)");
  // Success is tested before cancellation: a Cancel that came too late to stop the apply still
  // counts as a committed step, and the undo titles are refreshed.
  if (ok) {
    utilities::WexoDebugLog::log("filter", "OpenFX " + identifier + " — " + where);
    if (hooks_.documentDidChange) hooks_.documentDidChange();
    if (hooks_.refreshUndoTitles) hooks_.refreshUndoTitles();
  } else if (cancelled) {
    // The user asked for it: the layer is as it was, nothing to report.
    platform::log(platform::LogLevel::Info, "ofx", "OpenFX " + identifier + " cancelled: " + error);
  } else {
    platform::log(platform::LogLevel::Err, "ofx", "OpenFX " + identifier + " failed: " + (error.empty() ? "?" : error));
    if (hooks_.reportError)
      hooks_.reportError("OpenFX: " + (error.empty() ? std::string("the plug-in could not be applied") : error));
  }
  for (const auto& message : messages)
    utilities::WexoDebugLog::log("filter", "OpenFX " + identifier + " [" + message.type + "] " + message.text);
  // The dialog may be gone by now, as the window kept answering during a long apply.
  if (dialog_) dialog_->refreshMessages();
  // The dialog stays open after a failure, and also after a success on which the plug-in had
  // something to say, so its messages remain readable.
  if (ok && messages.empty() && closeDialog && hooks_.closeDialog) hooks_.closeDialog();
  return ok;
}

}  // namespace brenlow
