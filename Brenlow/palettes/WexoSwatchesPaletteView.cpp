/*
 * Builds the palette's widgets and keeps them in step with the swatches model and paint model of
 * the active document. bind() picks the two models, and their observers only request deferred
 * work, so a burst of changes need not repaint each time. User actions change palette_, the state
 * of this view over one swatches model, and then lead to rebuild(), which refreshes the controls
 * and hands fresh callbacks to the list in use. Callbacks that may run late hold a weak copy of
 * alive_ and do nothing once it has expired.
 */
#include "Brenlow/palettes/WexoSwatchesPaletteView.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/models/palettes/palette_fallback_models.h"
#include "Brenlow/models/window-controller/WexoSwatchesPaletteModel.h"
#include "Brenlow/models/window-controller/WexoSwatchesSecondList.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "Brenlow/models/window-controller/swatches_palette_menus.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/swatches/WexoSwatchesSecondListView.h"
#include "Brenlow/views/WexoSwatchesListHost.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

QFrame* swatchesRule(QWidget* parent) {
  auto* rule = new QFrame(parent);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  return rule;
}

// A bar of the palette: full width, 32 points high, 8 points each side.
QWidget* swatchesBar(QWidget* parent, QHBoxLayout** row, int spacing) {
  auto* bar = new QWidget(parent);
  bar->setFixedHeight(32);
  *row = new QHBoxLayout(bar);
  (*row)->setContentsMargins(8, 0, 8, 0);
  (*row)->setSpacing(spacing);
  return bar;
}

// Percentages in menu order. 100 must stay first, because syncControls() falls back to index 0 for
// a tint that is not listed.
constexpr int kTints[] = {100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0};

}  // namespace

