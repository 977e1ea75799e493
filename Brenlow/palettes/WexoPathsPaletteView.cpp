/*
 * Shows the paths of the bound raster document as a list with thumbnails and turns clicks, keys,
 * renames and menu choices into commands of a shared view model. The view keeps no paths of its
 * own: rebuild() fills the list from the model's rows in their order, so clicks find a row by its
 * index, while renames find it by the id stored on the item. A mouse press passes through
 * eventFilter() first, which notes whether it hit the thumbnail for clicked() to read afterwards.
 * While rebuild() fills the list, filling_ keeps its changes from being taken for renames.
 */
#include "Brenlow/palettes/WexoPathsPaletteView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoPathsVM.h"
#include "Brenlow/palettes/palette_strip.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/paths_job.h"

namespace brenlow {

namespace {

// Where an item keeps its path id, which renamed() uses to find the row.
constexpr int kPathIdRole = Qt::UserRole + 1;

// The outline over a white well, 40 × 32.
QIcon path_icon(const skiabridge::RasterSession* m, const std::string& pathId) {
  QPixmap well(40, 32);
  well.fill(Qt::white);
  // Without a session or a usable thumbnail the well stays blank. The buffer must hold four bytes
  // per pixel before QImage reads it, so 40 × 32 needs 5120 bytes.
  if (m) {
    if (std::optional<skiabridge::WexoDivuzPathThumbnail> thumb = m->pathsJob().pathThumbnail(pathId, 40, 32);
        thumb && thumb->width > 0 && thumb->height > 0 &&
        thumb->rgba.size() >= static_cast<std::size_t>(thumb->width) * thumb->height * 4) {
      // QImage only borrows the bytes, so it has to be drawn while thumb is in scope. A smaller
      // outline is centred: one 30 wide starts at x = 5.
      QImage image(thumb->rgba.data(), thumb->width, thumb->height, thumb->width * 4, QImage::Format_RGBA8888);
      QPainter painter(&well);
      painter.drawImage(QPoint((40 - thumb->width) / 2, (32 - thumb->height) / 2), image);
    }
  }
  return QIcon(well);
}

// A name field of the list has the keyboard.
bool editing_name(QListWidget* list) {
  // The in-place editor is a line edit somewhere below the list, so focus on the list itself does
  // not count.
  QWidget* focus = QApplication::focusWidget();
  return focus && focus != list && list->isAncestorOf(focus) && qobject_cast<QLineEdit*>(focus);
}

}  // namespace

// The host asks for the model by window; the window is ignored here because one model serves them
// all.
WexoPathsPaletteView::WexoPathsPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : WexoRasterPaletteHost(manager, [](WexoWindowSession*) { return sharedModel(WexoPathsVM::shared()); },
                            parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  list_ = new QListWidget(this);
  list_->setIconSize(QSize(40, 32));
  // Qt's own selection is off: which paths are active or selected is the model's state, and
  // rebuild() paints it as item backgrounds.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::DoubleClicked);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Both are watched because key presses reach the list and mouse presses reach its viewport.
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  column->addWidget(list_, 1);
  auto* footer = new QWidget(this);
  QHBoxLayout* row = paletteStrip(footer);
  row->setSpacing(10);
  fill_ = footerButton(row, "format-fill-color", "●", "Fill Path with Foreground Color (Alt-click for options)",
                       "wexo.paths.fill");
  stroke_ = footerButton(row, "draw-brush", "✎", "Stroke Path with Brush (Alt-click for options)", "wexo.paths.stroke");
  selection_ = footerButton(row, "edit-select", "⬚", "Load Path as a Selection (Alt-click for options)",
                            "wexo.paths.toselection");
  work_path_ = footerButton(row, "draw-path", "∿", "Make Work Path from Selection (Alt-click for the tolerance)",
                            "wexo.paths.makeworkpath");
  new_ = footerButton(row, "list-add", "+", "New Path", "wexo.paths.new");
  delete_ = footerButton(row, "user-trash", "✕", "Delete Path", "wexo.paths.delete");
  row->addStretch(1);
  column->addWidget(footer);
  WexoPathsVM& vm = WexoPathsVM::shared();
  // Alt held when the click lands opens the command's dialog instead.
  auto on_active = [&vm](void (WexoPathsVM::*plain)(const WexoPathsVM::Row&),
                         void (WexoPathsVM::*options)(const WexoPathsVM::Row&)) {
    // The active row and the Alt key are read at the click, not when the button is connected;
    // without an active row the click does nothing.
    return [&vm, plain, options] {
      const std::optional<WexoPathsVM::Row> active = vm.activeRow();
      if (!active) return;
      (vm.*((QApplication::keyboardModifiers() & Qt::AltModifier) ? options : plain))(*active);
    };
  };
  QObject::connect(fill_, &QToolButton::clicked, this, on_active(&WexoPathsVM::fill, &WexoPathsVM::showFillPath));
  QObject::connect(stroke_, &QToolButton::clicked, this, on_active(&WexoPathsVM::strokeWithBrush,
                                                                  &WexoPathsVM::showStrokePath));
  QObject::connect(selection_, &QToolButton::clicked, this,
                   on_active(&WexoPathsVM::loadAsNewSelection, &WexoPathsVM::showMakeSelection));
  QObject::connect(work_path_, &QToolButton::clicked, this, [&vm] {
    if (QApplication::keyboardModifiers() & Qt::AltModifier) {
      vm.showMakeWorkPath();
    } else {
      // A plain click skips the dialog and uses this fixed value.
      vm.makeWorkPath(2.0);
    }
  });
  QObject::connect(new_, &QToolButton::clicked, this, [&vm] { vm.newPath(); });
  QObject::connect(delete_, &QToolButton::clicked, this, [&vm] { vm.deleteCurrent(); });
  QObject::connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { clicked(item); });
  QObject::connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { renamed(item); });
  QObject::connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Where no item lies the index is -1, and menuForRow() then returns no menu.
    const int index = list_->row(list_->itemAt(at));
    // popup() returns at once, so the menu has to outlive this handler; row_menu_ holds it.
    if (QMenu* menu = menuForRow(index)) menu->popup(list_->viewport()->mapToGlobal(at));
  });
  setMinimumSize(240, 180);
}

