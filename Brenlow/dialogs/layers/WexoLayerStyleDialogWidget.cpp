/*
 * Shows a list of effect rows beside a panel of controls for the selected row, both driven by a
 * shared view model. User actions call the model, and its changed callback leads to refresh(),
 * which rebuilds the list when the rows differ and the panel when the selection differs, then runs
 * the stored refreshers to load values into the panel's controls. List items carry an index into
 * shown_rows_, the copy of the rows last displayed. The rebuilding_ flag keeps the widget's own
 * updates of the list and the corner box from being taken for user input.
 */
#include "Brenlow/dialogs/layers/WexoLayerStyleDialogWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/controls/WexoAppColorWell.h"
#include "Brenlow/controls/WexoSliderWidget.h"
#include "Brenlow/dialogs/image/image_dialog_parts.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"

namespace brenlow {

namespace {

using View = WexoLayerStyleDialogView;
using FxRow = View::FxRow;
using RowKind = View::RowKind;

// Roles from Qt::UserRole upwards are free for applications, so this one does not clash with the
// text, check state or accessibility data on the same item.
constexpr int kRowRole = Qt::UserRole + 1;

// The style sheet selects by object name because style sheets also apply to child widgets; a bare
// border rule would draw a frame around the controls inside the pane as well.
QFrame* outlined_pane(QWidget* parent) {
  auto* pane = new QFrame(parent);
  pane->setObjectName("WexoLayerStylePane");
  pane->setStyleSheet("#WexoLayerStylePane { border: 1px solid palette(mid); border-radius: 6px; }");
  return pane;
}

QLabel* note_label(const std::string& text, int size, QWidget* parent) {
  QLabel* label = secondaryLabel(QString::fromStdString(text), size, false, parent);
  label->setWordWrap(true);
  return label;
}

// The row index a list item stands for.
std::size_t item_row(const QListWidgetItem* item) { return item->data(kRowRole).toULongLong(); }

}  // namespace

WexoLayerStyleDialogWidget::WexoLayerStyleDialogWidget(std::shared_ptr<WexoLayerStyleDialogView> model,
                                                       QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  View* m = model_.get();
  setFixedWidth(560);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);
  QLabel* title = new QLabel(QString::fromStdString("Layer Style: " + m->layerName), this);
  QFont bold = title->font();
  bold.setPointSize(13);
  bold.setWeight(QFont::DemiBold);
  title->setFont(bold);
  column->addWidget(title);

  auto* panes = new QHBoxLayout();
  panes->setSpacing(12);
  column->addLayout(panes, 1);

