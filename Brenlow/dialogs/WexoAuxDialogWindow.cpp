/*
 * Gives auxiliary dialogs a tool window and turns its keys, closing, moves and resizes into calls
 * on callbacks, an undo router and a delegate. Positions and sizes set by the program are stored
 * in own_position_ and own_size_ first, so that event can tell them from the user's and keep them
 * from counting as a move or a live resize.
 */
#include "Brenlow/dialogs/WexoAuxDialogWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QShortcut>

#include "Brenlow/windowing/key_events.h"
#include "Brenlow/windowing/window_levels.h"

namespace brenlow {

WexoAuxDialogWindow::WexoAuxDialogWindow()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  // Closing hides the window and leaves the object to its owner, so it can be shown again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  set_window_level(this, wexo_level::dialog);
  undo_shortcut_ = new QShortcut(QKeySequence::Undo, this, [this] { undo(); });
  redo_shortcut_ = new QShortcut(QKeySequence::Redo, this, [this] { redo(); });
}

WexoAuxDialogWindow::~WexoAuxDialogWindow() = default;

void WexoAuxDialogWindow::set_undo_router(std::shared_ptr<WexoDialogUndoRouter> router) {
  undo_router_ = std::move(router);
}

void WexoAuxDialogWindow::set_on_cancel(std::function<void()> action) { on_cancel_ = std::move(action); }
void WexoAuxDialogWindow::set_on_confirm(std::function<void()> action) { on_confirm_ = std::move(action); }

void WexoAuxDialogWindow::cancel_operation() {
  // Taken out first: the action may replace or clear it.
  if (std::function<void()> action = on_cancel_) action();
}

void WexoAuxDialogWindow::confirm() {
  // Runs a copy for the reason given in cancel_operation.
  if (std::function<void()> action = on_confirm_) action();
}

// Both the router and its functions may be unset; the answer is then false.
bool WexoAuxDialogWindow::can_undo() const { return undo_router_ && undo_router_->canUndo && undo_router_->canUndo(); }
bool WexoAuxDialogWindow::can_redo() const { return undo_router_ && undo_router_->canRedo && undo_router_->canRedo(); }

void WexoAuxDialogWindow::undo() {
  if (undo_router_ && undo_router_->performUndo) undo_router_->performUndo();
}

void WexoAuxDialogWindow::redo() {
  if (undo_router_ && undo_router_->performRedo) undo_router_->performRedo();
}

bool WexoAuxDialogWindow::has_attached_sheet() const {
  for (QDialog* child : findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->isVisible() && child->windowModality() == Qt::WindowModal) return true;
  }
  return false;
}

void WexoAuxDialogWindow::set_client_size(QSize size) {
  // Stored before resize, because the event can arrive inside that call and would otherwise pass
  // for the user's resize.
  own_size_ = size;
  resize(size);
}

void WexoAuxDialogWindow::place_frame_origin(QPoint top_left) {
  // Stored first for the same reason, in frame coordinates, which event compares as well.
  own_position_ = top_left;
  if (frameGeometry().topLeft() != top_left) move(top_left);
}

void WexoAuxDialogWindow::closeEvent(QCloseEvent* event) {
  // A refusal ends here, so window_will_close is sent only for a close that goes ahead.
  if (delegate && !delegate->window_should_close()) {
    event->ignore();
    return;
  }
  if (delegate) delegate->window_will_close();
  event->accept();
}

void WexoAuxDialogWindow::keyPressEvent(QKeyEvent* event) {
  switch (dialog_key_action(wexo_key_event(*event), has_on_cancel(), has_on_confirm(), has_attached_sheet())) {
    case WexoDialogKeyAction::cancel:
      cancel_operation();
      event->accept();
      return;
    case WexoDialogKeyAction::confirm:
      confirm();
      event->accept();
      return;
    case WexoDialogKeyAction::standard:
      break;
  }
  QWidget::keyPressEvent(event);
}

bool WexoAuxDialogWindow::event(QEvent* event) {
  // The delegate hears first: the base class may delete the window.
  if (!delegate) return QWidget::event(event);
  switch (event->type()) {
    case QEvent::Move:
      if (isVisible() && frameGeometry().topLeft() != own_position_) delegate->window_did_move();
      break;
    case QEvent::Resize:
      // The flag lets the start be told once: with it clear, a drag through three sizes gives one
      // start call and three window_did_resize calls.
      if (isVisible() && size() != own_size_) {
        if (!user_resizing_) {
          user_resizing_ = true;
          delegate->window_will_start_live_resize();
        }
        own_size_ = size();
      }
      delegate->window_did_resize();
      break;
    case QEvent::WindowActivate:
      delegate->window_did_become_key();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

}  // namespace brenlow