void WexoPathsPaletteView::clicked(QListWidgetItem* item) {
  WexoPathsVM& vm = WexoPathsVM::shared();
  const int index = list_->row(item);
  // The list shows the rows of the last rebuild(), so the index is checked against those the model
  // has now.
  if (index < 0 || index >= static_cast<int>(vm.rows().size())) return;
  // A copy, so the row stays intact whatever the command does to the model's rows.
  const WexoPathsVM::Row row = vm.rows()[static_cast<std::size_t>(index)];
  const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
  // Tested before the modifiers: on the thumbnail, a click that gets here selects just this path
  // even with Shift held.
  if (thumbnail_press_) {
    vm.select(row);
  } else if (mods & Qt::ShiftModifier) {
    vm.extendSelection(row);
  } else if (mods & Qt::ControlModifier) {
    vm.toggleSelection(row);
  } else {
    vm.select(row);
  }
}

// The thumbnail zone is the icon width plus a margin on each side, measured from the row's left
// edge. With a style margin of 2, margin is 3 and the zone ends at 6 + 40 = 46 pixels.
bool WexoPathsPaletteView::on_thumbnail(QListWidgetItem* item, const QPoint& at) const {
  const QRect rect = list_->visualItemRect(item);
  const int margin = list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1;
  return rect.contains(at) && at.x() < rect.left() + 2 * margin + list_->iconSize().width();
}

void WexoPathsPaletteView::renamed(QListWidgetItem* item) {
  // itemChanged also fires for the data, font and background that rebuild() sets.
  if (filling_) return;
  WexoPathsVM& vm = WexoPathsVM::shared();
  const std::string id = item->data(kPathIdRole).toString().toStdString();
  for (const WexoPathsVM::Row& row : vm.rows()) {
    if (row.pathId != id) continue;
    const std::string name = item->text().toStdString();
    // An edit that leaves the name as it was, or a change to other item data, is not a rename.
    if (name == row.name) return;
    vm.beginRename(row);
    // The typed text goes in between the two calls, because commitRename() is given no name of its
    // own.
    vm.editingName.set(name);
    vm.commitRename();
    // Leaves the loop at once, since a commit may change the rows being walked.
    return;
  }
}

