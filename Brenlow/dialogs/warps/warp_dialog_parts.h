#pragma once

// What the two warp dialogs build alike: the option column, the router
// that sends the window's Undo and Redo to the dialog's own history, the
// message line and the footer with Undo and Redo.

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/models/dialogs/WexoAdjustDialogFooter.h"
#include "Brenlow/models/dialogs/WexoDialogUndoRouter.h"

namespace brenlow {

// Keeps a column's area as wide as its widest row, and at least `width`,
// whenever the content's layout changes (a button falling back to text).
class WarpColumnWidth : public QObject {
 public:
  WarpColumnWidth(QScrollArea* scroll, int width) : QObject(scroll), scroll_(scroll), width_(width) {}
  void fit() {
    QWidget* content = scroll_->widget();
    if (content == nullptr) return;
    const int need = content->minimumSizeHint().width() + scroll_->verticalScrollBar()->sizeHint().width() +
                     2 * scroll_->frameWidth();
    scroll_->setFixedWidth(std::max(width_, need));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) fit();
    return QObject::eventFilter(watched, event);
  }

 private:
  QScrollArea* scroll_;
  int width_;
};

// The column's layout in a vertically scrolling area, `width` wide or as
// wide as its widest row.
inline QScrollArea* warp_option_column(QWidget* owner, QLayout* column, int width) {
  auto* content = new QWidget(owner);
  content->setLayout(column);
  auto* scroll = new QScrollArea(owner);
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* fitter = new WarpColumnWidth(scroll, width);
  content->installEventFilter(fitter);
  fitter->fit();
  return scroll;
}

// Each answer and step runs while `owner` lives; afterwards false or nothing.
inline std::shared_ptr<WexoDialogUndoRouter> warp_undo_router(QWidget* owner, std::function<bool()> canUndo,
                                                              std::function<bool()> canRedo,
                                                              std::function<void()> undo, std::function<void()> redo) {
  QPointer<QWidget> alive(owner);
  auto router = std::make_shared<WexoDialogUndoRouter>();
  router->canUndo = [alive, canUndo] { return alive && canUndo(); };
  router->canRedo = [alive, canRedo] { return alive && canRedo(); };
  router->performUndo = [alive, undo] {
    if (alive) undo();
  };
  router->performRedo = [alive, redo] {
    if (alive) redo();
  };
  return router;
}

// The line under the canvas that says why a warp cannot run; hidden until
// there is something to say.
inline QLabel* warp_message_line(QWidget* owner) {
  auto* message = new QLabel(owner);
  message->setWordWrap(true);
  message->setStyleSheet("color: #e0473c");
  message->setVisible(false);
  return message;
}

// The footer: Undo and Redo (in `extra`, laid out by `extraRow`) before
// Cancel and OK; OK confirms, Cancel closes.
inline WexoAdjustDialogFooterWidget* warp_footer(QWidget* owner, QWidget* extra, QHBoxLayout* extraRow,
                                                 QPushButton* undo, QPushButton* redo, std::function<void()> confirm,
                                                 std::function<void()> cancel) {
  undo->setMinimumWidth(68);
  redo->setMinimumWidth(68);
  extraRow->addWidget(undo);
  extraRow->addWidget(redo);
  WexoAdjustDialogFooter::Config config;
  config.onOK = std::move(confirm);
  config.onCancelOrReset = std::move(cancel);
  auto* footer = new WexoAdjustDialogFooterWidget(config, extra, owner);
  footer->setContentsMargins(16, 12, 16, 12);
  return footer;
}

// The dialog's whole layout: the tools (when any), the view and the option
// column side by side, the message line and the footer below them.
inline void warp_layout(QWidget* dialog, QLayout* tools, QWidget* view, QWidget* column, QWidget* message,
                        QWidget* footer) {
  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  if (tools) body->addLayout(tools);
  body->addWidget(view, 1);
  body->addWidget(column);
  auto* outer = new QVBoxLayout(dialog);
  outer->setSpacing(0);
  outer->addLayout(body, 1);
  outer->addWidget(message);
  outer->addWidget(footer);
}

}  // namespace brenlow
