#pragma once

// The Create Gradient Mesh dialog on screen: rows and columns with
// steppers (1 to 20), the appearance pop-up, the highlight in percent
// (off for Flat) beside the seed's swatch, and the explanation with the
// counts OK would hand on.

#include <QWidget>

#include <string>

#include "Brenlow/models/dialogs/WexoCreateGradientMeshDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace brenlow {

class WexoCreateGradientMeshDialogWidget : public QWidget {
 public:
  WexoCreateGradientMeshDialogWidget(std::string seed, std::function<void()> onCancel,
                                     WexoCreateGradientMeshDialog::OK onOK, QWidget* parent = nullptr);
  WexoCreateGradientMeshDialog& model() { return model_; }
  QLineEdit* rowsField() const { return rows_; }
  QLineEdit* colsField() const { return cols_; }
  QLineEdit* highlightField() const { return highlight_; }
  QComboBox* appearanceMenu() const { return appearance_; }
  QLabel* description() const { return description_; }

 private:
  void commit_fields();
  void show_state();

  WexoCreateGradientMeshDialog model_;
  QLineEdit* rows_ = nullptr;
  QLineEdit* cols_ = nullptr;
  QLineEdit* highlight_ = nullptr;
  QComboBox* appearance_ = nullptr;
  QLabel* description_ = nullptr;
};

}  // namespace brenlow
