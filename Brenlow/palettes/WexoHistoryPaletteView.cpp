/*
 * Shows the document's history as a list and turns clicks, footer buttons and menus into calls on
 * the shared `WexoHistoryVM`. List rows and `rows()` share one order, so a row number is the key
 * between them. `rebuild()` clears the list and makes it anew from the model, then sets the step
 * buttons.
 */
#include "Brenlow/palettes/WexoHistoryPaletteView.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brenlow/doc-manager/WexoHistoryVM.h"
#include "Brenlow/palettes/palette_strip.h"

namespace brenlow {

WexoHistoryPaletteView::WexoHistoryPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : WexoRasterPaletteHost(manager, [](WexoWindowSession*) { return sharedModel(WexoHistoryVM::shared()); },
                            parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  list_ = new QListWidget(this);
  // Qt's own selection is off, because the highlighted row is the model's current state, painted
  // by `rebuild()`.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  column->addWidget(list_, 1);
  auto* footer = new QWidget(this);
  QHBoxLayout* row = paletteStrip(footer);
  row->setSpacing(10);
  back_ = footerButton(row, "edit-undo", "↶", "Step Backward", "wexo.history.back");
  forward_ = footerButton(row, "edit-redo", "↷", "Step Forward", "wexo.history.forward");
  row->addStretch(1);
  column->addWidget(footer);
  WexoHistoryVM& vm = WexoHistoryVM::shared();
  QObject::connect(back_, &QToolButton::clicked, this, [&vm] { vm.stepBackward(); });
  QObject::connect(forward_, &QToolButton::clicked, this, [&vm] { vm.stepForward(); });
  QObject::connect(list_, &QListWidget::itemClicked, this, [this, &vm](QListWidgetItem* item) {
    const int index = list_->row(item);
    // The row is checked against the model's present size, as the history may have become shorter
    // since the list was filled.
    if (index >= 0 && index < static_cast<int>(vm.rows().size())) vm.jumpTo(vm.rows()[static_cast<std::size_t>(index)]);
  });
  QObject::connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // A point below the last row has no item, which gives row -1; `menuForRow()` answers that with
    // null and no menu opens.
    if (QMenu* menu = menuForRow(list_->row(list_->itemAt(at)))) menu->popup(list_->viewport()->mapToGlobal(at));
  });
  setMinimumSize(220, 160);
}

// Returns null for an index outside the rows. The menu is owned here and replaced by the next
// valid call, so callers must not keep it.
QMenu* WexoHistoryPaletteView::menuForRow(int index) {
  WexoHistoryVM& vm = WexoHistoryVM::shared();
  if (index < 0 || index >= static_cast<int>(vm.rows().size())) return nullptr;
  // The row is copied, and the actions carry the copy, so they still hold valid data if the
  // model's rows change while the menu is open.
  const WexoHistoryRow row = vm.rows()[static_cast<std::size_t>(index)];
  delete row_menu_;
  row_menu_ = new QMenu(this);
  row_menu_->addAction("Revert to This State", this, [row] { WexoHistoryVM::shared().jumpTo(row); })
      ->setEnabled(!row.isCurrent);
  row_menu_->addAction("Set Source for History Brush", this, [row] { WexoHistoryVM::shared().setSource(row.index); });
  return row_menu_;
}

void WexoHistoryPaletteView::addOptionsMenuRows(QMenu& menu) {
  WexoHistoryVM& vm = WexoHistoryVM::shared();
  QAction* back = menu.addAction("Step Backward");
  back->setEnabled(vm.canStepBackward());
  // The menu is the connection's context, so the handler goes with the menu and doesn't rely on
  // this view.
  QObject::connect(back, &QAction::triggered, &menu, [] { WexoHistoryVM::shared().stepBackward(); });
  QAction* forward = menu.addAction("Step Forward");
  forward->setEnabled(vm.canStepForward());
  QObject::connect(forward, &QAction::triggered, &menu, [] { WexoHistoryVM::shared().stepForward(); });
}

void WexoHistoryPaletteView::rebuild() {
  WexoHistoryVM& vm = WexoHistoryVM::shared();
  list_->clear();
  QListWidgetItem* current = nullptr;
  for (const WexoHistoryRow& row : vm.rows()) {
    QString text = QString::fromStdString(row.label);
    // The source mark compares the row's own `index`, not its place in the list.
    if (row.index == vm.sourceIndex()) text = QString::fromUtf8("\u25f7 ") + text;
    auto* item = new QListWidgetItem(text, list_);
    // Width 0 leaves the width to the list; the initial state gets a taller row, 40 against 24.
    item->setSizeHint(QSize(0, row.isInitial ? 40 : 24));
    item->setToolTip(row.isInitial ? QString::fromUtf8("Initial state \u2014 ") + QString::fromStdString(row.label)
                                   : QString::fromStdString(row.label));
    QFont font = item->font();
    font.setBold(row.isCurrent);
    item->setFont(font);
    if (row.isCurrent) {
      QColor accent = palette().color(QPalette::Highlight);
      accent.setAlphaF(0.45f);
      item->setBackground(accent);
      current = item;
    }
    if (row.isFuture) {
      QColor dim = palette().color(QPalette::Text);
      dim.setAlphaF(0.4f);
      item->setForeground(dim);
    }
  }
  // Scrolling waits until all rows exist, so that centring works on the full list. Without a
  // current row the list isn't scrolled.
  if (current) list_->scrollToItem(current, QAbstractItemView::PositionAtCenter);
  back_->setEnabled(vm.canStepBackward());
  forward_->setEnabled(vm.canStepForward());
}

}  // namespace brenlow
