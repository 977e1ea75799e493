#pragma once

// The Transform dialog on screen, with the rows of its kind: Scale (Uniform,
// Horizontal and, while Uniform is off, Vertical in percent, Scale Strokes &
// Effects), Rotate (Angle), Reflect (the axis) or Shear (Angle and axis);
// then Preview, Copy, Cancel and OK. The first number field takes the focus
// and its text is selected.

#include <QWidget>

#include <memory>
#include <vector>

#include "Brenlow/models/dialogs/WexoTransformPreviewDialog.h"

class QCheckBox;
class QRadioButton;

namespace brenlow {

class WexoTransformNumField;

class WexoTransformPreviewDialogView : public QWidget {
 public:
  explicit WexoTransformPreviewDialogView(std::shared_ptr<WexoTransformPreviewDialog> dialog,
                                          QWidget* parent = nullptr);
  WexoTransformPreviewDialog& dialog() { return *dialog_; }
  // The number fields in focus order.
  const std::vector<WexoTransformNumField*>& numberFields() const { return fields_; }
  QCheckBox* previewBox() const { return preview_; }
  QCheckBox* uniformBox() const { return uniform_; }
  QCheckBox* scaleStrokesBox() const { return strokes_; }
  const std::vector<QRadioButton*>& axisButtons() const { return axes_; }
  QWidget* verticalRow() const { return vertical_row_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* number_row(const char* label, double WexoTransformPreviewDialog::*value, const char* unit);
  QWidget* axis_row(bool reflect);

  std::shared_ptr<WexoTransformPreviewDialog> dialog_;
  std::vector<WexoTransformNumField*> fields_;
  std::vector<QRadioButton*> axes_;
  QCheckBox* preview_ = nullptr;
  QCheckBox* uniform_ = nullptr;
  QCheckBox* strokes_ = nullptr;
  QWidget* vertical_row_ = nullptr;
  bool appeared_ = false;
};

}  // namespace brenlow
