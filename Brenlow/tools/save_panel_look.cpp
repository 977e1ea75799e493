// The raster save panel under Xvfb (Brenlow/tests/outside/save_panel_look.sh):
// the panel of a photo with JPEG chosen, then with TIFF chosen, the TIFF
// Options dialog, the loss warning of a JPEG save, and a Quick Save toast
// over a window; a screenshot of the
// screen after each.
//   save_panel_look <image> <folder for the screenshots>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Brenlow/doc-manager/WexoSaveRoadUI.h"
#include "Brenlow/dialogs/WexoTIFFOptionsDialog.h"
#include "Brenlow/doc-manager/WexoDivuzQualityAccessory.h"
#include "Brenlow/views/WexoQuickSaveToast.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "screen_look.h"
#include "platform/main_queue.h"

namespace {

// There is no exec() in this tool: events and queued main-thread work run during these waits, so a
// window needs one between show() and its screenshot.
void settle(int milliseconds) { brenlow::settle_look(milliseconds); }

void shoot(const std::filesystem::path& folder, const char* name) {
  brenlow::shoot_screen("save_panel_look", folder, name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: save_panel_look <image> <folder>\n");
    return 2;
  }
  // Made before the widgets, and so destroyed after them, as Qt requires.
  QApplication app(argc, argv);
  const std::filesystem::path image = argv[1];
  const std::filesystem::path folder = argv[2];
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  if (!model->files().openImageAtPath(image.string(), &error)) {
    std::fprintf(stderr, "save_panel_look: %s\n", error.c_str());
    return 1;
  }
  using brenlow::WexoDivuzQualityAccessory;
  brenlow::WexoSavePanelRequest request;
  request.operation = brenlow::WexoSaveOperation::saveAs;
  for (const auto& row : skiabridge::WexoDivuzSaveFormat::available()) request.types.push_back(row.uti);
  request.initialType = "public.jpeg";
  request.name = image.stem().string() + ".jpg";
  request.directory = folder;
  // The accessory gets the same formats and the same initial type as the request, so its popup and
  // the panel start in agreement.
  WexoDivuzQualityAccessory accessory(skiabridge::WexoDivuzSaveFormat::available(), request.initialType, model, image,
                                      nullptr);
  request.accessory = accessory.view();
  std::unique_ptr<QFileDialog> panel = brenlow::make_save_panel(nullptr, request);
  panel->resize(900, 760);
  panel->move(10, 10);
  panel->show();
  settle(1500);
  shoot(folder, "save_panel_jpeg.png");
  accessory.formatPopup->setCurrentIndex(accessory.formatPopup->findData(QString("public.tiff")));
  // The index was changed from code, and this call makes the accessory take up the choice before
  // the next picture.
  accessory.format_changed();
  settle(600);
  shoot(folder, "save_panel_tiff.png");
  // Each window is hidden once it has been shot, because the screenshot takes in the whole screen
  // and would show it again.
  panel->hide();
  // The accessory still uses its view after the panel is gone. A Qt parent deletes its children,
  // so the view is taken out before the panel is destroyed.
  accessory.view()->setParent(nullptr);
  panel.reset();

  brenlow::WexoTIFFOptionsDialog dialog(true, true, brenlow::WexoTIFFOptions::load(), nullptr, nullptr);
  dialog.setCompression(brenlow::WexoTIFFOptions::Compression::jpeg);
  dialog.move(40, 40);
  dialog.show();
  settle(800);
  shoot(folder, "tiff_options.png");
  dialog.hide();

  // The loss warning of a JPEG save, with its picture on white.
  std::unique_ptr<QMessageBox> alert = brenlow::make_save_loss_alert(
      nullptr, "Saving as JPEG will change this document.",
      "\u2022 The pixels will be recompressed (lossy).\n\nSave a copy to keep the full document, or save anyway.",
      model, false, image);
  alert->move(40, 40);
  alert->show();
  settle(1200);
  shoot(folder, "save_loss_alert.png");
  alert->hide();

  QMainWindow window;
  window.setWindowTitle(QString::fromStdString(image.filename().string()));
  window.resize(900, 600);
  window.move(20, 20);
  window.show();
  settle(500);
  // The toast is only given a path to show: for photo.jpg it names photo-1.png in the same folder,
  // and this tool does not write that file.
  brenlow::present_quick_save_toast(image.parent_path() / (image.stem().string() + "-1.png"), &window);
  settle(700);
  shoot(folder, "quick_save_toast.png");
  return 0;
}
