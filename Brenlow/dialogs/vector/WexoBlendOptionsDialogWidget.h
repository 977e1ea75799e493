#pragma once

// The Blend Options dialog on screen: Specified Steps with a field that
// refuses counts outside 1 to 256 and a stepper.

#include <QWidget>

#include <cstdint>
#include <functional>

#include "Brenlow/models/dialogs/WexoBlendOptionsDialog.h"

class QLineEdit;

namespace brenlow {

class WexoBlendOptionsDialogWidget : public QWidget {
 public:
  WexoBlendOptionsDialogWidget(bool appliesToSelection, std::int64_t initialSteps, std::function<void()> onCancel,
                               std::function<void(std::int64_t)> onOK, QWidget* parent = nullptr);
  WexoBlendOptionsDialog& model() { return model_; }
  QLineEdit* stepsField() const { return field_; }

 private:
  void commit_field();
  void show_steps();

  WexoBlendOptionsDialog model_;
  QLineEdit* field_ = nullptr;
};

}  // namespace brenlow
