#include "Brenlow/doc-manager/WexoLayerRoads.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "Brenlow/Document.h"
#include "Brenlow/WexoDocWindowController.h"
#include "Brenlow/WexoDocManager.h"
#include "Brenlow/WexoNewDocumentController.h"
#include "Brenlow/WexoSmartObjectEditor.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/document_imports.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoModalDialogSession.h"
#include "Brenlow/dialogs/layers/WexoBlendingOptionsDialogWidget.h"
#include "Brenlow/dialogs/layers/WexoLayerPropertiesDialogWidget.h"
#include "Brenlow/dialogs/layers/WexoLayerStyleDialogWidget.h"
#include "Brenlow/doc-manager/WexoPlaceRoads.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/window-controller/WexoEditCommands.h"
#include "Brenlow/models/window-controller/WexoLayerMaskCommands.h"
#include "Brenlow/models/window-controller/WexoFillCommands.h"
#include "Brenlow/models/window-controller/WexoLayerMenuCommands.h"
#include "Brenlow/models/window-controller/WexoLayerStyleCommands.h"
#include "Brenlow/palettes/WexoDivuzLayersVM.h"
#include "Brenlow/windowing/desktop_handlers.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaExport.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "platform/main_queue.h"
#include "vector-engine/commands/guides.h"

