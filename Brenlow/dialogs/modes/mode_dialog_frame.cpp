/*
 * Builds the common layout of the mode dialogs in two halves. A caller takes the frame from
 * beginModeDialog, adds its own rows to the column, then calls endModeDialog, which appends the
 * closing items below whatever is there. Items stack in the order they are added, so rows added
 * after the second call would land under the footer.
 */
#include "Brenlow/dialogs/modes/mode_dialog_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"

namespace brenlow {

ModeDialogFrame beginModeDialog(QWidget* dialog, int width) {
  ModeDialogFrame frame;
  dialog->setMinimumWidth(width);
  frame.column = new QVBoxLayout(dialog);
  frame.column->setContentsMargins(20, 20, 20, 20);
  frame.column->setSpacing(14);
  return frame;
}

WexoAdjustDialogFooterWidget* endModeDialog(QWidget* dialog, ModeDialogFrame& frame, bool withValidation,
                                            const std::string& okTitle, std::function<void()> onOK,
                                            std::function<void()> onCancel, QWidget* extra) {
  // Without validation the pointer keeps its null default, so only dialogs that ask for the line
  // may write to it.
  if (withValidation) {
    frame.validation = new WexoAdjustValidationText(dialog);
    frame.column->addWidget(frame.validation);
  }
  auto* divider = new QFrame(dialog);
  divider->setFrameShape(QFrame::HLine);
  frame.column->addWidget(divider);
  WexoAdjustDialogFooter::Config config;
  config.okTitle = okTitle;
  config.onOK = std::move(onOK);
  config.onCancelOrReset = std::move(onCancel);
  auto* footer = new WexoAdjustDialogFooterWidget(config, extra, dialog);
  frame.column->addWidget(footer);
  return footer;
}

QWidget* makeLabelledRow(const std::string& label, std::initializer_list<QWidget*> parts, int labelWidth) {
  // The row starts without a parent and gets one when the caller adds it to a layout.
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* title = new QLabel(QString::fromStdString(label), row);
  title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  title->setFixedWidth(labelWidth);
  layout->addWidget(title);
  for (QWidget* part : parts) {
    // Makes the row the owner of each part, so deleting the row deletes them too.
    part->setParent(row);
    layout->addWidget(part);
  }
  layout->addStretch(1);
  return row;
}

void refreshModeDialogFields(QWidget* dialog) {
  // The search covers all descendants, so fields nested in section boxes are found without the
  // dialog keeping a list of them.
  for (WexoStdField* field : dialog->findChildren<WexoStdField*>()) field->refresh();
}

}  // namespace brenlow
