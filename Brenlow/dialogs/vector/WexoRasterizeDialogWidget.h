#pragma once

// The Rasterize dialog on screen: the resolution presets with an indented
// custom ppi field (whole numbers, live only for "Other") and the backdrop.

#include <QWidget>

#include <functional>

#include "Brenlow/models/dialogs/WexoRasterizeDialog.h"

class QLineEdit;

namespace brenlow {

class WexoRasterizeDialogWidget : public QWidget {
 public:
  WexoRasterizeDialogWidget(std::function<void()> onCancel, std::function<void(double, bool)> onOK,
                            QWidget* parent = nullptr);
  WexoRasterizeDialog& model() { return model_; }
  QLineEdit* customField() const { return field_; }

 private:
  void commit_field();
  void show_state();

  WexoRasterizeDialog model_;
  QLineEdit* field_ = nullptr;
};

}  // namespace brenlow
