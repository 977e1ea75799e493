#pragma once

// Image Effects on screen: Grayscale, Sepia and Invert switches over four
// slider rows (brightness, contrast, saturation in percent, blur in
// points), and a footer of Remove Effects, Cancel (Escape) and OK
// (Return) that takes no keyboard focus. The view edits the model it is
// given; the callbacks read it. No live preview.

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "Brenlow/models/dialogs/WexoImageEffectsModel.h"

class QCheckBox;
class QPushButton;

namespace brenlow {

class WexoDialogSliderRow;

class WexoImageEffectsDialogView : public QWidget {
 public:
  WexoImageEffectsDialogView(std::shared_ptr<WexoImageEffectsModel> model, std::function<void()> onCancel,
                             std::function<void()> onRemove, std::function<void()> onOK, QWidget* parent = nullptr);

  const WexoImageEffectsModel& model() const { return *model_; }
  // Grayscale, Sepia, Invert.
  const std::vector<QCheckBox*>& switches() const { return switches_; }
  // Brightness, Contrast, Saturation, Blur.
  const std::vector<WexoDialogSliderRow*>& rows() const { return rows_; }
  QPushButton* removeButton() const { return remove_; }

 private:
  std::shared_ptr<WexoImageEffectsModel> model_;
  std::vector<QCheckBox*> switches_;
  std::vector<WexoDialogSliderRow*> rows_;
  QPushButton* remove_ = nullptr;
};

}  // namespace brenlow
