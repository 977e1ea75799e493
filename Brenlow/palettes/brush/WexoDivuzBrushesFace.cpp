/*
 * Joins the preset grid, the sliders and the actions row into one widget and routes what the user
 * does in them to the shared brushes store. Changes flow one way: a callback or menu entry calls
 * the store, the store's observer requests a deferred refresh, and refresh() reads the store and
 * the tool options back into the child views. Dialogs and file panels finish later, so their
 * callbacks carry a weak pointer to alive_ and test it before they touch the face. Library files
 * are read on a worker thread and handed to the store on the main one.
 */
#include "Brenlow/palettes/brush/WexoDivuzBrushesFace.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "Brenlow/models/brushes/brush_palette_faces.h"
#include "Brenlow/models/swatch-library/brush_library_transfer.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/models/window-controller/WexoDefineBrushCommand.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/brush/WexoDivuzBrushGridView.h"
#include "Brenlow/palettes/brush/WexoDivuzBrushSlidersView.h"
#include "Brenlow/palettes/palette_strip.h"
#include "platform/main_queue.h"
#include "platform/thread_group.h"

namespace brenlow {

namespace {

const QString kLibraryFilter = QStringLiteral("Brush libraries (*.abr *.json);;ABR brush libraries (*.abr);;JSON (*.json)");

// The trimmed answer, the initial text for an empty one; none on Cancel.
std::optional<std::string> prompt_for_text(QWidget* parent, const QString& title, const QString& message,
                                           const QString& value) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent, title, message, QLineEdit::Normal, value, &ok).trimmed();
  if (!ok) return std::nullopt;
  // The fallback is `value` as passed in, not trimmed; showRenameGroupDialog() compares the answer
  // with it and relies on getting it back unchanged.
  return (text.isEmpty() ? value : text).toStdString();
}

}  // namespace

WexoDivuzBrushesFace::WexoDivuzBrushesFace(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  setFixedWidth(196);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  scroll_ = new WexoBrushGridScroll(this);
  scroll_->viewport()->setAutoFillBackground(false);
  grid_ = new WexoDivuzBrushGridView(scroll_);
  // The scroll area takes ownership of the grid; refresh() sets the grid's size.
  scroll_->setWidget(grid_);
  // The grid takes whatever height the palette gives beyond the fixed rows.
  column->addWidget(scroll_, 1);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  sliders_ = new WexoDivuzBrushSlidersView(this);
  column->addWidget(sliders_);
  auto* divider2 = new QFrame(this);
  divider2->setFrameShape(QFrame::HLine);
  column->addWidget(divider2);
  auto* actions = new QWidget(this);
  QHBoxLayout* strip = paletteStrip(actions);
  status_ = new QLabel(actions);
  QFont small = status_->font();
  small.setPointSizeF(10);
  status_->setFont(small);
  status_->setForegroundRole(QPalette::PlaceholderText);
  strip->addWidget(status_, 1);
  auto button = [actions, strip](const QString& text, const QString& help) {
    auto* b = new QToolButton(actions);
    b->setText(text);
    b->setToolTip(help);
    b->setAutoRaise(true);
    strip->addWidget(b);
    return b;
  };
  connect(button(QStringLiteral("\U0001F4C1"), tr("New Brush Group…")), &QToolButton::clicked, this,
          [this] { showNewGroupDialog({}); });
  connect(button(QStringLiteral("+"), tr("New Brush — saves the round tip the sliders describe as a preset")),
          &QToolButton::clicked, this, [this] { store().newBrushFromSliders(); });
  trash_ = button(QStringLiteral("\U0001F5D1"),
                  tr("Delete Brush — removes the selected preset (the 24 built-in shapes stay)"));
  connect(trash_, &QToolButton::clicked, this, [this] { deleteSelectedBrush(); });
  column->addWidget(actions);

  // The grid hands over an id, so the preset is looked up at click time; an id that is no longer
  // in the store does nothing. The return ends the loop straight after the call, before the list
  // is touched again.
  grid_->onSelect = [this](const std::string& id) {
    for (const WexoDivuzBrush& preset : store().allBrushes())
      if (preset.id == id) {
        store().applyRasterBrushPreset(preset);
        return;
      }
  };
  grid_->onToggleGroup = [this](const std::string& group) { store().toggleCollapsed(group); };
  grid_->menuForGroup = [this](const std::string& group) -> QMenu* {
    return group.empty() ? nullptr : groupHeaderMenu(group);
  };
  grid_->menuForBrush = [this](const std::string& id) -> QMenu* {
    for (const WexoDivuzBrush& preset : store().allBrushes()) {
      if (preset.id != id) continue;
      // Presets with a shape can be neither deleted nor moved from here, which matches the trash
      // button's rule in refresh().
      if (preset.has_shape()) return nullptr;
      auto* menu = new QMenu(this);
      menu->addAction(tr("Delete Brush"), [this, preset] { store().deleteBrush(preset); });
      menu->addSeparator();
      QMenu* move = moveToGroupMenu({id}, menu);
      move->setTitle(tr("Move to Group"));
      menu->addMenu(move);
      return menu;
    }
    return nullptr;
  };
  sliders_->onChange = [this](std::int64_t row, double value, bool) {
    // The store is given whole numbers: a drag to 12.6 arrives as 13. The committed flag is not
    // used, so each drag step is passed on at once, with the other two values left as none.
    const double v = std::round(value);
    if (row == 0)
      store().slidersDidChange(v, std::nullopt, std::nullopt);
    else if (row == 1)
      store().slidersDidChange(std::nullopt, v, std::nullopt);
    else
      store().slidersDidChange(std::nullopt, std::nullopt, v);
    // Needed because the row goes back to the value from setValues once the drag ends; the refresh
    // brings in the value the tool options hold by then.
    refresh_soon_.request();
  };
  // lock() fails once alive_ is gone with the face, so a notification that comes after that does
  // not touch `this`.
  std::weak_ptr<bool> alive = alive_;
  observer_ = store().add_observer([this, alive] {
    if (alive.lock()) refresh_soon_.request();
  });
  refresh();
}