WexoSwatchesPaletteView::WexoSwatchesPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  setObjectName("WexoSwatchesPaletteView");
  setMinimumHeight(160);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  QHBoxLayout* header = nullptr;
  column->addWidget(swatchesBar(this, &header, 6));
  fill_ = new QToolButton(this);
  fill_->setText("Fill");
  stroke_ = new QToolButton(this);
  stroke_->setText("Stroke");
  // The group is exclusive, so checking one button unchecks the other. syncControls() relies on
  // this and only ever checks.
  auto* targets = new QButtonGroup(this);
  for (QToolButton* b : {fill_, stroke_}) {
    b->setCheckable(true);
    targets->addButton(b);
    header->addWidget(b);
  }
  fill_->setChecked(true);
  auto* tintLabel = new QLabel("Tint:", this);
  QFont small = tintLabel->font();
  small.setPointSizeF(11);
  tintLabel->setFont(small);
  tintLabel->setForegroundRole(QPalette::PlaceholderText);
  header->addWidget(tintLabel);
  tint_ = new QComboBox(this);
  tint_->setFixedWidth(76);
  // The number is stored as item data, so the handler and findData() work with 80 rather than the
  // text "80%".
  for (int t : kTints) tint_->addItem(QString::number(t) + "%", t);
  header->addWidget(tint_);
  header->addStretch(1);

  QHBoxLayout* findRow = nullptr;
  find_row_ = swatchesBar(this, &findRow, 4);
  auto* glass = new QLabel(QString::fromUtf8("\u26B2"), find_row_);
  glass->setForegroundRole(QPalette::PlaceholderText);
  findRow->addWidget(glass);
  find_ = new QLineEdit(find_row_);
  find_->setPlaceholderText("Find");
  findRow->addWidget(find_, 1);
  clear_find_ = new QToolButton(find_row_);
  clear_find_->setText(QString::fromUtf8("\u2715"));
  clear_find_->setAutoRaise(true);
  clear_find_->setToolTip("Clear");
  findRow->addWidget(clear_find_);
  find_row_->hide();
  column->addWidget(find_row_);
  column->addWidget(swatchesRule(this));

  host_ = new WexoSwatchesListHost(this);
  column->addWidget(host_, 1);
  second_ = new WexoSwatchesSecondListView(this);
  column->addWidget(second_, 1);
  second_->hide();
  status_rule_ = swatchesRule(this);
  column->addWidget(status_rule_);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  status_->setContentsMargins(8, 3, 8, 3);
  QFont tiny = status_->font();
  tiny.setPointSizeF(10);
  status_->setFont(tiny);
  status_->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(status_);
  status_rule_->hide();
  status_->hide();
  column->addWidget(swatchesRule(this));
  auto* bar = new QWidget(this);
  auto* buttons = new QHBoxLayout(bar);
  buttons->setContentsMargins(8, 5, 8, 5);
  buttons->setSpacing(12);
  const char* glyphs[4] = {"+", "\u25A4", "\u2715", "\u270E"};
  // The button order must match the rows of swatchesButtonBar(): index i is used both to run a
  // row's command and to set its enabled state and tooltip.
  for (int i = 0; i < 4; ++i) {
    bar_[i] = new QToolButton(bar);
    bar_[i]->setAutoRaise(true);
    bar_[i]->setText(QString::fromUtf8(glyphs[i]));
    buttons->addWidget(bar_[i]);
    if (i == 2) buttons->addStretch(1);
  }
  column->addWidget(bar);

  connect(targets, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) {
    if (syncing_controls_ || !info_) return;
    info_->set_active_paint(b == stroke_ ? SVGPanelEnumColorType::stroke : SVGPanelEnumColorType::fill);
  });
  connect(tint_, &QComboBox::activated, this, [this](int index) {
    if (syncing_controls_ || !palette_ || !info_) return;
    palette_->chooseTint(tint_->itemData(index).toInt(), info_->active_paint());
    rebuild();
  });
  connect(find_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!palette_) return;
    palette_->findText = text.toStdString();
    clear_find_->setVisible(!text.isEmpty());
    rebuild();
  });
  // Clearing the field emits textChanged, so the handler above resets the model's find text and
  // hides this button.
  connect(clear_find_, &QToolButton::clicked, this, [this] { find_->clear(); });
  for (int i = 0; i < 4; ++i) {
    connect(bar_[i], &QToolButton::clicked, this, [this, i] {
      if (!palette_) return;
      // The command is looked up at the click, so it follows the palette's present state rather
      // than that of construction.
      runCommand(swatchesButtonBar(*palette_)[static_cast<std::size_t>(i)].command);
    });
  }
  clear_find_->hide();

  std::weak_ptr<bool> alive = alive_;
  manager_observer_ = manager_.add_observer([this, alive] {
    if (alive.lock()) bind_soon_.request();
  });
  bind();
}

WexoSwatchesPaletteView::~WexoSwatchesPaletteView() {
  *alive_ = false;
  unbind();
  // The manager may already be gone when the view is destroyed. Comparing addresses with the
  // existing one avoids calling through a dangling reference.
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(manager_observer_);
}

// Gives 0, 1 or 2 for "name", "small" and "large", the order runCommand() uses for "view-0" to
// "view-2". Other stored text counts as 0.
std::int64_t WexoSwatchesPaletteView::viewMode() const {
  const std::string mode = manager_.defaults().get_string("WexoSwatchesViewMode", "name");
  return mode == "small" ? 1 : mode == "large" ? 2 : 0;
}

// Must run while both models still exist. Nulling the pointers makes a second call do nothing.
void WexoSwatchesPaletteView::unbind() {
  if (vm_) vm_->remove_observer(vm_observer_);
  if (info_) info_->remove_observer(info_observer_);
  vm_ = nullptr;
  info_ = nullptr;
}

