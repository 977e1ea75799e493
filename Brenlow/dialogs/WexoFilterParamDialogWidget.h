#pragma once

// The filter parameter dialog on screen: one row per parameter of the
// catalogue record, the 5 x 5 kernel grid with Load…/Save…, the Depth Map
// picker, the validation line and the footer (Preview, Cancel or Reset
// with Alt held, OK). All rules live in WexoFilterParamDialog; this widget
// only binds controls to it. Main thread only.

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "Brenlow/models/dialogs/WexoFilterParamDialog.h"

class QLabel;
class QPushButton;
class QCheckBox;

namespace brenlow {

class WexoControlPresetBarWidget;

class WexoFilterParamDialogWidget : public QWidget {
 public:
  explicit WexoFilterParamDialogWidget(std::shared_ptr<WexoFilterParamDialog> model, QWidget* parent = nullptr);

  WexoFilterParamDialog& model() { return *model_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  WexoControlPresetBarWidget* presetBar() const { return presetBar_; }
  // Every control shows the model's values again (after Reset, a preset or
  // a loaded kernel).
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void setAltHeld(bool held);

  std::shared_ptr<WexoFilterParamDialog> model_;
  std::vector<std::function<void()>> refreshers_;
  WexoControlPresetBarWidget* presetBar_ = nullptr;
  QLabel* validation_ = nullptr;
  QCheckBox* preview_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool shown_ = false;
};

}  // namespace brenlow
