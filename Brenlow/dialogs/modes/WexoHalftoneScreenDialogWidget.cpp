/*
 * Edits the halftone screen settings through a shared model: a check box for the printer's
 * defaults, and a group with ink, frequency, angle and shape. User input goes to the model's
 * setters, and the model's changed callback runs refresh() to show its state again. While the
 * printer's defaults are in use, the group is disabled and dimmed but stays visible.
 */
#include "Brenlow/dialogs/modes/WexoHalftoneScreenDialogWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Brenlow/dialogs/image/image_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"

namespace brenlow {

WexoHalftoneScreenDialogWidget::WexoHalftoneScreenDialogWidget(std::shared_ptr<WexoHalftoneScreenDialog> model,
                                                               QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  WexoHalftoneScreenDialog* m = model_.get();
  frame_ = beginModeDialog(this, 440);
  use_printer_ = new QCheckBox("Use Printer's Default Screens", this);
  // toggled also fires when code changes the box, unlike activated on the combo boxes, so
  // refresh() has to block it.
  connect(use_printer_, &QCheckBox::toggled, this, [m](bool on) { m->setUsePrinter(on); });
  frame_.column->addWidget(use_printer_);

  auto* group = new QWidget(this);
  auto* rows = new QVBoxLayout(group);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(10);
  // Adds a labelled combo box row and hands the new box back through the pointer, so channel_ and
  // shape_ are set by these calls before they are filled.
  const auto popup_row = [&](const char* label, QComboBox** box) {
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->addWidget(rowLabel(label, 104, group));
    *box = new QComboBox(group);
    (*box)->setFixedWidth(140);
    row->addWidget(*box);
    row->addStretch(1);
    rows->addLayout(row);
  };
  popup_row("Ink:", &channel_);
  for (const char* ink : WexoHalftoneScreenDialog::inkNames()) channel_->addItem(ink);
  connect(channel_, &QComboBox::activated, this, [m](int index) { m->setChannel(index); });
  rows->addWidget(makeModeFieldRow("Frequency:", {[m] { return m->freqText(); }, [m](std::string t) { m->setFreqText(t); }},
                                   "(lines/inch)", 104));
  rows->addWidget(makeModeFieldRow("Angle:", {[m] { return m->angleText(); }, [m](std::string t) { m->setAngleText(t); }},
                                   "(degrees)", 104));
  popup_row("Shape:", &shape_);
  for (const char* shape : WexoHalftoneScreenDialog::shapeNames()) shape_->addItem(shape);
  connect(shape_, &QComboBox::activated, this, [m](int index) { m->setShape(index); });
  group_ = sectionBox(group);
  // group_ takes ownership of the effect; refresh() fetches it again from there, so no member is
  // kept for it.
  group_->setGraphicsEffect(new QGraphicsOpacityEffect(group_));
  frame_.column->addWidget(group_);

  endModeDialog(this, frame_, true, "OK", [m] { m->commit(); }, [m] { m->cancel(); });
  model_->changed = [this] { refresh(); };
  refresh();
}

// The callback captured this, so it is removed before the shared model can call a destroyed
// widget.
WexoHalftoneScreenDialogWidget::~WexoHalftoneScreenDialogWidget() { model_->changed = nullptr; }

void WexoHalftoneScreenDialogWidget::refresh() {
  // Holds back signals until the function returns. Without this, setChecked() would send toggled
  // and write to the model in the middle of showing it.
  const QSignalBlocker hold_check(use_printer_), hold_ink(channel_), hold_shape(shape_);
  use_printer_->setChecked(model_->usePrinter());
  channel_->setCurrentIndex(static_cast<int>(model_->channel()));
  shape_->setCurrentIndex(static_cast<int>(model_->shape()));
  group_->setEnabled(!model_->usePrinter());
  if (auto* dim = qobject_cast<QGraphicsOpacityEffect*>(group_->graphicsEffect()))
    dim->setOpacity(model_->usePrinter() ? 0.5 : 1.0);
  frame_.validation->setMessage(model_->validation());
  // The entries have no member pointers here, so their texts are brought up to date through the
  // parent widget.
  refreshModeDialogFields(this);
  adjustSize();
}

}  // namespace brenlow
