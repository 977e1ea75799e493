/*
 * Builds the calculation dialog from what the model reports for its kind: one row per source slot,
 * then only the option rows that the kind shows. Source choices go to the model by slot, and
 * `changed` runs refresh(), which walks rows_ to select documents and rebuild each channel list.
 * Number texts and Invert are plain model fields, written directly. The footer and the rows must
 * be in place before the first refresh().
 */
#include "Brenlow/dialogs/image/WexoCalculateDialogWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"
#include "Brenlow/models/menus/menu_localisation.h"

namespace brenlow {

namespace {

QWidget* value_row(const std::string& label, const std::string& value) {
  return makeLabelledRow(localized_menu_title(label), {new QLabel(QString::fromStdString(value))}, 104);
}

}  // namespace

WexoCalculateDialogWidget::WexoCalculateDialogWidget(std::shared_ptr<WexoCalculateDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  WexoCalculateDialog* m = model_.get();
  frame_ = beginModeDialog(this, m->kind() == WexoCalculateKind::constant ? 400 : 470);
  auto* fields = new QWidget(this);
  auto* column = new QVBoxLayout(fields);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  for (const auto& [slot, label] : m->sourceRows()) {
    auto* doc = new QComboBox();
    doc->setFixedWidth(180);
    for (const WexoCalculateDoc& d : m->docs())
      doc->addItem(QString::fromStdString(d.title), QVariant::fromValue<qlonglong>(d.id));
    auto* channel = new QComboBox();
    channel->setFixedWidth(110);
    QWidget* row = makeLabelledRow(localized_menu_title(label), {doc, channel}, 104);
    // A lambda cannot capture a structured binding in C++17, so the slot is copied into an
    // ordinary variable.
    const WexoCalculateDialog::Slot s = slot;
    connect(doc, &QComboBox::activated, this, [m, doc, s](int i) { m->chooseDoc(s, doc->itemData(i).toLongLong()); });
    // Unlike the document, which is passed by id, the channel is passed as its index, so refresh()
    // has to add the names in the order of the document's channels.
    connect(channel, &QComboBox::activated, this, [m, s](int i) { m->chooseChannel(s, i); });
    rows_.push_back({slot, doc, channel});
    column->addWidget(row);
  }
  // invert_ stays null for kinds without this option, and refresh() tests for that.
  if (m->showsInvert()) {
    invert_ = new QCheckBox(QString::fromStdString(localized_menu_title("Invert")), fields);
    connect(invert_, &QCheckBox::toggled, this, [m](bool on) { m->invert = on; });
    column->addWidget(invert_);
  }
  if (m->showsLevel())
    column->addWidget(makeModeFieldRow(localized_menu_title("Level:"),
                                       {[m] { return m->levelText; }, [m](std::string t) { m->levelText = t; }},
                                       "(0\u2026255)", 104));
  if (m->showsPercent())
    column->addWidget(makeModeFieldRow(localized_menu_title("Percent:"),
                                       {[m] { return m->percentText; }, [m](std::string t) { m->percentText = t; }},
                                       "(1\u202699 %)", 104));
  if (m->showsScaleAndOffset()) {
    column->addWidget(makeModeFieldRow(localized_menu_title("Scale:"),
                                       {[m] { return m->scaleText; }, [m](std::string t) { m->scaleText = t; }},
                                       "(1000\u20262000)", 104));
    column->addWidget(makeModeFieldRow(localized_menu_title("Offset:"),
                                       {[m] { return m->offsetText; }, [m](std::string t) { m->offsetText = t; }},
                                       "(\u2212255\u2026255)", 104));
  }
  auto* divider = new QFrame(fields);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  // Operation and destination are fixed text for the dialog's lifetime; refresh() does not update
  // them.
  column->addWidget(value_row("Operation:", blendingTitle(m->kind())));
  column->addWidget(value_row("Destination:", localized_menu_title("New (Grayscale)")));
  frame_.column->addWidget(fields);
  footer_ = endResettableModeDialog(this, frame_, m);
  model_->changed = [this] { refresh(); };
  refresh();
}

// Clears the callback because it captures `this`, and the shared model may live on.
WexoCalculateDialogWidget::~WexoCalculateDialogWidget() { model_->changed = nullptr; }

void WexoCalculateDialogWidget::refresh() {
  WexoCalculateDialog* m = model_.get();
  for (const SourceRow& row : rows_) {
    const QSignalBlocker blockDoc(row.doc), blockChannel(row.channel);
    row.doc->setCurrentIndex(row.doc->findData(QVariant::fromValue<qlonglong>(m->source(row.slot).doc)));
    // The names belong to the selected document, so the list is rebuilt at each refresh; with no
    // document it stays empty.
    row.channel->clear();
    if (const WexoCalculateDoc* d = m->docOf(row.slot))
      for (const std::string& name : d->channels) row.channel->addItem(QString::fromStdString(name));
    row.channel->setEnabled(row.channel->count() > 0);
    // With three channels and a shown channel of 2, index 2 is selected. An empty list is disabled
    // and gets -1, and shownChannel() is not consulted.
    row.channel->setCurrentIndex(row.channel->count() > 0 ? static_cast<int>(m->shownChannel(row.slot)) : -1);
  }
  if (invert_) {
    // setChecked() emits toggled when the state changes, which would write the value back to the
    // model.
    const QSignalBlocker block(invert_);
    invert_->setChecked(m->invert);
  }
  frame_.validation->setMessage(m->validationMessage());
  footer_->setOptionHeld(m->optionHeld());
  adjustSize();
}

}  // namespace brenlow
