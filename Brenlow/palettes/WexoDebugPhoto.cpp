/*
 * Loads an image file into the debug photo document and shows it in a document window's canvas.
 * Both entry points pick the canvas through front_native_canvas(), hand the path to WexoDivuzDebug
 * and log the outcome. runDebugDivuz() does this at once and returns the result, while
 * show_image_as_divuz_document() fixes the canvas first and loads later, in the file panel's
 * callback.
 */
#include "Brenlow/palettes/WexoDebugPhoto.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include <filesystem>
#include <memory>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "SkiaBridge/WexoDivuzDebug.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

// Gives null for a null document or one without doc_gui; the session is touched only after both
// checks.
skiabridge::WexoSkiaViewWidget* canvas_of(const Document* document) {
  if (!document || !document->doc_gui) return nullptr;
  return document->session()->document().main_skia_view().data();
}

// The cast yields null for a null window and for windows of other kinds, so callers can pass
// whatever Qt hands them.
skiabridge::WexoSkiaViewWidget* canvas_of_window(QWidget* window) {
  auto* controller = dynamic_cast<WexoDocWindowController*>(window);
  return controller ? canvas_of(controller->document()) : nullptr;
}

// Keeps the last path component: "/tmp/a/cat.png" becomes "cat.png".
std::string file_name(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

skiabridge::WexoSkiaViewWidget* front_native_canvas() {
  if (WexoPaletteManager* manager = WexoPaletteManager::existing()) {
    if (skiabridge::WexoSkiaViewWidget* canvas = manager->activeCanvas()) return canvas;
  }
  // Qt keeps no stacking order of top-level windows: the active one is the front.
  if (skiabridge::WexoSkiaViewWidget* canvas = canvas_of_window(QApplication::activeWindow())) return canvas;
  // This list also holds dialogs, palettes and hidden windows; those without a document canvas
  // give null and are passed over.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (skiabridge::WexoSkiaViewWidget* canvas = canvas_of_window(window)) return canvas;
  }
  if (WexoNewDocumentController* controller = WexoNewDocumentController::shared()) {
    if (!controller->documents().empty()) return canvas_of(controller->documents().back());
  }
  return nullptr;
}

// Each failure returns before the zoom and the dump, so neither is applied to a canvas that did
// not get the image.
bool runDebugDivuz(const std::string& path, const std::optional<std::string>& frame_png, std::int64_t zoom_steps) {
  skiabridge::WexoSkiaViewWidget* canvas = front_native_canvas();
  if (!canvas) {
    utilities::WexoDebugLog::log("ERROR", "divuz debug: no native canvas for --debug-photo");
    WexoPaletteManager* manager = WexoPaletteManager::existing();
    // Worked out for the trace only: it tells a missing active document apart from one whose
    // window has no canvas yet.
    const bool active = manager && window_session(manager->activeDoc());
    skiabridge::WexoDivuzDebug::trace("no native canvas yet (active_doc=" + std::string(active ? "true" : "false") +
                                      ", windows=" + std::to_string(QApplication::topLevelWidgets().size()) + ")");
    return false;
  }
  std::string error;
  if (!skiabridge::WexoDivuzDebug::showImageAtPath(path, canvas->canvasPtr(), &error)) {
    utilities::WexoDebugLog::log(
        "ERROR", "divuz debug: " + (error.empty() ? std::string("decode failed") : error) + " — " + path);
    return false;
  }
  utilities::WexoDebugLog::log("divuz",
                    "bound " + skiabridge::WexoDivuzDebug::boundDocumentDescription().value_or("?") + " from " + path);
  // The counter is signed, so a negative step count runs the loop zero times.
  for (std::int64_t step = 0; step < zoom_steps; ++step) canvas->canvas().navigation().zoomInStep();
  // Armed only after the zoom steps have been issued, since the dump takes the next frame.
  if (frame_png) skiabridge::WexoDivuzDebug::dumpNextFrameOf(canvas->canvasPtr(), *frame_png);
  return true;
}

void show_image_as_divuz_document() {
  skiabridge::WexoSkiaViewWidget* found = front_native_canvas();
  if (!found) {
    utilities::WexoDebugLog::log("ERROR", "divuz debug: no native canvas — open a document window first");
    return;
  }
  // The canvas found now is used even if another window comes to the front.
  std::shared_ptr<skiabridge::WexoSkiaView> canvas = found->canvasPtr();
  auto* panel = new QFileDialog();
  panel->setWindowTitle("Show image as photo document (DEBUG)");
  panel->setToolTip("DEBUG M1.3 — the picked image is decoded into a DivuzDocument and shown in the front canvas");
  panel->setFileMode(QFileDialog::ExistingFile);
  panel->setAcceptMode(QFileDialog::AcceptOpen);
  panel->setNameFilter(image_files_filter());
  QPointer<QFileDialog> weak(panel);
  // The callback holds a shared pointer to the canvas, which keeps it alive while the panel is
  // open even if its window closes. The QPointer turns null if the dialog is destroyed first, and
  // then nothing is loaded.
  WexoPaletteManager::shared().runFilePanel(panel, nullptr, [weak, canvas](int result) {
    if (!weak) return;
    const QStringList files = weak->selectedFiles();
    // Scheduled before the result is checked, so a cancelled panel is freed too. The files were
    // copied out beforehand.
    weak->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty()) return;
    const std::string path = files.front().toStdString();
    std::string error;
    if (skiabridge::WexoDivuzDebug::showImageAtPath(path, canvas, &error)) {
      utilities::WexoDebugLog::log(
          "divuz", "bound " + skiabridge::WexoDivuzDebug::boundDocumentDescription().value_or("?") + " from " +
                       file_name(path));
    } else {
      utilities::WexoDebugLog::log(
          "ERROR", "divuz debug: " + (error.empty() ? std::string("decode failed") : error) + " — " + file_name(path));
    }
  });
}

}  // namespace brenlow
