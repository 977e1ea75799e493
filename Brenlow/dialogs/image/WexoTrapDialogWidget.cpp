/*
 * Shows the Width entry of a dialog whose value and rules live in a shared model. The field reads
 * and writes the model's text through two lambdas, and the model's `changed` callback leads back
 * to refresh(), which pulls the validation sentence and the Alt state into the widgets.
 */
#include "Brenlow/dialogs/image/WexoTrapDialogWidget.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"
#include "Brenlow/models/menus/menu_localisation.h"

namespace brenlow {

WexoTrapDialogWidget::WexoTrapDialogWidget(std::shared_ptr<WexoTrapDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  WexoTrapDialog* m = model_.get();
  frame_ = beginModeDialog(this, 380);
  auto* field = new WexoStdField(localized_menu_title("Width"),
                                 {[m] { return m->widthText(); }, [m](std::string t) { m->setWidthText(t); }}, 72);
  auto* unit = new QLabel(QString::fromStdString(localized_menu_title("pixels (1\u202610)")));
  unit->setForegroundRole(QPalette::PlaceholderText);
  QWidget* row = makeLabelledRow(localized_menu_title("Width:"), {field, unit}, 60);
  frame_.column->addWidget(row);
  footer_ = endResettableModeDialog(this, frame_, m);
  // Set only now because refresh() uses both frame_ and footer_, which must be filled first.
  model_->changed = [this] { refresh(); };
  refresh();
}

// The model is shared and can outlive this widget, so the callback that captures `this` must not
// stay behind in it.
WexoTrapDialogWidget::~WexoTrapDialogWidget() { model_->changed = nullptr; }

void WexoTrapDialogWidget::refresh() {
  frame_.validation->setMessage(model_->validationMessage());
  footer_->setOptionHeld(model_->optionHeld());
  // The validation line takes no room while it is hidden, so the size is fitted again after it
  // comes or goes.
  adjustSize();
}

}  // namespace brenlow