  // The list pane.
  QFrame* list_pane = outlined_pane(this);
  list_pane->setFixedWidth(150);
  auto* list_column = new QVBoxLayout(list_pane);
  list_column->setContentsMargins(1, 1, 1, 1);
  list_column->setSpacing(0);
  list_ = new QListWidget(list_pane);
  list_->setFrameShape(QFrame::NoFrame);
  // Lets the user reorder rows by dragging inside the list. The view moves its item first, and the
  // rowsMoved handler below then passes the move to the model.
  list_->setDragDropMode(QAbstractItemView::InternalMove);
  list_->setDefaultDropAction(Qt::MoveAction);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setMinimumHeight(380);
  list_->setObjectName("wexo.layerstyle.list");
  list_column->addWidget(list_, 1);
  // The index is taken from the item's data and not from its position, so it still finds the right
  // entry of shown_rows_ when a drag has moved the item but the list has not been rebuilt yet.
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (rebuilding_ || !item) return;
    model_->select(shown_rows_.at(item_row(item)));
  });
  // itemChanged is emitted for a change to any item data, not just the check mark. Comparing with
  // the model first means an unrelated change does not set the same state again.
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (rebuilding_ || !item) return;
    const FxRow row = shown_rows_.at(item_row(item));
    const bool on = item->checkState() == Qt::Checked;
    if (on != model_->rowEnabled(row)) model_->setRowEnabled(row, on);
  });
  // Qt gives the destination as the row to insert before, counted before the move. With rows A B C
  // D, dragging B below D arrives as start = end = 1 and destination 4, so moveRows() gets the
  // offsets {1} and 4. The offsets are captured by value because the queued call runs after this
  // handler has returned.
  connect(list_->model(), &QAbstractItemModel::rowsMoved, this,
          [this](const QModelIndex&, int start, int end, const QModelIndex&, int destination) {
            if (rebuilding_) return;
            std::vector<std::size_t> offsets;
            for (int i = start; i <= end; ++i) offsets.push_back(static_cast<std::size_t>(i));
            // Queued: the list finishes its own move before it is rebuilt.
            QMetaObject::invokeMethod(
                this, [this, offsets, destination] { model_->moveRows(offsets, static_cast<std::size_t>(destination)); },
                Qt::QueuedConnection);
          });
  connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QListWidgetItem* item = list_->itemAt(at);
    if (!item) return;
    // Copied, not referenced: menu.exec() runs its own event loop, during which a refresh could
    // replace shown_rows_.
    const FxRow row = shown_rows_.at(item_row(item));
    if (!row.isFilter()) return;
    QMenu menu(this);
    QAction* remove = menu.addAction("Delete Filter Effect");
    // exec() returns null when the menu is dismissed, which does not equal the action, so nothing
    // is removed. The position is relative to the list's viewport and is mapped from there to the
    // screen.
    if (menu.exec(list_->viewport()->mapToGlobal(at)) == remove) model_->removeFilter(row.filter);
  });

  // The Corner Radius row: always last, never moved.
  corner_row_ = new QWidget(list_pane);
  // The row sits below the list widget and not in it, which keeps it out of dragging and out of
  // the index scheme; its check box and highlight are therefore updated separately in refresh().
  auto* corner_line = new QHBoxLayout(corner_row_);
  corner_line->setContentsMargins(8, 6, 8, 6);
  corner_line->setSpacing(6);
  corner_box_ = new QCheckBox(corner_row_);
  corner_line->addWidget(corner_box_);
  // The title is a button of its own so that clicking it selects the section, while the box next
  // to it just switches the section on or off.
  auto* corner_title = new QPushButton(QString::fromStdString(m->rowTitle(FxRow::style(View::Section::cornerRadius))),
                                       corner_row_);
  corner_title->setFlat(true);
  corner_title->setStyleSheet(
      "QPushButton { text-align: left; border: none; padding: 0; color: palette(window-text); }");
  corner_line->addWidget(corner_title, 1);
  corner_row_->setObjectName("wexo.layerstyle.row.Corner Radius");
  list_column->addWidget(corner_row_);
  // toggled also fires when refresh() calls setChecked(), hence the guard.
  connect(corner_box_, &QCheckBox::toggled, this, [this](bool on) {
    if (!rebuilding_) model_->setRowEnabled(FxRow::style(View::Section::cornerRadius), on);
  });
  connect(corner_title, &QPushButton::clicked, this,
          [this] { model_->select(FxRow::style(View::Section::cornerRadius)); });

  auto* footer = new QHBoxLayout();
  footer->setContentsMargins(8, 6, 8, 6);
  footer->setSpacing(2);
  auto* add = new QToolButton(list_pane);
  add->setText("+");
  add->setToolTip("Add Filter Effect");
  add->setAutoRaise(true);
  add->setPopupMode(QToolButton::InstantPopup);
  add->setObjectName("wexo.layerstyle.addfilter");
  auto* add_menu = new QMenu(add);
  for (const View::FilterSpec& spec : View::addableFilters()) {
    // The handler keeps its own copy, so it does not depend on the loop's reference when the
    // action is triggered later.
    const View::FilterSpec entry = spec;
    // A catalogue title is shown as it is: "&" is no mnemonic.
    connect(add_menu->addAction(QString::fromStdString(spec.title).replace("&", "&&")), &QAction::triggered, this,
            [this, entry] { model_->addFilter(entry); });
  }
  add->setMenu(add_menu);
  add->setEnabled(!View::addableFilters().empty());
  footer->addWidget(add);
  remove_ = new QToolButton(list_pane);
  remove_->setText("\u2212");
  remove_->setToolTip("Delete Filter Effect");
  remove_->setAutoRaise(true);
  remove_->setObjectName("wexo.layerstyle.removefilter");
  connect(remove_, &QToolButton::clicked, this, [this] { model_->deleteSelectedFilter(); });
  footer->addWidget(remove_);
  footer->addStretch(1);
  list_column->addLayout(footer);
  panes->addWidget(list_pane, 0, Qt::AlignTop);

  // The panel pane.
  QFrame* panel_pane = outlined_pane(this);
  auto* panel_column = new QVBoxLayout(panel_pane);
  panel_column->setContentsMargins(12, 12, 12, 12);
  panel_column->setSpacing(8);
  panel_title_ = secondaryLabel(QString(), 11, true, panel_pane);
  panel_column->addWidget(panel_title_);
  scroll_ = new QScrollArea(panel_pane);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  // A permanent scroll bar keeps the panel's usable width the same for short and long sections.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  panel_column->addWidget(scroll_, 1);
  panes->addWidget(panel_pane, 1);
  setMinimumHeight(460 + 120);

  // The footer.
  auto* buttons = new QHBoxLayout();
  preview_ = new QCheckBox("Preview", this);
  preview_->setChecked(m->previewOn());
  preview_->setObjectName("wexo.layerstyle.preview");
  // No guard is needed here: setChecked() in refresh() emits toggled just when the box differs
  // from the model, and then it passes back the value the model already has.
  connect(preview_, &QCheckBox::toggled, this, [this](bool on) { model_->setPreviewOn(on); });
  buttons->addWidget(preview_);
  buttons->addStretch(1);
  auto* cancel = new QPushButton("Cancel", this);
  dialogButtonStyle(cancel, 68);
  // As a shortcut, Escape works while another control in the window has the focus.
  cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(cancel, &QPushButton::clicked, this, [this] { model_->cancel(); });
  buttons->addWidget(cancel);
  auto* ok = new QPushButton("OK", this);
  dialogDefaultButtonStyle(ok, 68);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { model_->ok(); });
  buttons->addWidget(ok);
  column->addLayout(buttons);

  // Set once the controls exist. The refresh() that follows finds no panel shown yet and builds
  // the first one.
  model_->changed = [this] { refresh(); };
  refresh();
}