WexoDivuzBrushesFace::~WexoDivuzBrushesFace() {
  *alive_ = false;
  // The store is shared and not owned by the face, so the observer has to be taken out here.
  store().remove_observer(observer_);
}

WexoDivuzBrushesStore& WexoDivuzBrushesFace::store() const { return WexoDivuzBrushesStore::shared(); }

void WexoDivuzBrushesFace::appear() {
  store().loadBuiltIns();
  refresh();
}

void WexoDivuzBrushesFace::refresh() {
  // This run covers what a pending request would have done, so the request is dropped to save a
  // second pass.
  refresh_soon_.cancel();
  WexoDivuzBrushesStore& s = store();
  grid_->setCells(makeBrushGridCells(s));
  // Read after setCells so that the height belongs to the new cells. The grid is at least as tall
  // as the viewport: in a viewport of 158, content of 90.4 gives 158 and content of 300.2 gives
  // 301.
  grid_->resize(scroll_->viewport()->width(),
                std::max(static_cast<int>(std::ceil(grid_->contentHeight())), scroll_->viewport()->height()));
  const WexoToolOptionsModel& opts = WexoToolOptionsModel::shared();
  sliders_->setValues(opts.read_double("bq.tool.brush.diameter", 13), opts.read_double("bq.tool.brush.hardness", 100),
                      opts.read_double("bq.tool.brush.spacing", 25));
  const std::optional<WexoDivuzBrush> selected = s.selectedBrush();
  // A store message wins over the name of the selected preset, and with neither the tip is shown
  // as a custom one.
  status_->setText(QString::fromStdString(s.status ? *s.status : selected ? selected->name : std::string("Custom tip")));
  trash_->setEnabled(selected && !selected->has_shape());
}

void WexoDivuzBrushesFace::deleteSelectedBrush() {
  if (const std::optional<WexoDivuzBrush> selected = store().selectedBrush())
    store().deleteBrush(*selected);
  else
    QApplication::beep();
}

// `moving` holds brush ids and may be empty, in which case a group is created and nothing is moved
// into it.
void WexoDivuzBrushesFace::showNewGroupDialog(const std::set<std::string>& moving) {
  std::weak_ptr<bool> alive = alive_;
  // After the menu that asked has closed.
  platform::main_queue_post([this, alive, moving] {
    if (!alive.lock()) return;
    const QString message = moving.empty()
                                ? tr("Name the brush group. It starts empty — use Move to Group, or import an .abr "
                                     "library into it.")
                                : tr("Name the brush group. The selected brushes are moved into it.");
    const std::optional<std::string> answer = prompt_for_text(
        this, tr("New Brush Group"), message, QString::fromStdString(store().nextGroupName()));
    if (!answer) return;
    const std::vector<std::string> before = store().groups();
    // Has to be found before createGroup, because afterwards the name is in the list whether it
    // was new or not. It changes nothing but the wording of the status.
    const bool existed = std::find(before.begin(), before.end(), *answer) != before.end();
    const std::optional<std::string> group = store().createGroup(*answer);
    if (!group) return;
    if (!moving.empty()) store().moveBrushes(moving, *group);
    store().expandGroup(*group);
    store().setStatus("Brush group \u201C" + *group + (existed ? "\u201D already exists" : "\u201D created"));
  });
}

