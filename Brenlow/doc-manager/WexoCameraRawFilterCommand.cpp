/*
 * Sends the active raster layer through the camera-raw window and brings the result back as pixels
 * or as a re-editable effect. A run writes the layer to a temporary TIFF, opens the window on it
 * and returns once the window is shown; the rest happens later in the completion callback. By then
 * the session may be gone, so the callback holds it weakly and asks it for the model again. The
 * source file and source_ share one lifetime: both are set up by the run and cleared when it ends,
 * while a refused develop keeps them for another try.
 */
#include "Brenlow/doc-manager/WexoCameraRawFilterCommand.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <system_error>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/models/menus/WexoDocState.h"
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/doc-manager/WexoColorProofRoad.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/doc-manager/WexoUndoPosition.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/camera_raw_filter.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/uuid.h"
#include "raster-engine/document/divuz_document.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"

namespace brenlow {

// Empty until someone assigns it; alert() tests it on each call, so it can be set or cleared
// between runs.
std::function<void(const std::string& message)> WexoCameraRawFilterCommand::present_alert;

namespace {

constexpr const char* kTag = "filter";

void say(platform::LogLevel level, const std::string& text) { platform::log(level, kTag, text); }

// The source file and its private folder go together.
void remove_source(const std::filesystem::path& file) {
  // The code is never read: it selects the overloads that report failure instead of throwing, so a
  // file that is already gone is no error.
  std::error_code ec;
  std::filesystem::remove(file, ec);
  // The file has to go first, because this call is not recursive and removes a folder only when it
  // is empty.
  std::filesystem::remove(file.parent_path(), ec);
}

void alert(const std::string& message) {
  if (WexoCameraRawFilterCommand::present_alert) {
    WexoCameraRawFilterCommand::present_alert(message);
    return;
  }
  // exec() runs its own event loop, so the caller goes on only after the box is dismissed.
  QMessageBox box(QMessageBox::Warning, "Camera Raw", QString::fromStdString(message), QMessageBox::Ok);
  box.exec();
}

// What differs between the pixel filter and the layer's effect.
struct Form {
  const char* prefix;      // of every message
  const char* filePrefix;  // of the source file's name
  const char* noDocument;
  const char* landedWithoutDocument;
  const char* applied;  // before the layer's name in the debug line
};

// The members point at string literals, so the completion callback can keep a copy of a form after
// run() has returned.
constexpr Form kPixels{"Camera Raw filter", "BrenlowCameraRaw-",
                       "Camera Raw filter: no photo document is front — nothing to develop",
                       "Camera Raw filter: the develop landed with no document to write it into — nothing was applied",
                       "Camera Raw — "};
constexpr Form kEffect{"Camera Raw filter (non-destructive)", "BrenlowCameraRawFX-",
                       "Camera Raw filter (non-destructive): no photo document is front",
                       "Camera Raw filter (non-destructive): the develop landed with no document to put it in — "
                       "nothing was applied",
                       "Camera Raw (non-destructive) — "};

}  // namespace

// The menu row asks this to decide whether it is enabled. run() does not call it and relies on the
// source writer to refuse an unsuitable layer.
bool WexoCameraRawFilterCommand::canRun() const {
  if (!manager_.has_raster_document() || !manager_.raster().divuz_model()) return false;
  return manager_.raster().divuz_model()->cameraRawFilter().canWriteSource(nullptr);
}

WexoCameraRawWindowController* WexoCameraRawFilterCommand::run(bool asEffect) {
  const Form& form = asEffect ? kEffect : kPixels;
  const std::string prefix = form.prefix;
  if (!WexoCameraRawWindowController::isAvailable()) {
    say(platform::LogLevel::Warn, prefix + ": the module is not compiled into this build — nothing to open");
    return nullptr;
  }
  const std::shared_ptr<skiabridge::RasterSession> model = manager_.raster().divuz_model();
  if (!model || !model->hasDocument()) {
    say(platform::LogLevel::Warn, form.noDocument);
    return nullptr;
  }
  // The tonal preview, the processing flag and the state memo are reset before the layer is read,
  // so they stay reset even when the write below is refused.
  model->tonal().clearPreview();
  manager_.dialogs().previews().divuz_is_processing = false;
  manager_.document().doc_state_memo().forget();
  // The name is taken once for the title and the opening messages. The success line asks the model
  // again, since the active layer can change while the window is open.
  const std::string layer = model->activeLayerName();
  if (!asEffect)
    say(platform::LogLevel::Debug,
        "Camera Raw filter: preparing " + layer + " (" + model->modeName() + ") for the module");
  std::filesystem::path folder;
  std::string message;
  std::filesystem::path source;
  // Source stays empty when the folder cannot be made, which is how the lines below recognise that
  // failure. The random part gives each run its own path, and finish depends on that.
  if (platform::make_private_temp_dir("korvi-camera-raw-filter", &folder, &message))
    source = folder / (form.filePrefix + platform::random_uuid_text() + ".tif");
  // An empty source short-circuits, so neither writer runs without a folder and the message from
  // the failed folder step is kept.
  const bool written = !source.empty() && (asEffect ? model->cameraRawFilter().writeCameraRawEffectSourceToURL(source, &message)
                                                    : model->cameraRawFilter().writeCameraRawFilterSourceToURL(source, &message));
  if (!written) {
    if (!source.empty()) remove_source(source);
    if (message.empty()) message = "the layer could not be prepared for Camera Raw";
    say(platform::LogLevel::Err, prefix + " REFUSED before opening: " + message);
    alert(message);
    return nullptr;
  }
  // Nothing is looked up for the pixel form. For the effect, the settings are read here but loaded
  // only once the window exists.
  const std::optional<std::map<std::string, double>> stored =
      asEffect ? model->cameraRawFilter().activeLayerCameraRawEffectSettings() : std::nullopt;

  const std::weak_ptr<WexoWindowSession> weakManager = manager_.weak_session();
  // Filled in once the window exists; the effect reads its settings there.
  auto windowHandle = std::make_shared<QPointer<WexoCameraRawWindowController>>();
  // Ends a run. The path comparison protects a newer one: if run A is still open when run B sets
  // source_ to its own file, A's finish deletes A's file and leaves source_ pointing at B's.
  const auto finish = [weakManager, source] {
    remove_source(source);
    if (auto manager = weakManager.lock())
      if (manager->roads().camera_raw_filter().source_ == source) manager->roads().camera_raw_filter().source_.clear();
  };
  WexoCameraRawWindowController* window = WexoCameraRawWindowController::developURL(
      source, "Done",
      [weakManager, windowHandle, finish, form, prefix, asEffect](
          std::shared_ptr<const std::vector<std::uint8_t>> pixels, std::int64_t width, std::int64_t height,
          std::int64_t rowBytes, const std::vector<std::uint8_t>&) {
        // Null pixels mean the user cancelled; the run still has to remove its source file.
        if (!pixels) {
          say(platform::LogLevel::Debug, prefix + ": cancelled — the layer is untouched");
          finish();
          // The develop window showed the picture its own way; the canvas
          // takes its Color Proof back.
          if (auto manager = weakManager.lock()) manager->roads().color_proof().applyToViews();
          return true;
        }
        // This strong pointer lasts to the end of the callback, so the session cannot vanish while
        // the develop is applied and the titles are refreshed.
        const std::shared_ptr<WexoWindowSession> manager = weakManager.lock();
        const std::shared_ptr<skiabridge::RasterSession> target = manager ? manager->raster().divuz_model() : nullptr;
        if (!target || !target->hasDocument()) {
          say(platform::LogLevel::Err, form.landedWithoutDocument);
          finish();
          return true;
        }
        std::string why;
        bool applied = false;
        if (asEffect) {
          // The handle turns null when the window is destroyed; the effect is then committed with
          // an empty settings map instead of reading a dead window.
          const std::map<std::string, double> settings =
              *windowHandle ? (*windowHandle)->developSettings() : std::map<std::string, double>{};
          applied =
              target->cameraRawFilter().commitCameraRawEffectPixels(*pixels, width, height, rowBytes, settings, &why);
        } else {
          applied = target->cameraRawFilter().applyCameraRawFilterPixels(*pixels, width, height, rowBytes, &why);
        }
        if (applied) {
          finish();
          say(platform::LogLevel::Debug,
              form.applied + target->activeLayerName() + " (" + target->modeName() + ")");
          manager->document().undo_position().refreshTitles();
          manager->roads().color_proof().applyToViews();
          return true;
        }
        // A refusal does not call finish: the source file and source_ stay, and returning false
        // leaves the window open for another try.
        if (why.empty()) why = "the develop could not be applied";
        say(platform::LogLevel::Warn, prefix + " refused: " + why);
        WexoCameraRawWindowController::dismissOpeningProgress();
        alert(why);
        return false;
      },
      manager_.document().current_vc());
  // source_ has not been assigned yet, so removing the file is all the cleanup this path needs.
  if (!window) {
    remove_source(source);
    say(platform::LogLevel::Err, prefix + ": the develop window would not open");
    WexoErrorWindow::report("Camera Raw: the develop window could not be opened.");
    return nullptr;
  }
  *windowHandle = window;
  // Set only once a window exists, so a run refused earlier leaves the previous value alone.
  source_ = source;
  window->setWindowTitle(QString::fromStdString("Camera Raw — " + layer));
  window->setOpeningProgressName(layer);
  if (!asEffect) say(platform::LogLevel::Debug, "Camera Raw filter: the develop window is up for " + layer);
  // The reference is good because the local model pointer keeps the session alive and
  // hasDocument() was checked at the top.
  const photodoc::DivuzDocument& doc = *model->divuzDocument();
  window->setDocumentColorProfile(doc.icc_profile, model->iccProfileName());
  // The canvas shows the document through its profile; so does the preview.
  window->setDocumentDisplayProfile(doc.icc_profile);
  window->setEditorHeaderTitle("");
  if (asEffect) {
    // No stored settings and an empty map are treated alike: the window keeps the state it opened
    // with.
    if (stored && !stored->empty()) {
      window->applyDevelopSettings(*stored);
      say(platform::LogLevel::Debug, prefix + ": reopened " + layer + " with the stored develop (" +
                                         std::to_string(stored->size()) + " values)");
    } else {
      say(platform::LogLevel::Debug, prefix + ": the develop window is up for " + layer);
    }
  }
  // Shown last, so the title, profiles and stored settings are in place before the window appears.
  window->show();
  return window;
}

// Each row pairs an action with its enabled test. Both look the session up from the widget when
// called, so a widget without one does nothing and shows the row disabled. The action uses run()'s
// default, the pixel form.
WexoMenuRowCommands WexoCameraRawFilterCommand::menuCommands() {
  WexoMenuRowCommands t;
  t["x_camera_raw_filter"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                if (WexoWindowSession* c = document_controller(w)) c->roads().camera_raw_filter().run();
                              },
                              [](const auto&, QWidget* w) {
                                WexoWindowSession* c = document_controller(w);
                                return c && c->roads().camera_raw_filter().canRun();
                              }};
  return t;
}

}  // namespace brenlow
