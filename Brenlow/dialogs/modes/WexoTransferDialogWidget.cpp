/*
 * Edits one channel's five output densities at a time, with the channel picked in a combo box.
 * Both the choice and the typed text go straight to the model, and refresh brings the box, the
 * fields and the validation line back in line with it. Switching channel reuses the same five
 * fields, which read their text again.
 */
#include "Brenlow/dialogs/modes/WexoTransferDialogWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Brenlow/dialogs/image/image_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"

namespace brenlow {

WexoTransferDialogWidget::WexoTransferDialogWidget(std::shared_ptr<WexoTransferDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  WexoTransferDialog* m = model_.get();
  frame_ = beginModeDialog(this, 420);
  auto* ink_row = new QHBoxLayout();
  ink_row->setSpacing(8);
  ink_row->addWidget(rowLabel("Ink:", 104, this));
  channel_ = new QComboBox(this);
  channel_->setFixedWidth(140);
  for (const char* name : WexoTransferDialog::channelNames()) channel_->addItem(name);
  // The item index is passed as the channel number and refresh casts it back, so channelNames must
  // list the channels in the model's numbering.
  connect(channel_, &QComboBox::activated, this, [m](int index) { m->setChannel(index); });
  ink_row->addWidget(channel_);
  ink_row->addStretch(1);
  frame_.column->addLayout(ink_row);

  auto* group = new QWidget(this);
  auto* rows = new QVBoxLayout(group);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(10);
  rows->addWidget(semiboldLabel("Output density at each input level", group));
  // Five rows, one for each point; i indexes levelNames, pointText and setPointText alike.
  for (std::size_t i = 0; i < 5; ++i)
    rows->addWidget(makeModeFieldRow(std::string(WexoTransferDialog::levelNames()[i]) + ":",
                                     {[m, i] { return m->pointText()[i]; }, [m, i](std::string t) { m->setPointText(i, t); }},
                                     "%", 104));
  frame_.column->addWidget(sectionBox(group));

  endModeDialog(this, frame_, true, "OK", [m] { m->commit(); }, [m] { m->cancel(); });
  model_->changed = [this] { refresh(); };
  refresh();
}

// The callback captures this, and the shared model may live on after the widget.
WexoTransferDialogWidget::~WexoTransferDialogWidget() { model_->changed = nullptr; }

void WexoTransferDialogWidget::refresh() {
  // Keeps the combo box from signalling while its index is set from the model.
  const QSignalBlocker hold(channel_);
  channel_->setCurrentIndex(static_cast<int>(model_->channel()));
  frame_.validation->setMessage(model_->validation());
  refreshModeDialogFields(this);
  adjustSize();
}

}  // namespace brenlow
