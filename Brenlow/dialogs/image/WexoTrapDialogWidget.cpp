#include "Brenlow/dialogs/image/WexoTrapDialogWidget.h"

#include <QHBoxLayout>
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
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* label = new QLabel(QString::fromStdString(localized_menu_title("Width:")), row);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setFixedWidth(60);
  layout->addWidget(label);
  auto* field = new WexoStdField(localized_menu_title("Width"),
                                 {[m] { return m->widthText(); }, [m](std::string t) { m->setWidthText(t); }}, 72, row);
  layout->addWidget(field);
  auto* unit = new QLabel(QString::fromStdString(localized_menu_title("pixels (1\u202610)")), row);
  unit->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(unit);
  layout->addStretch(1);
  frame_.column->addWidget(row);
  footer_ = endModeDialog(this, frame_, true, localized_menu_title("OK"), [m] { m->ok(); },
                          [this, m] {
                            m->cancelOrReset();
                            refreshModeDialogFields(this);
                          });
  new WexoOptionKeyTracker(this, [m](bool held) { m->setOptionHeld(held); });
  model_->changed = [this] { refresh(); };
  refresh();
}

WexoTrapDialogWidget::~WexoTrapDialogWidget() { model_->changed = nullptr; }

void WexoTrapDialogWidget::refresh() {
  frame_.validation->setMessage(model_->validationMessage());
  footer_->setOptionHeld(model_->optionHeld());
  adjustSize();
}

}  // namespace brenlow
