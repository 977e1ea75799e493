#pragma once

// The Average dialog on screen: "Axis:" with Horizontal, Vertical and Both.

#include <QWidget>

#include <functional>
#include <string>

#include "Brenlow/models/dialogs/WexoAverageAxisDialog.h"

class QRadioButton;

namespace brenlow {

class WexoAverageAxisDialogWidget : public QWidget {
 public:
  WexoAverageAxisDialogWidget(std::function<void()> onCancel, std::function<void(std::string)> onOK,
                              QWidget* parent = nullptr);
  WexoAverageAxisDialog& model() { return model_; }
  QRadioButton* choice(WexoAverageAxisDialog::Axis axis) const { return choices_[static_cast<int>(axis)]; }

 private:
  WexoAverageAxisDialog model_;
  QRadioButton* choices_[3] = {};
};

}  // namespace brenlow
