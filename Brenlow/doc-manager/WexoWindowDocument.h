#pragma once

// A document window's document: the document, its window and canvas
// widget, how far the boot came, its file's folder and name, and what the
// menus read of it. Its models are the raster and vector roles
// (WexoWindowRaster.h, WexoWindowVector.h). The window's controller
// implements it. Main thread only.

#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Brenlow/models/settings/WexoColorMode.h"
#include "packages/utilities/settings/CRSettings.h"

class QMainWindow;
namespace skiabridge {
class WexoSkiaView;
class WexoSkiaViewWidget;
}  // namespace skiabridge

namespace brenlow {

namespace ai {
class WexoAIConsoleVM;
struct WexoAIConsoleWindow;
}  // namespace ai

class Document;
class WexoDocStateMemo;
class WexoUndoPosition;

// How far the window's boot came: the editor takes the vector engine's
// commits once ready, and the document's data is loaded after that.
struct WexoWindowBootState {
  bool editor_ready = false;
  bool editor_data_loaded = false;
};

// PDF bytes waiting for the page picker and the page to import (from 1);
// the picker and every conversion of the import share this one copy.
struct WexoPendingPDFImport {
  std::shared_ptr<const std::string> data;
  std::int64_t page = 1;
};

class WexoWindowDocument {
 public:
  WexoWindowDocument();
  virtual ~WexoWindowDocument();
  WexoWindowDocument(const WexoWindowDocument&) = delete;
  WexoWindowDocument& operator=(const WexoWindowDocument&) = delete;

  // The document that owns this window (weak).
  const QPointer<Document>& xdoc() const { return xdoc_; }
  void set_xdoc(Document* document);
  // The document window; the stand-in of the window's view controller.
  const QPointer<QMainWindow>& current_vc() const { return current_vc_; }
  void set_current_vc(QMainWindow* window);
  // The window's canvas widget (weak).
  const QPointer<skiabridge::WexoSkiaViewWidget>& main_skia_view() const { return main_skia_view_; }
  void set_main_skia_view(skiabridge::WexoSkiaViewWidget* widget);

  WexoWindowBootState& boot() { return boot_; }
  const WexoWindowBootState& boot() const { return boot_; }
  WexoPendingPDFImport& pending_pdf() { return pending_pdf_; }

  utilities::WexoRenderMaster engine_master() const { return utilities::WexoRenderMaster::skia; }
  // Folder of the opened vector document, for its relative image references.
  const std::string& vector_base_dir() const { return vector_base_dir_; }
  void set_vector_base_dir(std::string folder) { vector_base_dir_ = std::move(folder); }
  // Document text that seeds the vector master when the document's is empty.
  const std::optional<std::string>& native_boot_svg() const { return native_boot_svg_; }
  void set_native_boot_svg(std::optional<std::string> text) { native_boot_svg_ = std::move(text); }
  WexoColorMode document_color_mode() const { return document_color_mode_; }
  void set_document_color_mode(WexoColorMode mode) { document_color_mode_ = mode; }

  // The window's AI console, made on first use, and what its Send needs.
  virtual std::shared_ptr<ai::WexoAIConsoleVM> ai_console_vm() = 0;
  virtual ai::WexoAIConsoleWindow ai_console_window() = 0;
  // Whether Undo (or Redo) has a step, in whichever model holds the document.
  virtual bool history_can_step(bool redo) const = 0;
  // What the menus last read of the document, and its undo position.
  virtual WexoDocStateMemo& doc_state_memo() = 0;
  virtual WexoUndoPosition& undo_position() = 0;
  // The document's folder; empty while it is unsaved.
  virtual std::string document_folder() const = 0;
  // The file's base name without its last extension, or "Untitled".
  virtual std::string document_base_name() const = 0;
  // After a size or orientation change.
  virtual void sync_canvas_size() = 0;
  // The handlers of a canvas of this window's document.
  virtual void install_canvas_callbacks(skiabridge::WexoSkiaView& canvas) = 0;

 private:
  QPointer<Document> xdoc_;
  QPointer<QMainWindow> current_vc_;
  QPointer<skiabridge::WexoSkiaViewWidget> main_skia_view_;
  WexoWindowBootState boot_;
  WexoPendingPDFImport pending_pdf_;
  std::string vector_base_dir_;
  std::optional<std::string> native_boot_svg_;
  WexoColorMode document_color_mode_ = WexoColorMode::cmyk;
};

}  // namespace brenlow