namespace brenlow {

namespace {

// Shows `widget` as the controller's floating dialog; false (the widget
// dropped, the open dialog brought forward) when one is open already.
bool present(const std::weak_ptr<WexoDocManager>& weak, QWidget* widget, const std::string& title,
             std::function<void()> closed) {
  auto self = weak.lock();
  if (!self) {
    delete widget;
    return false;
  }
  const bool free = !self->aux_dialog || self->aux_dialog->didClose();
  self->present_aux_dialog(widget, title, std::move(closed));
  return free;
}

std::uint32_t background_of(const std::weak_ptr<WexoDocManager>& weak) {
  auto self = weak.lock();
  return hex_to_rgb_default_white(self ? std::string(self->svg_info_panel_sui_vm->strokeHex.get()) : std::string());
}

std::optional<std::filesystem::path> run_file_panel(QFileDialog& panel) {
  panel.setOption(QFileDialog::DontUseNativeDialog);
  if (WexoModalDialogSession::run(panel) != QDialog::Accepted) return std::nullopt;
  const QStringList files = panel.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return std::filesystem::path(files.front().toStdString());
}

}  // namespace

WexoLayerRoads::WexoLayerRoads(WexoDocManager& manager) : manager_(manager) {}

WexoLayerRoads::~WexoLayerRoads() = default;

WexoSmartObjectEditor& WexoLayerRoads::smartObjectEditor() {
  if (smartObjectEditor_) return *smartObjectEditor_;
  std::weak_ptr<WexoDocManager> weak = manager_.weak_from_this();
  WexoSmartObjectEditor::Hooks hooks;
  hooks.model = [weak]() -> std::shared_ptr<skiabridge::WexoDivuzModel> {
    auto self = weak.lock();
    return self ? self->divuz_model : nullptr;
  };
  hooks.openInKorvi = [](const std::filesystem::path& file) {
    WexoNewDocumentController* documents = WexoNewDocumentController::shared();
    if (!documents) return false;
    documents->openDocumentWithContentsOfURL(file, true, nullptr);
    return true;
  };
  hooks.openWithDefault = [](const std::filesystem::path& file) { return open_with_desktop_handler(file); };
  hooks.reveal = [](const std::filesystem::path& file) { show_in_file_manager(file); };
  hooks.reportError = [](const std::string& text) { WexoErrorWindow::report(text); };
  smartObjectEditor_ = std::make_unique<WexoSmartObjectEditor>(std::move(hooks));
  return *smartObjectEditor_;
}

void WexoLayerRoads::stopEditing() {
  if (smartObjectEditor_) smartObjectEditor_->stopAll();
}

WexoLayerMenuCommands& WexoLayerRoads::layerCommands() {
  if (layerCommands_) return *layerCommands_;
  std::weak_ptr<WexoDocManager> weak = manager_.weak_from_this();
  WexoLayerMenuCommands::Hooks hooks;
  hooks.frame = manager_.raster_command_roads().frame().hooks();
  hooks.backgroundRGB = [weak] { return background_of(weak); };
  hooks.targets = [weak](std::uint64_t active, bool allowBackground) -> std::vector<std::uint64_t> {
    auto self = weak.lock();
    if (!self) return {active};
    return self->divuz_layers().selectedRows(active, allowBackground);
  };
  hooks.confirm = [](const std::string& message, const std::string& informative) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(message), QString::fromStdString(message));
    box.setInformativeText(QString::fromStdString(informative));
    QPushButton* ok = box.addButton("OK", QMessageBox::AcceptRole);
    box.addButton("Cancel", QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return box.clickedButton() == ok;
  };
  hooks.presentLayerProperties = [weak](std::shared_ptr<WexoLayerPropertiesDialog> dialog) {
    const std::string title = dialog->title;
    return present(weak, new WexoLayerPropertiesDialogWidget(std::move(dialog)), title, nullptr);
  };
  hooks.presentBlendingOptions = [weak](std::shared_ptr<WexoBlendingOptionsDialog> dialog,
                                        std::function<void()> closed) {
    return present(weak, new WexoBlendingOptionsDialogWidget(std::move(dialog)), "Blending Options",
                   std::move(closed));
  };
  hooks.closeDialog = [weak] {
    if (auto self = weak.lock()) self->close_aux_dialog();
  };
  hooks.layerNotChanged = [weak](const std::string& operation, const std::string& message) {
    if (auto self = weak.lock()) self->raster_command_roads().showLayerNotChangedAlert(operation, message);
  };
  hooks.showError = [](const std::string& text) { WexoErrorWindow::report(text); };
  hooks.chooseReplacement = [](const std::filesystem::path& folder, const std::string& message) {
    QFileDialog panel(nullptr, QString::fromStdString(message), QString::fromStdString(folder.string()),
                      "Images and documents (*.tif *.tiff *.png *.jpg *.jpeg *.heic *.heif *.gif *.bmp *.webp "
                      "*.svg *.pdf *.ai *.eps);;All files (*)");
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    return run_file_panel(panel);
  };
  hooks.chooseExportLocation = [](const std::string& name, const std::string& message) {
    QFileDialog panel(nullptr, QString::fromStdString(message));
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.selectFile(QString::fromStdString(name));
    return run_file_panel(panel);
  };
  hooks.documentFile = [weak]() -> std::optional<std::filesystem::path> {
    auto self = weak.lock();
    if (!self || !self->xdoc || self->xdoc->fileURL().empty()) return std::nullopt;
    return self->xdoc->fileURL();
  };
  hooks.documentChanged = [weak] {
    if (auto self = weak.lock()) self->divuz_document_did_change();
  };
  layerCommands_ = std::make_shared<WexoLayerMenuCommands>(std::move(hooks));
  return *layerCommands_;
}

WexoLayerStyleCommands& WexoLayerRoads::layerStyleCommands() {
  if (layerStyleCommands_) return *layerStyleCommands_;
  std::weak_ptr<WexoDocManager> weak = manager_.weak_from_this();
  WexoLayerStyleCommands::Hooks hooks;
  hooks.frame = manager_.raster_command_roads().frame().hooks();
  hooks.frontDialog = [weak] {
    auto self = weak.lock();
    if (!self || !self->aux_dialog || self->aux_dialog->didClose()) return false;
    self->present_aux_dialog(nullptr, "", nullptr);
    return true;
  };
  hooks.present = [weak](std::shared_ptr<WexoLayerStyleDialogView> dialog, std::function<void()> closed) {
    present(weak, new WexoLayerStyleDialogWidget(std::move(dialog)), "Layer Style", std::move(closed));
  };
  hooks.closeDialog = [weak] {
    if (auto self = weak.lock()) self->close_aux_dialog();
  };
  hooks.foregroundHex = [weak] {
    auto self = weak.lock();
    return self ? std::string(self->svg_info_panel_sui_vm->fillHex.get()) : std::string();
  };
  layerStyleCommands_ = std::make_shared<WexoLayerStyleCommands>(std::move(hooks));
  return *layerStyleCommands_;
}

