#pragma once

// What the two warp dialogs build alike: the option column and the router
// that sends the window's Undo and Redo to the dialog's own history.

#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <memory>

#include "Brenlow/models/dialogs/WexoDialogUndoRouter.h"

namespace brenlow {

// The column's layout in a vertically scrolling area of a fixed width.
inline QScrollArea* warp_option_column(QWidget* owner, QLayout* column, int width) {
  auto* content = new QWidget(owner);
  content->setLayout(column);
  auto* scroll = new QScrollArea(owner);
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setFixedWidth(width);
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

}  // namespace brenlow
