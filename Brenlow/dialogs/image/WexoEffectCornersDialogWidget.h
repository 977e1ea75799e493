#pragma once

// The Effect Corners dialog on screen: an X and a Y field for each corner,
// the validation line and the footer with Preview. All rules live in
// WexoEffectCornersDialog; this widget only binds controls to it.

#include <QWidget>

#include <array>
#include <memory>

#include "Brenlow/models/dialogs/WexoEffectCornersDialog.h"

namespace brenlow {

class WexoAdjustDialogFooterWidget;
class WexoAdjustValidationText;
class WexoStdField;

class WexoEffectCornersDialogWidget : public QWidget {
 public:
  explicit WexoEffectCornersDialogWidget(std::shared_ptr<WexoEffectCornersDialog> model, QWidget* parent = nullptr);
  ~WexoEffectCornersDialogWidget() override;

  WexoEffectCornersDialog& model() { return *model_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }
  void refresh();

 private:
  std::shared_ptr<WexoEffectCornersDialog> model_;
  std::array<WexoStdField*, 4> xs_{};
  std::array<WexoStdField*, 4> ys_{};
  WexoAdjustValidationText* validation_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

}  // namespace brenlow
