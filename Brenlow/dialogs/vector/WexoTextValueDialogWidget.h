#pragma once

// The Tracking, Leading and Spacing dialog on screen: "Value:", the number
// field and the unit. Every edit that reads as a number goes to the preview
// at once; the field shows the value tidied when it commits.

#include <QWidget>

#include <functional>
#include <string>

#include "Brenlow/models/dialogs/WexoTextValueDialog.h"

class QLineEdit;

namespace brenlow {

class WexoTextValueDialogWidget : public QWidget {
 public:
  WexoTextValueDialogWidget(std::string title, std::string unit, std::function<void(double)> onPreview,
                            std::function<void()> onCancel, std::function<void(double)> onOK, double start,
                            QWidget* parent = nullptr);
  WexoTextValueDialog& model() { return model_; }
  QLineEdit* valueField() const { return field_; }

 private:
  WexoTextValueDialog model_;
  QLineEdit* field_ = nullptr;
};

}  // namespace brenlow