QMenu* WexoPathsPaletteView::menuForRow(int index) {
  WexoPathsVM& vm = WexoPathsVM::shared();
  if (index < 0 || index >= static_cast<int>(vm.rows().size())) return nullptr;
  const WexoPathsVM::Row row = vm.rows()[static_cast<std::size_t>(index)];
  // One row menu exists at a time. The view owns it, and a caller may use the returned pointer
  // only until the next call with a valid index.
  delete row_menu_;
  row_menu_ = new QMenu(this);
  // Only the title depends on the number of targets; the command is the same for one path or
  // several.
  const bool several = vm.targetIds(row.pathId).size() >= 2;
  auto add = [this, row](const char* title, void (WexoPathsVM::*command)(const WexoPathsVM::Row&), bool enabled) {
    // Each action keeps its own copy of the row, so it acts on the row the menu was opened for
    // even if the list has changed since.
    row_menu_->addAction(title, this, [row, command] { (WexoPathsVM::shared().*command)(row); })->setEnabled(enabled);
  };
  // Only a work path can be saved from here.
  add("Save Path\u2026", &WexoPathsVM::showSavePath, row.isWorkPath);
  add("Duplicate Path", &WexoPathsVM::duplicatePath, true);
  add(several ? "Delete Paths" : "Delete Path", &WexoPathsVM::deleteRow, true);
  row_menu_->addSeparator();
  add("Make Selection\u2026", &WexoPathsVM::showMakeSelection, true);
  add("Fill Path\u2026", &WexoPathsVM::showFillPath, true);
  add("Stroke Path\u2026", &WexoPathsVM::showStrokePath, true);
  row_menu_->addSeparator();
  // Needs at least one saved path to choose from.
  row_menu_->addAction("Clipping Path\u2026", this, [] { WexoPathsVM::shared().showClippingPath(); })
      ->setEnabled(!vm.savedRows().empty());
  return row_menu_;
}

// Adds the same commands for the active row to a menu the caller owns. Rows that need an active
// path are still added without one, but disabled, so the menu keeps its shape.
void WexoPathsPaletteView::addOptionsMenuRows(QMenu& menu) {
  WexoPathsVM& vm = WexoPathsVM::shared();
  const std::optional<WexoPathsVM::Row> active = vm.activeRow();
  auto on_active = [&menu, &active](const char* title, void (WexoPathsVM::*command)(const WexoPathsVM::Row&)) {
    QAction* action = menu.addAction(title);
    action->setEnabled(active.has_value());
    if (active) {
      const WexoPathsVM::Row row = *active;
      // The action is the context of the connection, so the handler goes with it, and it carries
      // its own copy of the row because active ends with this call.
      QObject::connect(action, &QAction::triggered, action, [row, command] { (WexoPathsVM::shared().*command)(row); });
    }
  };
  QObject::connect(menu.addAction("New Path"), &QAction::triggered, &menu, [] { WexoPathsVM::shared().newPath(); });
  on_active("Save Path\u2026", &WexoPathsVM::showSavePath);
  on_active("Duplicate Path", &WexoPathsVM::duplicatePath);
  QAction* remove =
      menu.addAction(active && vm.targetIds(active->pathId).size() >= 2 ? "Delete Paths" : "Delete Path");
  remove->setEnabled(active.has_value());
  // Takes no row: what is deleted is what is current when the action is triggered.
  QObject::connect(remove, &QAction::triggered, &menu, [] { WexoPathsVM::shared().deleteCurrent(); });
  menu.addSeparator();
  QAction* work = menu.addAction("Make Work Path\u2026");
  work->setEnabled(vm.hasSelection());
  QObject::connect(work, &QAction::triggered, &menu, [] { WexoPathsVM::shared().showMakeWorkPath(); });
  on_active("Make Selection\u2026", &WexoPathsVM::showMakeSelection);
  menu.addSeparator();
  on_active("Fill Path\u2026", &WexoPathsVM::showFillPath);
  on_active("Stroke Path\u2026", &WexoPathsVM::showStrokePath);
  menu.addSeparator();
  QAction* clipping = menu.addAction("Clipping Path\u2026");
  clipping->setEnabled(!vm.savedRows().empty());
  QObject::connect(clipping, &QAction::triggered, &menu, [] { WexoPathsVM::shared().showClippingPath(); });
}

