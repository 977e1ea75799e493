#pragma once

// The Layer Properties dialog on screen (also New Layer): name, label
// colour, blend mode and opacity with its slider. All values live in
// WexoLayerPropertiesDialog; this widget only binds controls to it.

#include <QWidget>

#include <memory>

#include "Brenlow/models/dialogs/WexoLayerPropertiesDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace brenlow {

class WexoBlendModePopupWidget;
class WexoSliderWidget;

class WexoLayerPropertiesDialogWidget : public QWidget {
 public:
  explicit WexoLayerPropertiesDialogWidget(std::shared_ptr<WexoLayerPropertiesDialog> model,
                                           QWidget* parent = nullptr);
  ~WexoLayerPropertiesDialogWidget() override;

  WexoLayerPropertiesDialog& model() { return *model_; }
  void refresh();

 private:
  std::shared_ptr<WexoLayerPropertiesDialog> model_;
  QLineEdit* name_ = nullptr;
  QComboBox* label_ = nullptr;
  WexoBlendModePopupWidget* mode_ = nullptr;
  QLineEdit* opacity_ = nullptr;
  WexoSliderWidget* slider_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace brenlow
