#pragma once

// The shape size dialog on screen: the rows of its kind in an "Options"
// box, lengths in the application's unit, counts with a stepper.

#include <QWidget>

#include <functional>
#include <map>
#include <string>

#include "Brenlow/models/dialogs/WexoShapeDialogModel.h"

class QLineEdit;
class QSpinBox;

namespace brenlow {

class WexoShapeDialogWidget : public QWidget {
 public:
  WexoShapeDialogWidget(const std::string& kind, utilities::WexoSetupUnits units, std::function<void()> onCancel,
                        std::function<void(const WexoShapeDialogModel::Values&)> onOK, QWidget* parent = nullptr);
  WexoShapeDialogModel& model() { return model_; }
  // The field of a model value by its label ("Width:", "Sides:"); null when the kind has none.
  QLineEdit* lengthField(const std::string& label) const;
  QSpinBox* countField(const std::string& label) const;
  // Cancel, and OK as its button runs it.
  void cancel();
  void ok();

 private:
  // The fields' texts into the model; a text that reads as no number
  // keeps the value before it.
  void readFields();

  WexoShapeDialogModel model_;
  std::function<void()> on_cancel_;
  std::function<void(const WexoShapeDialogModel::Values&)> on_ok_;
  std::map<std::string, std::pair<QLineEdit*, double*>> lengths_;
  std::map<std::string, std::pair<QSpinBox*, int*>> counts_;
};

}  // namespace brenlow