bool WexoPathsPaletteView::eventFilter(QObject* watched, QEvent* event) {
  WexoPathsVM& vm = WexoPathsVM::shared();
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // While a name is being edited these keys belong to the text field, and deleting the path
    // would be a surprise.
    if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && !editing_name(list_) &&
        vm.isDivuz() && !vm.rows().empty()) {
      vm.deleteCurrent();
      return true;
    }
  }
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    QListWidgetItem* item = list_->itemAt(mouse->pos());
    // A press on the empty part of the list clears the selection.
    if (!item) vm.deselectAll();
    // Set again at each button press in the viewport, so a press elsewhere clears an earlier hit.
    thumbnail_press_ = item && mouse->button() == Qt::LeftButton && on_thumbnail(item, mouse->pos());
    const int index = item ? list_->row(item) : -1;
    if (thumbnail_press_ && (mouse->modifiers() & Qt::ControlModifier) && index >= 0 &&
        index < static_cast<int>(vm.rows().size())) {
      const bool add = mouse->modifiers() & Qt::ShiftModifier;
      const bool subtract = mouse->modifiers() & Qt::AltModifier;
      // Ctrl alone gives 0, with Shift 1, with Alt 2 and with both 3. The case of both is tested
      // first, or Alt would already have decided it.
      const std::int64_t combine = add && subtract ? 3 : subtract ? 2 : add ? 1 : 0;
      const WexoPathsVM::Row row = vm.rows()[static_cast<std::size_t>(index)];
      vm.loadAsSelection(row, combine, 0, true);
      return true;  // the load is the whole gesture: no row click follows
    }
  }
  return WexoRasterPaletteHost::eventFilter(watched, event);
}

void WexoPathsPaletteView::rebuild() {
  WexoPathsVM& vm = WexoPathsVM::shared();
  // Clearing the list would destroy the open name field and the text typed so far.
  if (editing_name(list_)) return;
  std::shared_ptr<WexoWindowSession> doc = vm.boundDoc();
  // Null without a bound document or a raster model; the icons are then blank wells.
  const skiabridge::RasterSession* m = doc && doc->raster().divuz_model() ? doc->raster().divuz_model().get() : nullptr;
  filling_ = true;
  list_->clear();
  for (const WexoPathsVM::Row& row : vm.rows()) {
    QString name = QString::fromStdString(row.name);
    if (row.isVectorMask) name += QString::fromUtf8("  \u25a3");
    if (row.isClipping) name += QString::fromUtf8("  \u2702");
    // Giving the list as parent appends the item, so list indexes match the model's rows, which
    // clicked(), menuForRow() and eventFilter() rely on.
    auto* item = new QListWidgetItem(path_icon(m, row.pathId), QString::fromStdString(row.name), list_);
    item->setData(kPathIdRole, QString::fromStdString(row.pathId));
    item->setToolTip(row.isClipping ? "Clipping path" : row.isVectorMask ? "Vector mask of a layer" : name);
    // Leaves 3 pixels above and below the 32-pixel icon.
    item->setSizeHint(QSize(0, 38));
    // A layer's vector mask cannot be renamed in the list.
    if (!row.isVectorMask) item->setFlags(item->flags() | Qt::ItemIsEditable);
    QFont font = item->font();
    font.setBold(row.isActive);
    font.setItalic(row.isWorkPath);
    item->setFont(font);
    if (row.isActive || vm.selectedIds().count(row.pathId)) {
      QColor accent = palette().color(QPalette::Highlight);
      // The active path is tinted a little more strongly than those merely selected; a path that
      // is both gets the stronger tint.
      accent.setAlphaF(row.isActive ? 0.25f : 0.21f);
      item->setBackground(accent);
    }
  }
  filling_ = false;
  const bool active = vm.activeRow().has_value();
  fill_->setEnabled(active);
  stroke_->setEnabled(active);
  selection_->setEnabled(active);
  work_path_->setEnabled(vm.hasSelection());
  new_->setEnabled(vm.isDivuz());
  // Needs only some row, not an active one, unlike the fill, stroke and selection buttons.
  delete_->setEnabled(!vm.rows().empty());
  // active is tested first, so the row is read only when there is one.
  delete_->setToolTip(active && vm.targetIds(vm.activeRow()->pathId).size() >= 2 ? "Delete Paths" : "Delete Path");
}

}  // namespace brenlow