// With no active document the shared fallback models are shown and the view is disabled. State is
// replaced only when a model pointer differs, so binding again to the same document keeps the
// selection and the find text.
void WexoSwatchesPaletteView::bind() {
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  WexoSwatchesVM* vm = doc ? doc->palettes().svg_swatches_vm().get() : &WexoSwatchesVM::fallback();
  SVGInfoPanelVM* info = doc ? doc->palettes().svg_info_panel_sui_vm().get() : &fallbackInfoPanelVM();
  if (vm != vm_ || info != info_) {
    unbind();
    // The palette model leaves its swatches model before that can go.
    second_model_.reset();
    palette_.reset();
    doc_ = doc;
    vm_ = vm;
    info_ = info;
    // The view's state belongs to one swatches model: another starts afresh.
    palette_ = std::make_unique<WexoSwatchesPaletteModel>(*vm_);
    second_model_ = std::make_unique<WexoSwatchesSecondList>(*palette_);
    // With signals on, clearing would run the textChanged handler and rebuild halfway through
    // binding. The clear button is hidden by hand for the same reason.
    find_->blockSignals(true);
    find_->clear();
    find_->blockSignals(false);
    clear_find_->hide();
    std::weak_ptr<bool> alive = alive_;
    vm_observer_ = vm_->add_observer([this, alive] {
      if (alive.lock()) paint_soon_.request();
    });
    info_observer_ = info_->add_observer([this, alive] {
      if (alive.lock()) paint_soon_.request();
    });
    if (doc && !vm_->js() && doc->vector().skia_engine()) vm_->setJs(doc->vector().skia_engine());
    vm_->load(false);
    // An answer already waiting in the model counts as seen, so paintChanged() does not apply an
    // old result to the new palette.
    unused_seen_ = vm_->unused_request() ? vm_->unused_request()->token : 0;
    palette_->syncSelectionWithPaint(paintHex());
  }
  setEnabled(doc != nullptr);
  rebuild();
}

std::string WexoSwatchesPaletteView::paintHex() const {
  if (!info_) return {};
  return info_->active_paint() == SVGPanelEnumColorType::stroke ? info_->strokeHex() : info_->fillHex();
}

void WexoSwatchesPaletteView::paintChanged() {
  if (!palette_) return;
  // Tokens rise with each answer, so one is applied once: with 3 seen, token 4 is applied and
  // recorded, and later notifications still carrying 4 are passed over.
  if (const auto& answer = vm_->unused_request(); answer && answer->token > unused_seen_) {
    unused_seen_ = answer->token;
    showStatus(palette_->applyUnusedResult(*answer));
  }
  palette_->syncSelectionWithPaint(paintHex());
  rebuild();
}

void WexoSwatchesPaletteView::setShowFind(bool shown) {
  if (!palette_) return;
  palette_->showFind = shown;
  find_row_->setVisible(shown);
  if (shown) find_->setFocus();
  rebuild();
}

void WexoSwatchesPaletteView::showStatus(const std::string& message) {
  status_->setText(QString::fromStdString(message));
  status_->setVisible(!message.empty());
  status_rule_->setVisible(!message.empty());
  // Each message outdates the timers before it. If A appears at 0 s and B at 3 s, A's timer fires
  // at 4 s, finds a newer token and leaves B alone until 7 s. An empty message hides the line at
  // once.
  const std::int64_t token = ++status_token_;
  std::weak_ptr<bool> alive = alive_;
  QTimer::singleShot(4000, this, [this, alive, token] {
    if (!alive.lock() || token != status_token_) return;
    status_->clear();
    status_->hide();
    status_rule_->hide();
  });
}

void WexoSwatchesPaletteView::syncControls() {
  // While this is set, the fill, stroke and tint handlers ignore signals, so showing the model's
  // state can't write back into it.
  syncing_controls_ = true;
  const bool stroke = info_ && info_->active_paint() == SVGPanelEnumColorType::stroke;
  (stroke ? stroke_ : fill_)->setChecked(true);
  // findData() gives -1 for a tint outside the list, such as 35, and the box then shows 100%.
  const int at = tint_->findData(static_cast<int>(palette_->tint));
  tint_->setCurrentIndex(at >= 0 ? at : 0);
  tint_->setEnabled(palette_->tintPickerEnabled());
  tint_->setToolTip(QString::fromStdString(palette_->tintHelpText()));
  const std::vector<WexoSwatchMenuRow> bar = swatchesButtonBar(*palette_);
  for (std::size_t i = 0; i < 4; ++i) {
    bar_[i]->setEnabled(bar[i].enabled);
    bar_[i]->setToolTip(QString::fromStdString(bar[i].why.empty() ? bar[i].title : bar[i].title + " \u2014 " + bar[i].why));
  }
  syncing_controls_ = false;
}

