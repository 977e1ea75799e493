/*
 * Offers one ratio entry bound to a shared model, whose changed callback brings the validation
 * message up to date through refresh().
 */
#include "Brenlow/dialogs/modes/WexoBitmapToGrayDialogWidget.h"

#include <QVBoxLayout>

#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"

namespace brenlow {

WexoBitmapToGrayDialogWidget::WexoBitmapToGrayDialogWidget(std::shared_ptr<WexoBitmapToGrayDialog> model,
                                                           QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  WexoBitmapToGrayDialog* m = model_.get();
  frame_ = beginModeDialog(this, 380);
  frame_.column->addWidget(
      makeModeFieldRow("Size Ratio:", {[m] { return m->ratioText(); }, [m](std::string t) { m->setRatioText(t); }}, "",
                       84));
  endModeDialog(this, frame_, true, "OK", [m] { m->ok(); }, [m] { m->cancel(); });
  model_->changed = [this] { refresh(); };
  refresh();
}

// Detaches the callback that captured this, since the shared model may live on after the dialog.
WexoBitmapToGrayDialogWidget::~WexoBitmapToGrayDialogWidget() { model_->changed = nullptr; }

// Updates the message only; the entry's text is not pushed again from here.
void WexoBitmapToGrayDialogWidget::refresh() {
  frame_.validation->setMessage(model_->validation());
  adjustSize();
}

}  // namespace brenlow
