/*
 * Lets the user type the X and Y of four corners and keeps the texts in a shared model. Each field
 * reads and writes through a binding to the model; `changed` runs refresh(), which reloads all
 * eight fields, the validation line and the footer's option state. endDialogColumn() supplies both
 * the validation line and the footer, so it runs before the first refresh().
 */
#include "Brenlow/dialogs/image/WexoEffectCornersDialogWidget.h"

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

WexoEffectCornersDialogWidget::WexoEffectCornersDialogWidget(std::shared_ptr<WexoEffectCornersDialog> model,
                                                             QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  setMinimumWidth(400);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);

  auto* fields = new QVBoxLayout();
  fields->setSpacing(10);
  fields->addWidget(secondaryLabel("Corners (document pixels)", this));
  WexoEffectCornersDialog* m = model_.get();
  for (int i = 0; i < 4; ++i) {
    // The same corner number in two types: k indexes the arrays, i goes to setX() and setY(). Both
    // are captured by value, so each field keeps its own corner.
    const auto k = static_cast<std::size_t>(i);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->addWidget(rowLabel(QString::fromStdString(WexoEffectCornersDialog::cornerLabels()[k]), 104, this));
    row->addWidget(secondaryLabel("X", this));
    xs_[k] = new WexoStdField("x", {[m, k] { return m->xs()[k]; }, [m, i](std::string text) { m->setX(i, text); }},
                              64, this);
    row->addWidget(xs_[k]);
    row->addWidget(secondaryLabel("Y", this));
    ys_[k] = new WexoStdField("y", {[m, k] { return m->ys()[k]; }, [m, i](std::string text) { m->setY(i, text); }},
                              64, this);
    row->addWidget(ys_[k]);
    row->addStretch(1);
    fields->addLayout(row);
  }
  column->addLayout(fields);

  footer_ = endDialogColumn(this, column, modelFooterConfigWithPreview(m),
                            [m](bool held) { m->setOptionHeld(held); }, &validation_);
  model_->changed = [this] { refresh(); };
  refresh();
  // Asks for focus in the first corner's X field, so typing can begin there.
  xs_[0]->setFocus();
}

// The callback captures `this`, so it must not remain in a model that other owners may keep.
WexoEffectCornersDialogWidget::~WexoEffectCornersDialogWidget() { model_->changed = nullptr; }

void WexoEffectCornersDialogWidget::refresh() {
  for (std::size_t k = 0; k < 4; ++k) {
    xs_[k]->refresh();
    ys_[k]->refresh();
  }
  validation_->setMessage(model_->validationMessage());
  footer_->setOptionHeld(model_->optionHeld());
}

}  // namespace brenlow
