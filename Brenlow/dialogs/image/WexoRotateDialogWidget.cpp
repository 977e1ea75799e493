/*
 * Connects the Rotate dialog's angle field to its model and shows what the model derives from it.
 * Typed text goes to setAngleText(), and the model's changed callback runs refresh(), which
 * updates the field, canvas line, validation message and footer.
 */
#include "Brenlow/dialogs/image/WexoRotateDialogWidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Brenlow/dialogs/image/image_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"

namespace brenlow {

WexoRotateDialogWidget::WexoRotateDialogWidget(std::shared_ptr<WexoRotateDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  setMinimumWidth(380);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);

  auto* fields = new QVBoxLayout();
  fields->setSpacing(10);
  auto* row = new QHBoxLayout();
  row->setSpacing(8);
  row->addWidget(rowLabel("Angle:", 60, this));
  WexoRotateDialog* m = model_.get();
  // The angle travels as text in both directions, so reading and checking it is left to the model.
  angle_ = new WexoStdField("Angle", {[m] { return m->angleText(); }, [m](std::string text) { m->setAngleText(text); }},
                            72, this);
  row->addWidget(angle_);
  row->addWidget(secondaryLabel("\u00b0", this));
  row->addStretch(1);
  fields->addLayout(row);
  fields->addWidget(secondaryLabel("Positive angle rotates clockwise, negative counter-clockwise.", this));
  canvas_ = secondaryLabel(QString(), this);
  canvas_->setObjectName("wexo.rotate.canvas");
  fields->addWidget(canvas_);
  column->addLayout(fields);

  // Returns the footer and fills validation_ through its address. refresh() uses both, so this has
  // to come before the callback is installed.
  footer_ = endDialogColumn(this, column, modelFooterConfigWithPreview(m),
                            [m](bool held) { m->setOptionHeld(held); }, &validation_);
  model_->changed = [this] { refresh(); };
  refresh();
}

// The shared model may outlive the widget, so the callback capturing this is removed.
WexoRotateDialogWidget::~WexoRotateDialogWidget() { model_->changed = nullptr; }

void WexoRotateDialogWidget::refresh() {
  angle_->refresh();
  const std::string line = model_->canvasLine();
  canvas_->setText(QString::fromStdString(line));
  // An empty line hides the label, so the layout closes the gap instead of keeping a blank row.
  canvas_->setVisible(!line.empty());
  validation_->setMessage(model_->validationMessage());
  footer_->setOptionHeld(model_->optionHeld());
}

}  // namespace brenlow
