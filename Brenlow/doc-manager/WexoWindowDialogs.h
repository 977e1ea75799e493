#pragma once

// A document window as the host of its dialogs: errors on the window, the
// one auxiliary dialog, Document Setup's slot and the second editor window.
// The window's controller implements it. Main thread only.

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace brenlow {

class WexoDocumentSetupModel;
class WexoFloatingDialog;
class WexoGPUWindowController;
struct WexoDialogUndoRouter;

// The live previews an auxiliary dialog runs on the document; its close
// ends them.
struct WexoLivePreviews {
  // A raster operation runs.
  bool divuz_is_processing = false;
  bool rotate_preview_open = false;
  bool effect_preview_open = false;
};

class WexoWindowDialogs {
 public:
  WexoWindowDialogs();
  virtual ~WexoWindowDialogs();
  WexoWindowDialogs(const WexoWindowDialogs&) = delete;
  WexoWindowDialogs& operator=(const WexoWindowDialogs&) = delete;

  // Shows an error on the window; nothing without a window or a message.
  virtual void present_error(const std::string& message) = 0;
  // Shows `content` as the window's auxiliary dialog, titled `title`;
  // `on_closed` runs after the dialog closed, however it closed.
  virtual void present_aux_dialog(QWidget* content, const std::string& title,
                                  std::function<void()> on_closed = nullptr) = 0;
  virtual void present_canvas_aux_dialog(QWidget* content, const std::string& title,
                                         std::shared_ptr<WexoDialogUndoRouter> router,
                                         std::function<void()> on_closed = nullptr) = 0;
  virtual void close_aux_dialog() = 0;
  virtual void aux_dialog_did_close(const std::function<void()>& follow_up = nullptr) = 0;

  // The window's one auxiliary dialog; asking for another while it is open
  // brings the open one to the front.
  const std::shared_ptr<WexoFloatingDialog>& aux_dialog() const { return aux_dialog_; }
  void set_aux_dialog(std::shared_ptr<WexoFloatingDialog> dialog);
  WexoLivePreviews& previews() { return previews_; }
  const WexoLivePreviews& previews() const { return previews_; }

  // Document Setup's model, kept for the window's life, and its dialog
  // while open: a slot of its own beside the auxiliary dialog.
  const std::shared_ptr<WexoDocumentSetupModel>& document_setup_model() const { return document_setup_model_; }
  const std::shared_ptr<WexoFloatingDialog>& document_setup_dialog() const { return document_setup_dialog_; }
  void set_document_setup_dialog(std::shared_ptr<WexoFloatingDialog> dialog);
  // The second editor window while it is open (WexoGPUWindowRoads.h).
  const QPointer<WexoGPUWindowController>& gpu_window() const { return gpu_window_; }
  void set_gpu_window(WexoGPUWindowController* window);

 private:
  std::shared_ptr<WexoFloatingDialog> aux_dialog_;
  WexoLivePreviews previews_;
  const std::shared_ptr<WexoDocumentSetupModel> document_setup_model_;
  std::shared_ptr<WexoFloatingDialog> document_setup_dialog_;
  QPointer<WexoGPUWindowController> gpu_window_;
};

}  // namespace brenlow