WexoLayerMaskCommands& WexoLayerRoads::layerMaskCommands() {
  if (layerMaskCommands_) return *layerMaskCommands_;
  std::weak_ptr<WexoDocManager> weak = manager_.weak_from_this();
  WexoLayerMaskCommands::Hooks hooks;
  hooks.frame = manager_.raster_command_roads().frame().hooks();
  hooks.vectorMaskChanged = [weak] {
    if (auto self = weak.lock()) self->divuz_document_did_change();
  };
  layerMaskCommands_ = std::make_unique<WexoLayerMaskCommands>(std::move(hooks));
  return *layerMaskCommands_;
}

WexoEditCommands& WexoLayerRoads::editCommands() {
  if (editCommands_) return *editCommands_;
  std::weak_ptr<WexoDocManager> weak = manager_.weak_from_this();
  WexoEditCommands::Hooks hooks;
  hooks.frame = manager_.raster_command_roads().frame().hooks();
  hooks.backgroundRGB = [weak] { return background_of(weak); };
  hooks.visibleImageRect = [weak] {
    skiabridge::WexoDivuzRect target;
    double rect[4] = {};
    auto self = weak.lock();
    skiabridge::WexoSkiaView* view = self ? self->canvas() : nullptr;
    if (view && view->divuzVisibleDocumentRect(rect) && rect[2] >= 1 && rect[3] >= 1)
      target = {rect[0], rect[1], rect[2], rect[3]};
    return target;
  };
  hooks.placeClipboardArtwork = [weak](skiabridge::WexoDivuzModel& model, int mode) {
    auto self = weak.lock();
    if (!self) return false;
    WexoPlaceRoads& place = self->place_roads();
    return place.placeClipboardSVG(model, mode) || place.placeClipboardTIFFFile(model, mode);
  };
  hooks.pasteboardHasTIFFFile = [] { return WexoPlaceRoads::pasteboardTIFFFileURL().has_value(); };
  hooks.clearToBackground = [weak] {
    if (auto self = weak.lock()) self->raster_command_roads().fillCommands().clearToBackground();
  };
  hooks.fillWithColor = [weak](int kind, bool preserve) {
    if (auto self = weak.lock()) self->raster_command_roads().fillCommands().fillWithColor(kind, preserve);
  };
  editCommands_ = std::make_shared<WexoEditCommands>(std::move(hooks));
  return *editCommands_;
}

void WexoLayerRoads::rasterizeVectorDocument() {
  std::weak_ptr<WexoDocManager> weak = manager_.weak_from_this();
  platform::main_queue_post([weak] {
    std::shared_ptr<WexoDocManager> self = weak.lock();
    if (!self) return;
    if (!self->has_vector_document()) {
      WexoErrorWindow::report("Rasterize: there is no artwork to rasterize.");
      return;
    }
    const std::optional<std::string> svg = self->native_engine().js_get_svg_string_a();
    if (!svg || svg->empty()) {
      WexoErrorWindow::report("Rasterize: there is no artwork to rasterize.");
      return;
    }
    const std::optional<skiabridge::WexoSkiaExport::Bytes> png =
        skiabridge::WexoSkiaExport::pngDataForSVG(svgscene::strip_guides_layer(*svg), 72, self->vector_base_dir);
    if (!png || png->empty()) {
      WexoErrorWindow::report("Rasterize: could not render this document.");
      return;
    }
    rasterizeImportIntoNewDocument(std::string(png->begin(), png->end()), self->document_base_name(), "png");
  });
}

}  // namespace brenlow
