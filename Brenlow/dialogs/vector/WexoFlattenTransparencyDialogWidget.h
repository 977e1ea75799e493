#pragma once

// The Flatten Transparency dialog on screen: white, black or a typed
// colour, with a swatch of the colour handed on; a refused colour is said
// under the field and the dialog stays open.

#include <QWidget>

#include <functional>
#include <string>

#include "Brenlow/models/dialogs/WexoFlattenTransparencyDialog.h"

class QLabel;
class QLineEdit;

namespace brenlow {

class WexoFlattenTransparencyDialogWidget : public QWidget {
 public:
  WexoFlattenTransparencyDialogWidget(std::function<void()> onCancel, std::function<void(std::string)> onOK,
                                      QWidget* parent = nullptr);
  WexoFlattenTransparencyDialog& model() { return model_; }
  QLineEdit* hexField() const { return field_; }
  QLabel* refusalLabel() const { return refusal_; }

 private:
  void show_state();

  WexoFlattenTransparencyDialog model_;
  QLineEdit* field_ = nullptr;
  QWidget* swatch_ = nullptr;
  QLabel* refusal_ = nullptr;
};

}  // namespace brenlow
