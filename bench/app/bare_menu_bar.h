// The peer of the menu benchmarks: the rows of a Korvi menu bar copied into
// plain QMenus (titles, shortcuts, icons, check boxes, visibility); each menu
// sets its rows' states from a list fixed in advance.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <memory>
#include <utility>
#include <vector>

namespace brenlow {

struct BareMenuBar {
  QMainWindow window;
  explicit BareMenuBar(QMenuBar* from) {
    for (QAction* top : from->actions()) {
      if (top->menu()) copy(top->menu(), window.menuBar()->addMenu(top->text()));
    }
  }
  static void copy(QMenu* from, QMenu* to) {
    auto states = std::make_shared<std::vector<std::pair<QAction*, bool>>>();
    for (QAction* item : from->actions()) {
      if (item->isSeparator()) {
        to->addSeparator();
        continue;
      }
      QAction* action = nullptr;
      if (item->menu()) {
        QMenu* sub = to->addMenu(item->text());
        copy(item->menu(), sub);
        action = sub->menuAction();
      } else {
        action = to->addAction(item->icon(), item->text());
        action->setShortcut(item->shortcut());
        action->setCheckable(item->isCheckable());
        action->setVisible(item->isVisible());
      }
      states->emplace_back(action, states->size() % 3 != 0);
    }
    QObject::connect(to, &QMenu::aboutToShow, to, [states] {
      for (const auto& [action, enabled] : *states) action->setEnabled(enabled);
    });
  }
};

}  // namespace brenlow