void WexoSwatchesPaletteView::rebuild() {
  // This run covers whatever a pending request would have painted.
  rebuild_soon_.cancel();
  if (!palette_) return;
  syncControls();
  WexoSwatchesListDelegate d;
  std::weak_ptr<bool> alive = alive_;
  // Handlers ask for a later rebuild instead of calling it, because updateList() is given new
  // callbacks and could replace the one still running.
  auto after = [this, alive] {
    if (alive.lock()) rebuild_soon_.request();
  };
  d.didClickSwatch = [this, after](const std::string& id) {
    // Asks for the keys held right now, not those of the last event Qt handled. On macOS Qt
    // reports Command as ControlModifier.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    palette_->clickSwatch(id, held & Qt::ShiftModifier, held & Qt::ControlModifier, held & Qt::AltModifier,
                          info_ ? info_->active_paint() : SVGPanelEnumColorType::fill);
    after();
  };
  d.didDoubleClickSwatch = [this, after](const std::string& id) {
    if (palette_->doubleClickSwatch(id)) openSwatchOptions(id);
    after();
  };
  d.didRightPressSwatch = [this, after](const std::string& id) {
    palette_->rightPressSwatch(id);
    after();
  };
  d.didToggleGroup = [this, after](const std::string& group) {
    palette_->toggleGroupCollapsed(group);
    after();
  };
  d.moveSwatchBefore = [this, after](const std::string& id, const std::string& before) {
    palette_->vm().moveSwatch(id, before);
    after();
  };
  d.menuForSwatch = [this](const std::string& id) -> QMenu* {
    for (const WexoSwatch& s : palette_->vm().swatches()) {
      if (s.id == id) return menuOf(swatchContextMenu(*palette_, s), id, this);
    }
    // An id no longer in the model gets an empty menu, so the list receives a menu object in every
    // case.
    return new QMenu(this);
  };
  d.menuForGroup = [this](const std::string& group) -> QMenu* {
    return menuOf(groupContextMenu(*palette_, group), {}, this);
  };
  d.didDoubleClickGroup = [this](const std::string& group) { runCommand("rename-group:" + group); };
  d.moveSwatchIntoGroup = [this, after](const std::string& id, const std::string& group) {
    palette_->vm().moveSwatches({id}, group);
    after();
  };
  d.deleteSelection = [this, after] {
    if (!palette_->hasDeletableSelection()) return;
    palette_->deleteSelectedSwatches();
    after();
  };
  d.selectAll = [this, after] {
    palette_->selectAllVisible();
    after();
  };
  d.cancelSelection = [this, after] {
    palette_->cancelSelection(paintHex());
    manager_.handKeyboardToDocument();
    after();
  };
  // Read each time, so the choice takes effect at the next rebuild.
  const bool second = manager_.defaults().get_bool("WexoSwatchesSwiftUI", false);
  host_->setVisible(!second);
  second_->setVisible(second);
  // The callbacks are moved, so just one list may take them. The hidden list keeps its older
  // contents until it is chosen.
  if (second) {
    second_->updateList(*second_model_, viewMode(), std::move(d));
  } else {
    host_->updateList(viewMode(), palette_->reorderEnabled(), palette_->rowItems(), std::move(d));
  }
}

void WexoSwatchesPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  attachOptionsMenu();
  // bind() syncs the selection with the paint only for a new model. paintChanged() does it for an
  // unchanged one too, and collects an unused-colors answer that has not been seen yet.
  bind();
  paintChanged();
}

}  // namespace brenlow