// The model is shared and may outlive the widget, so the callback that captures this must not stay
// behind.
WexoLayerStyleDialogWidget::~WexoLayerStyleDialogWidget() { model_->changed = nullptr; }

// Receives keys that the focused child did not use. Delete and Backspace remove the selected
// filter just when the list has the focus, so the same keys elsewhere cannot delete an effect;
// Return and Enter confirm the dialog.
void WexoLayerStyleDialogWidget::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && list_->hasFocus()) {
    model_->deleteSelectedFilter();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    model_->ok();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Replaces the items with one per model row, in model order. shown_rows_ is updated together with
// them because item indices are meaningless against any other copy. Creating items and setting
// their data emits itemChanged, so rebuilding_ is held until the loop ends.
void WexoLayerStyleDialogWidget::rebuildList() {
  rebuilding_ = true;
  list_->clear();
  shown_rows_ = model_->rows();
  for (std::size_t i = 0; i < shown_rows_.size(); ++i) {
    const FxRow& row = shown_rows_[i];
    auto* item = new QListWidgetItem(QString::fromStdString(model_->rowTitle(row)), list_);
    item->setData(kRowRole, static_cast<qulonglong>(i));
    // ItemIsDropEnabled is left out, so a dragged row lands between others and cannot be dropped
    // onto one.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
    item->setCheckState(model_->rowEnabled(row) ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::AccessibleTextRole,
                  QString::fromStdString("wexo.layerstyle.row." + model_->rowIdentifierSuffix(row)));
  }
  rebuilding_ = false;
}

// Creates the controls for the selected row from the model's list of panel rows. They start
// without values: each control that shows one adds a refresher, and refresh() runs those right
// after this returns.
void WexoLayerStyleDialogWidget::rebuildPanel() {
  // The old refreshers hold raw pointers to controls that setWidget() deletes below, so they must
  // go first.
  panel_refreshers_.clear();
  shown_panel_ = model_->selection();
  View* m = model_.get();
  auto* content = new QWidget();
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(0, 0, 4, 0);
  rows->setSpacing(8);
  for (const View::PanelRow& spec : m->panel(model_->selection())) {
    // Notes and plain text take the full width and are finished before any key is read, so they
    // may come with an empty key list. Kinds that get past these two checks need at least one key,
    // as front() on an empty vector is undefined.
    if (spec.kind == RowKind::note) {
      rows->addWidget(note_label(spec.text, 10, content));
      continue;
    }
    if (spec.kind == RowKind::text) {
      auto* text = new QLabel(QString::fromStdString(spec.text), content);
      QFont f = text->font();
      f.setPointSize(11);
      text->setFont(f);
      text->setWordWrap(true);
      rows->addWidget(text);
      continue;
    }
    auto* line = new QHBoxLayout();
    line->setSpacing(8);
    line->addWidget(rowLabel(QString::fromStdString(spec.label), 70, content));
    const std::string key = spec.keys.front();
    switch (spec.kind) {
      case RowKind::choice: {
        auto* box = new QComboBox(content);
        box->setFixedWidth(120);
        for (const std::string& o : spec.options) box->addItem(QString::fromStdString(o));
        // The option's position is the stored value: picking the third option stores 2. The order
        // of spec.options therefore has to match the model's numbering.
        connect(box, &QComboBox::activated, this, [m, key](int index) { m->setInt(key, index); });
        panel_refreshers_.push_back([m, key, box] {
          const QSignalBlocker quiet(box);
          box->setCurrentIndex(static_cast<int>(m->intValue(key)));
        });
        line->addWidget(box);
        line->addStretch(1);
        break;
      }
      case RowKind::number:
      case RowKind::opacity:
      case RowKind::angle:
      case RowKind::decimal: {
        const RowKind kind = spec.kind;
        WexoSlider::Config slider;
        if (kind == RowKind::opacity) {
          slider.value = {[m, key] { return static_cast<double>(m->percentValue(key)); },
                          [m, key](double v) { m->setPercent(key, v); }};
        } else if (kind == RowKind::angle) {
          // Angles set with the slider are rounded to whole degrees, so 45.6 is stored as 46.
          slider.value = {[m, key] { return m->doubleValue(key); },
                          [m, key](double v) { m->setDouble(key, std::round(v)); }};
        } else {
          slider.value = {[m, key] { return m->doubleValue(key); }, [m, key](double v) { m->setDouble(key, v); }};
        }
        slider.lower = spec.lo;
        slider.upper = spec.hi;
        // The row's own step applies to decimal rows, and to number rows while a filter is
        // selected. With spec.step 0.5, a number row moves by 0.5 for a filter and by 1 otherwise;
        // opacity and angle rows always move by 1.
        slider.step = kind == RowKind::decimal || (kind == RowKind::number && m->selection().isFilter()) ? spec.step
                                                                                                           : 1.0;
        slider.updatesBindingDuringDrag = true;
        slider.showsTicks = true;
        auto* bar = new WexoSliderWidget(slider, content);
        bar->setFixedWidth(150);
        line->addWidget(bar);
        auto* field = new QLineEdit(content);
        field->setFixedWidth(40);
        field->setAlignment(Qt::AlignRight);
        const double lo = spec.lo, hi = spec.hi;
        // Typing goes to the model on each keystroke, as raw text, and the model's edit methods
        // interpret it. Number and decimal rows pass their limits along; the percent and angle
        // methods get none. The limits are copied because spec is gone by the time this runs.
        connect(field, &QLineEdit::textEdited, this, [m, key, kind, lo, hi](const QString& text) {
          const std::string t = text.toStdString();
          switch (kind) {
            case RowKind::opacity: m->editPercent(key, t); break;
            case RowKind::angle: m->editAngle(key, t); break;
            case RowKind::decimal: m->editDecimal(key, t, lo, hi); break;
            default: m->editNumber(key, t, lo, hi); break;
          }
        });
        panel_refreshers_.push_back([m, key, kind, bar, field] {
          bar->update();
          // Rewriting the field while the user types would disturb the text and cursor. On leaving
          // the field, editingFinished arrives after the focus has gone, so the refresh()
          // connected below then shows the model's own formatting.
          if (field->hasFocus()) return;
          const std::string text = kind == RowKind::opacity ? std::to_string(m->percentValue(key))
                                   : kind == RowKind::decimal ? View::decimalText(m->doubleValue(key))
                                                              : View::integerText(m->doubleValue(key));
          field->setText(QString::fromStdString(text));
        });
        connect(field, &QLineEdit::editingFinished, this, [this] { refresh(); });
        line->addWidget(field);
        line->addWidget(new QLabel(QString::fromStdString(spec.unit), content));
        line->addStretch(1);
        break;
      }
      case RowKind::color: {
        // A colour row needs three keys, in the order red, green, blue; the indexing is unchecked.
        const std::string r = spec.keys[0], g = spec.keys[1], b = spec.keys[2];
        auto* well = new WexoAppColorWell("Layer Style Color", "wexo.layerstyle.colorwell", content);
        well->onColorChanged = [m, r, g, b](const WexoColorValue& c) { m->setColor(r, g, b, c.r, c.g, c.b); };
        panel_refreshers_.push_back([m, r, g, b, well] {
          const View::Rgb c = m->colorValue(r, g, b);
          // The model's components are divided by 255 for the well, so 255 becomes 1 and 51
          // becomes 0.2.
          well->setColor({c.r / 255.0, c.g / 255.0, c.b / 255.0});
        });
        line->addWidget(well);
        line->addStretch(1);
        break;
      }
      case RowKind::invert: {
        auto* box = new QCheckBox(QString::fromStdString(spec.text), content);
        connect(box, &QCheckBox::toggled, this, [m, key](bool on) {
          if (on != m->boolValue(key)) m->setBool(key, on);
        });
        panel_refreshers_.push_back([m, key, box] {
          // setChecked() would emit toggled; the blocker keeps loading a value from looking like a
          // click.
          const QSignalBlocker quiet(box);
          box->setChecked(m->boolValue(key));
        });
        line->addWidget(box);
        line->addStretch(1);
        break;
      }
      default: break;
    }
    rows->addLayout(line);
  }
  rows->addStretch(1);
  // The scroll area takes ownership of the new content and deletes the previous one, along with
  // its controls and their connections.
  scroll_->setWidget(content);
}

// Brings the widget in line with the model, in an order that matters: the list comes first because
// the loop looks rows up in shown_rows_, and the refreshers come last so that they act on the
// current panel. Rebuilding just when the rows differ keeps the existing items and the list's
// scroll position through ordinary value changes.
void WexoLayerStyleDialogWidget::refresh() {
  if (shown_rows_ != model_->rows()) rebuildList();
  rebuilding_ = true;
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    const FxRow& row = shown_rows_.at(item_row(item));
    item->setCheckState(model_->rowEnabled(row) ? Qt::Checked : Qt::Unchecked);
    item->setSelected(row == model_->selection());
  }
  corner_box_->setChecked(model_->rowEnabled(FxRow::style(View::Section::cornerRadius)));
  corner_row_->setStyleSheet(model_->selection() == FxRow::style(View::Section::cornerRadius)
                                 ? "background: palette(highlight);"
                                 : "");
  rebuilding_ = false;
  remove_->setEnabled(model_->canDeleteSelectedFilter());
  preview_->setChecked(model_->previewOn());
  panel_title_->setText(QString::fromStdString(model_->rowTitle(model_->selection())));
  // shown_panel_ is empty until the first build. While the selection stays the same the panel is
  // kept, so a slider being dragged or a field being typed in survives the refresh its own change
  // causes.
  if (!shown_panel_ || !(*shown_panel_ == model_->selection()) || shown_rows_ != model_->rows()) rebuildPanel();
  for (const auto& show : panel_refreshers_) show();
}

}  // namespace brenlow