void WexoDivuzBrushesFace::showRenameGroupDialog(const std::string& group) {
  std::weak_ptr<bool> alive = alive_;
  platform::main_queue_post([this, alive, group] {
    if (!alive.lock()) return;
    const std::optional<std::string> answer =
        prompt_for_text(this, tr("Rename Group"), tr("New name for the brush group."), QString::fromStdString(group));
    // Cancel gives none, and an emptied field gives the old name back, so neither reaches the
    // store.
    if (answer && *answer != group) store().renameGroup(group, *answer);
  });
}

void WexoDivuzBrushesFace::requestDeleteGroup(const std::string& group) {
  const std::set<std::string> ids = store().brushIds(group);
  // With no brushes in the group there is nothing to lose, so it goes without a question.
  if (ids.empty()) {
    store().deleteGroupAndBrushes(group);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  // The number in the question is the one counted at the request; the deletion goes by the group's
  // name, not by the ids counted here.
  platform::main_queue_post([this, alive, group, count = ids.size()] {
    if (!alive.lock()) return;
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Korvi"),
                      QString::fromStdString(count == 1 ? "Delete the group \u201C" + group + "\u201D and its brush?"
                                                        : "Delete the group \u201C" + group + "\u201D and its " +
                                                              std::to_string(count) + " brushes?"),
                      QMessageBox::NoButton, this);
    alert.setInformativeText(
        tr("Delete Group and Brushes removes those presets from the library. Keep Brushes deletes the group only and "
           "leaves the presets in the palette, ungrouped. The 24 built-in shapes are never affected."));
    QPushButton* both = alert.addButton(tr("Delete Group and Brushes"), QMessageBox::DestructiveRole);
    QPushButton* keep = alert.addButton(tr("Keep Brushes"), QMessageBox::AcceptRole);
    alert.addButton(tr("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(both);
    alert.exec();
    // Cancel, or closing the alert, matches neither button and leaves the group as it is.
    if (alert.clickedButton() == both) store().deleteGroupAndBrushes(group);
    if (alert.clickedButton() == keep) store().deleteGroupKeepingBrushes(group);
  });
}

// Builds a menu owned by `parent` with one entry per existing group. The ids are copied into the
// actions, so the menu can outlive the caller's set. The title is left to the caller, for use as a
// submenu.
QMenu* WexoDivuzBrushesFace::moveToGroupMenu(const std::set<std::string>& ids, QWidget* parent) {
  auto* menu = new QMenu(parent);
  const std::vector<std::string> groups = store().groups();
  for (const std::string& group : groups)
    menu->addAction(QString::fromStdString(group), [this, ids, group] {
      store().moveBrushes(ids, group);
      store().expandGroup(group);
    });
  if (!groups.empty()) menu->addSeparator();
  menu->addAction(tr("New Group…"), [this, ids] { showNewGroupDialog(ids); });
  menu->addAction(tr("None"), [this, ids] { store().moveBrushes(ids, std::nullopt); });
  return menu;
}

// The entries act on the group by the name it had when the menu was built. Ungroup takes effect at
// once and keeps the brushes, while Delete Group goes through requestDeleteGroup(), which asks
// first when brushes would be lost.
QMenu* WexoDivuzBrushesFace::groupHeaderMenu(const std::string& group) {
  auto* menu = new QMenu(this);
  menu->addAction(tr("New Brush Group…"), [this] { showNewGroupDialog({}); });
  menu->addSeparator();
  menu->addAction(tr("Rename Group…"), [this, group] { showRenameGroupDialog(group); });
  menu->addAction(tr("Ungroup"), [this, group] { store().deleteGroupKeepingBrushes(group); });
  menu->addAction(tr("Delete Group…"), [this, group] { requestDeleteGroup(group); });
  menu->addSeparator();
  menu->addAction(tr("Import Brushes…"), [this, group] { showImportBrushesPanel(group); });
  return menu;
}

// `group` is passed on to the reader: a group header's menu gives its own name, the face's context
// menu gives none.
void WexoDivuzBrushesFace::showImportBrushesPanel(const std::optional<std::string>& group) {
  auto* panel = new QFileDialog(window(), tr("Choose a brush library (.abr or .json) to add to the presets"));
  panel->setFileMode(QFileDialog::ExistingFile);
  panel->setNameFilter(kLibraryFilter);
  std::weak_ptr<bool> alive = alive_;
  manager_.runFilePanel(panel, nullptr, [this, alive, panel, group](int result) {
    if (!alive.lock() || result != QDialog::Accepted || panel->selectedFiles().isEmpty()) return;
    const std::string file = panel->selectedFiles().first().toStdString();
    // Reading and decoding run off the main thread; the store takes the
    // presets in on it.
    platform::ThreadGroup::process().start([this, alive, file, group] {
      // The shared pointer carries the decoded presets to the main thread without copying them.
      // `alive` is locked only on the main thread, where the face is destroyed, so the face cannot
      // vanish between the test and the use.
      auto read = std::make_shared<WexoBrushLibraryRead>(readBrushLibrary(file, group));
      platform::main_queue_post([this, alive, read] {
        if (alive.lock()) finishBrushImport(store(), std::move(*read));
      });
    });
  });
}

void WexoDivuzBrushesFace::showExportBrushesPanel() {
  // A copy taken before the panel opens, so the export writes the presets as they were when it was
  // asked for, even if the store changes meanwhile.
  const std::vector<WexoDivuzBrush> presets = store().customs;
  if (presets.empty()) {
    QApplication::beep();
    return;
  }
  auto* panel = new QFileDialog(window(), tr("Export the brush presets as an ABR brush library (.abr) or as Korvi's own JSON"));
  panel->setAcceptMode(QFileDialog::AcceptSave);
  panel->setNameFilter(kLibraryFilter);
  panel->selectFile(QStringLiteral("Korvi Brushes.abr"));
  std::weak_ptr<bool> alive = alive_;
  manager_.runFilePanel(panel, nullptr, [this, alive, panel, presets](int result) {
    if (!alive.lock() || result != QDialog::Accepted || panel->selectedFiles().isEmpty()) return;
    const std::string file = panel->selectedFiles().first().toStdString();
    platform::main_queue_post([this, alive, presets, file] {
      if (alive.lock()) exportBrushLibrary(store(), presets, file);
    });
  });
}

void WexoDivuzBrushesFace::contextMenuEvent(QContextMenuEvent* event) {
  // Lives on the stack because exec() blocks until the menu closes; a chosen entry runs inside
  // that call.
  QMenu menu;
  menu.addAction(tr("New Brush…"), [this] { store().newBrushFromSliders(); });
  menu.addAction(tr("Define Brush from Selection"), [this] {
    if (std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc()))
      if (doc->has_raster_document()) doc->roads().raster_command_roads().defineBrushCommand().defineBrush();
  });
  const std::optional<WexoDivuzBrush> selected = store().selectedBrush();
  const bool deletable = selected && !selected->has_shape();
  if (deletable) {
    menu.addSeparator();
    const WexoDivuzBrush preset = *selected;
    menu.addAction(tr("Delete") + " \"" + QString::fromStdString(preset.name) + "\"",
                   [this, preset] { store().deleteBrush(preset); });
  }
  menu.addSeparator();
  menu.addAction(tr("New Brush Group…"), [this] { showNewGroupDialog({}); });
  if (deletable) {
    // Parented to the local menu, so the submenu is destroyed with it.
    QMenu* move = moveToGroupMenu({selected->id}, &menu);
    move->setTitle(tr("Move to Group"));
    menu.addMenu(move);
  }
  menu.addSeparator();
  menu.addAction(tr("Import Brushes…"), [this] { showImportBrushesPanel(std::nullopt); });
  QAction* exporting = menu.addAction(tr("Export Brushes…"), [this] { showExportBrushesPanel(); });
  // Mirrors the empty test in showExportBrushesPanel(), which would just beep.
  exporting->setEnabled(!store().customs.empty());
  menu.exec(event->globalPos());
}

}  // namespace brenlow
