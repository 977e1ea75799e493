#pragma once

// The Guide dialog on screen: "Guide Position" with the axis, the field and
// the unit. The field's text is selected shortly after the dialog opens, so
// typing replaces it.

#include <QWidget>

#include <functional>
#include <string>

#include "Brenlow/models/dialogs/WexoGuideDialog.h"

class QLineEdit;

namespace brenlow {

class WexoGuideDialogWidget : public QWidget {
 public:
  WexoGuideDialogWidget(std::string axisLabel, utilities::WexoSetupUnits unit, std::function<void()> onCancel,
                        std::function<void(double points)> onOK, double displayValue, QWidget* parent = nullptr);
  WexoGuideDialog& model() { return model_; }
  QLineEdit* field() const { return field_; }

 private:
  WexoGuideDialog model_;
  QLineEdit* field_ = nullptr;
};

}  // namespace brenlow
