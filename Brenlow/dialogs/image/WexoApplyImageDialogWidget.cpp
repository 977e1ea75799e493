/*
 * Puts the apply-image choices on screen and keeps them in step with a shared model. Each control
 * passes the user's input to a model setter, and the model's `changed` callback runs refresh(),
 * which reads the selections back, refills the layer and channel lists and decides which number
 * rows are visible. That callback is installed once the controls exist, because refresh() uses
 * them without null checks. The texts of the number fields travel separately, through the getter
 * and setter pairs given to their rows.
 */
#include "Brenlow/dialogs/image/WexoApplyImageDialogWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"
#include "Brenlow/dialogs/modes/mode_dialog_frame.h"
#include "Brenlow/models/menus/menu_localisation.h"

namespace brenlow {

namespace {

QWidget* labelled_row(const std::string& label, QWidget* part) {
  return makeLabelledRow(localized_menu_title(label), {part}, 104);
}

QComboBox* popup() {
  auto* box = new QComboBox();
  box->setFixedWidth(220);
  return box;
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  return line;
}

}  // namespace

WexoApplyImageDialogWidget::WexoApplyImageDialogWidget(std::shared_ptr<WexoApplyImageDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  // The lambdas below capture this raw pointer and rely on model_ sharing ownership of the model.
  WexoApplyImageDialog* m = model_.get();
  ModeDialogFrame frame = beginModeDialog(this, 470);
  auto* fields = new QWidget(this);
  auto* column = new QVBoxLayout(fields);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  doc_ = popup();
  // Documents are listed once, here; refresh() only selects among them. The id travels as item
  // data, so selection does not depend on an entry's position.
  for (const WexoApplyImageDoc& d : m->docs())
    doc_->addItem(QString::fromStdString(d.title), QVariant::fromValue<qlonglong>(d.id));
  // `activated` fires for a user's choice and not for setCurrentIndex(), so refresh() cannot set
  // this off.
  connect(doc_, &QComboBox::activated, this, [this, m](int i) { m->setDoc(doc_->itemData(i).toLongLong()); });
  column->addWidget(labelled_row("Source:", doc_));
  layer_ = popup();
  connect(layer_, &QComboBox::activated, this, [this, m](int i) { m->setLayerId(layer_->itemData(i).toULongLong()); });
  column->addWidget(labelled_row("Layer:", layer_));
  channel_ = popup();
  connect(channel_, &QComboBox::activated, this, [this, m](int i) { m->setChannel(channel_->itemData(i).toLongLong()); });
  column->addWidget(labelled_row("Channel:", channel_));
  invert_ = new QCheckBox(QString::fromStdString(localized_menu_title("Invert")));
  connect(invert_, &QCheckBox::toggled, this, [m](bool on) { m->setInvert(on); });
  auto* invertRow = new QWidget(fields);
  auto* invertLayout = new QHBoxLayout(invertRow);
  invertLayout->setContentsMargins(112, 0, 0, 0);
  invert_->setParent(invertRow);
  invertLayout->addWidget(invert_);
  invertLayout->addStretch(1);
  column->addWidget(invertRow);
  column->addWidget(divider(fields));
  blending_ = popup();
  for (const auto& [position, title] : WexoApplyImageDialog::blendings())
    blending_->addItem(QString::fromStdString(title), position);
  connect(blending_, &QComboBox::activated, this, [this, m](int i) { m->setBlending(blending_->itemData(i).toInt()); });
  column->addWidget(labelled_row("Blending:", blending_));
  column->addWidget(makeModeFieldRow(localized_menu_title("Opacity:"),
                                     {[m] { return m->opacityText(); }, [m](std::string t) { m->setOpacityText(t); }},
                                     "% (1\u2026100)", 104));
  percentRow_ = makeModeFieldRow(localized_menu_title("Percent:"),
                                 {[m] { return m->percentText(); }, [m](std::string t) { m->setPercentText(t); }},
                                 localized_menu_title("(1\u202699 % of target)"), 104);
  scaleRow_ = makeModeFieldRow(localized_menu_title("Scale:"),
                               {[m] { return m->scaleText(); }, [m](std::string t) { m->setScaleText(t); }},
                               "(1000\u20262000)", 104);
  offsetRow_ = makeModeFieldRow(localized_menu_title("Offset:"),
                                {[m] { return m->offsetText(); }, [m](std::string t) { m->setOffsetText(t); }},
                                "(\u2212255\u2026255)", 104);
  column->addWidget(percentRow_);
  column->addWidget(scaleRow_);
  column->addWidget(offsetRow_);
  column->addWidget(divider(fields));
  column->addWidget(labelled_row("Target:", new QLabel(QString::fromStdString(m->targetLabel()))));
  frame.column->addWidget(fields);
  validation_ = new WexoAdjustValidationText(this);
  frame.column->addWidget(validation_);
  frame.column->addWidget(divider(this));
  WexoAdjustDialogFooter::Config config;
  config.okTitle = localized_menu_title("OK");
  config.onOK = [m] { m->ok(); };
  // refresh() leaves the number fields' texts alone, so after a reset they are reloaded
  // separately.
  config.onCancelOrReset = [this, m] {
    m->cancelOrReset();
    refreshModeDialogFields(this);
  };
  // Without this assignment previewEnabled keeps its default, for a target that cannot be
  // previewed.
  if (m->canPreview())
    config.previewEnabled = {[m] { return m->previewEnabled(); }, [m](bool on) { m->setPreviewEnabled(on); }};
  footer_ = new WexoAdjustDialogFooterWidget(config, nullptr, this);
  frame.column->addWidget(footer_);
  new WexoOptionKeyTracker(this, [m](bool held) { m->setOptionHeld(held); });
  model_->changed = [this] { refresh(); };
  refresh();
}

// The model may outlive the widget through other owners, and its callback captures `this`, so it
// has to be cleared here.
WexoApplyImageDialogWidget::~WexoApplyImageDialogWidget() { model_->changed = nullptr; }

void WexoApplyImageDialogWidget::refresh() {
  WexoApplyImageDialog* m = model_.get();
  // Held until the function returns. setChecked() would otherwise emit toggled and call
  // setInvert() while the model's state is still being shown.
  const QSignalBlocker b1(doc_), b2(layer_), b3(channel_), b4(invert_), b5(blending_);
  // With document ids 7 and 9, a doc() of 9 selects index 1. An id that is not listed makes
  // findData() return -1, which leaves the box with no selection.
  doc_->setCurrentIndex(doc_->findData(QVariant::fromValue<qlonglong>(m->doc())));
  layer_->clear();
  channel_->clear();
  // Without a selected document both lists stay empty, and the two lookups below yield -1.
  if (const WexoApplyImageDoc* d = m->selectedDoc()) {
    for (const WexoApplyImageLayerRow& l : d->layers)
      layer_->addItem(QString::fromStdString(l.name), QVariant::fromValue<qulonglong>(l.id));
    // Names and codes are parallel: entry i pairs channelNames[i] with channelCodes[i], so there
    // must be at least as many codes as names.
    for (std::size_t i = 0; i < d->channelNames.size(); ++i)
      channel_->addItem(QString::fromStdString(d->channelNames[i]), QVariant::fromValue<qlonglong>(d->channelCodes[i]));
  }
  layer_->setCurrentIndex(layer_->findData(QVariant::fromValue<qulonglong>(m->layerId())));
  channel_->setCurrentIndex(channel_->findData(QVariant::fromValue<qlonglong>(m->channel())));
  invert_->setChecked(m->invert());
  blending_->setCurrentIndex(blending_->findData(m->blending()));
  percentRow_->setVisible(m->showsPercent());
  scaleRow_->setVisible(m->showsScaleAndOffset());
  offsetRow_->setVisible(m->showsScaleAndOffset());
  validation_->setMessage(m->validationMessage());
  footer_->setOptionHeld(m->optionHeld());
  // Rows may just have been hidden or shown, so the size is fitted again.
  adjustSize();
}

}  // namespace brenlow
