#pragma once

// The Apply Image dialog on screen: source document, layer and channel,
// Invert, the blending with its numbers, the target, and Preview where the
// target can be previewed. The rules live in WexoApplyImageDialog.

#include <QWidget>

#include <memory>

#include "Brenlow/models/dialogs/WexoApplyImageDialog.h"

class QCheckBox;
class QComboBox;
class QVBoxLayout;

namespace brenlow {

class WexoAdjustDialogFooterWidget;
class WexoAdjustValidationText;

class WexoApplyImageDialogWidget : public QWidget {
 public:
  explicit WexoApplyImageDialogWidget(std::shared_ptr<WexoApplyImageDialog> model, QWidget* parent = nullptr);
  ~WexoApplyImageDialogWidget() override;
  void refresh();

 private:
  std::shared_ptr<WexoApplyImageDialog> model_;
  QComboBox* doc_ = nullptr;
  QComboBox* layer_ = nullptr;
  QComboBox* channel_ = nullptr;
  QCheckBox* invert_ = nullptr;
  QComboBox* blending_ = nullptr;
  QWidget* percentRow_ = nullptr;
  QWidget* scaleRow_ = nullptr;
  QWidget* offsetRow_ = nullptr;
  WexoAdjustValidationText* validation_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

}  // namespace brenlow
