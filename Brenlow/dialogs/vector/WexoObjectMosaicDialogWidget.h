#pragma once

// The Object Mosaic dialog on screen: the image's size, the tile counts
// with steppers (1 to 100), the gaps in points with two fraction digits,
// colour or grey tiles, Delete Raster, and the explanation with the counts
// OK would hand on.

#include <QWidget>

#include <functional>

#include "Brenlow/models/dialogs/WexoObjectMosaicDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace brenlow {

class WexoObjectMosaicDialogWidget : public QWidget {
 public:
  WexoObjectMosaicDialogWidget(double currentWidth, double currentHeight, std::function<void()> onCancel,
                               std::function<void(const WexoObjectMosaicValues&)> onOK, QWidget* parent = nullptr);
  WexoObjectMosaicDialog& model() { return model_; }
  QLineEdit* tilesWideField() const { return wide_; }
  QLineEdit* tilesHighField() const { return high_; }
  QLineEdit* spacingXField() const { return gap_x_; }
  QLineEdit* spacingYField() const { return gap_y_; }
  QLabel* description() const { return description_; }

 private:
  void commit_fields();
  void show_state();

  WexoObjectMosaicDialog model_;
  QLineEdit* wide_ = nullptr;
  QLineEdit* high_ = nullptr;
  QLineEdit* gap_x_ = nullptr;
  QLineEdit* gap_y_ = nullptr;
  QCheckBox* delete_raster_ = nullptr;
  QLabel* description_ = nullptr;
};

}  // namespace brenlow
