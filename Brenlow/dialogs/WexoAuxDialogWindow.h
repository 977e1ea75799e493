#pragma once

// The window of a floating or blocking dialog: a tool window with a title
// and a close button above its document window. Escape calls `onCancel`;
// Return and keypad Enter (Shift allowed, not Ctrl, Alt or Meta) call
// `onConfirm`; Undo and Redo go to the dialog's own history and nowhere
// else. Its delegate hears of moves, resizes, activation and closing, and
// may refuse a close. Main thread only.

#include <QWidget>

#include <functional>
#include <memory>

#include "Brenlow/models/dialogs/WexoDialogUndoRouter.h"

class QShortcut;

namespace brenlow {

class WexoAuxDialogDelegate {
 public:
  virtual ~WexoAuxDialogDelegate() = default;
  // False keeps the window open.
  virtual bool window_should_close() { return true; }
  virtual void window_will_close() {}
  // By the user or the window system, not by the dialog's own placement.
  virtual void window_did_move() {}
  virtual void window_will_start_live_resize() {}
  virtual void window_did_resize() {}
  virtual void window_did_become_key() {}
};

class WexoAuxDialogWindow : public QWidget {
 public:
  WexoAuxDialogWindow();
  ~WexoAuxDialogWindow() override;

  // Weak: the delegate owns the window.
  WexoAuxDialogDelegate* delegate = nullptr;

  void set_undo_router(std::shared_ptr<WexoDialogUndoRouter> router);
  const std::shared_ptr<WexoDialogUndoRouter>& undo_router() const { return undo_router_; }
  void set_on_cancel(std::function<void()> action);
  void set_on_confirm(std::function<void()> action);
  bool has_on_cancel() const { return static_cast<bool>(on_cancel_); }
  bool has_on_confirm() const { return static_cast<bool>(on_confirm_); }
  // The window's cancel operation (Escape, the cancel command).
  void cancel_operation();
  void confirm();

  // The Edit menu's Undo and Redo while the dialog is in front: false, and
  // nothing done, without a router.
  bool can_undo() const;
  bool can_redo() const;
  void undo();
  void redo();

  // Whether a window-modal dialog (a sheet) is open over this one.
  bool has_attached_sheet() const;

  // Sizes and places the window as the dialog host's own doing, which does
  // not count as the user's move or resize.
  void set_client_size(QSize size);
  void place_frame_origin(QPoint top_left);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::shared_ptr<WexoDialogUndoRouter> undo_router_;
  std::function<void()> on_cancel_;
  std::function<void()> on_confirm_;
  QShortcut* undo_shortcut_ = nullptr;
  QShortcut* redo_shortcut_ = nullptr;
  QSize own_size_;
  QPoint own_position_;
  bool user_resizing_ = false;
};

}  // namespace brenlow
