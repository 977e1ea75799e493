#include "Brenlow/doc-manager/WexoCameraRawFilterCommand.h"

#include <QMainWindow>
#include <QMessageBox>

#include <memory>
#include <system_error>

#include "Brenlow/WexoDocManager.h"
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/camera_raw_filter.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/uuid.h"
#include "raster-engine/document/divuz_document.h"

namespace brenlow {

namespace {

constexpr const char* kTag = "filter";

void say(platform::LogLevel level, const std::string& text) { platform::log(level, kTag, text); }

// The source file and its private folder go together.
void remove_source(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::remove(file, ec);
  std::filesystem::remove(file.parent_path(), ec);
}

void alert(const std::string& message) {
  QMessageBox box(QMessageBox::Warning, "Camera Raw", QString::fromStdString(message), QMessageBox::Ok);
  box.exec();
}

}  // namespace

bool WexoCameraRawFilterCommand::canRun() const {
  if (!manager_.has_raster_document() || !manager_.divuz_model) return false;
  return manager_.divuz_model->cameraRawFilter().canWriteSource(nullptr);
}

WexoCameraRawWindowController* WexoCameraRawFilterCommand::run() {
  const std::shared_ptr<skiabridge::WexoDivuzModel> model = manager_.divuz_model;
  if (!model || !model->hasDocument()) {
    say(platform::LogLevel::Warn, "Camera Raw filter: no photo document is front — nothing to develop");
    return nullptr;
  }
  const std::string layer = model->activeLayerName();
  say(platform::LogLevel::Debug,
      "Camera Raw filter: preparing " + layer + " (" + model->modeName() + ") for the module");
  std::filesystem::path folder;
  std::string message;
  std::filesystem::path source;
  if (platform::make_private_temp_dir("korvi-camera-raw-filter", &folder, &message))
    source = folder / ("CameraRaw-" + platform::random_uuid_text() + ".tif");
  if (source.empty() || !model->cameraRawFilter().writeCameraRawFilterSourceToURL(source, &message)) {
    if (!source.empty()) remove_source(source);
    if (message.empty()) message = "the layer could not be prepared for Camera Raw";
    say(platform::LogLevel::Warn, "Camera Raw filter REFUSED before opening: " + message);
    alert(message);
    return nullptr;
  }
  const std::weak_ptr<skiabridge::WexoDivuzModel> weak = model;
  WexoCameraRawWindowController* window = WexoCameraRawWindowController::developURL(
      source, "Done",
      [weak, source, layer](std::shared_ptr<const std::vector<std::uint8_t>> pixels, std::int64_t width,
                            std::int64_t height, std::int64_t rowBytes, const std::vector<std::uint8_t>&) {
        if (!pixels) {
          say(platform::LogLevel::Debug, "Camera Raw filter: cancelled — the layer is untouched");
          remove_source(source);
          return true;
        }
        const std::shared_ptr<skiabridge::WexoDivuzModel> target = weak.lock();
        if (!target || !target->hasDocument()) {
          say(platform::LogLevel::Err,
              "Camera Raw filter: the develop landed with no document to write it into — nothing was applied");
          remove_source(source);
          return true;
        }
        std::string why;
        if (target->cameraRawFilter().applyCameraRawFilterPixels(*pixels, width, height, rowBytes, &why)) {
          remove_source(source);
          say(platform::LogLevel::Debug, "Camera Raw — " + layer + " (" + target->modeName() + ")");
          return true;
        }
        if (why.empty()) why = "the develop could not be applied";
        say(platform::LogLevel::Warn, "Camera Raw filter refused: " + why);
        WexoCameraRawWindowController::dismissOpeningProgress();
        alert(why);
        return false;
      },
      manager_.current_vc);
  if (!window) {
    remove_source(source);
    say(platform::LogLevel::Err, "Camera Raw filter: the develop window would not open");
    WexoErrorWindow::report("Camera Raw: the develop window could not be opened.");
    return nullptr;
  }
  window->setWindowTitle(QString::fromStdString("Camera Raw — " + layer));
  window->setOpeningProgressName(layer);
  const photodoc::DivuzDocument& doc = *model->divuzDocument();
  window->setDocumentColorProfile(doc.icc_profile, model->iccProfileName());
  // The canvas shows the document through its profile; so does the preview.
  window->setDocumentDisplayProfile(doc.icc_profile);
  window->setEditorHeaderTitle("");
  say(platform::LogLevel::Debug, "Camera Raw filter: the develop window is up for " + layer);
  window->show();
  return window;
}

}  // namespace brenlow
