#pragma once

// The Canvas Size dialog on screen: current and new size, the entries with
// their unit and Relative, the clipping warning, the anchor grid and the
// extension colour (the application's colour well), the validation line and
// the footer. All rules live in WexoCanvasSizeDialog.

#include <QWidget>

#include <array>
#include <memory>

#include "Brenlow/models/dialogs/WexoCanvasSizeDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace brenlow {

class WexoAdjustDialogFooterWidget;
class WexoAppColorWell;
class WexoAdjustValidationText;
class WexoStdField;
class WexoStdRadioRow;

class WexoCanvasSizeDialogWidget : public QWidget {
 public:
  explicit WexoCanvasSizeDialogWidget(std::shared_ptr<WexoCanvasSizeDialog> model, QWidget* parent = nullptr);
  ~WexoCanvasSizeDialogWidget() override;

  WexoCanvasSizeDialog& model() { return *model_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }
  WexoAppColorWell* colorWell() const { return well_; }
  void refresh();

 private:
  std::shared_ptr<WexoCanvasSizeDialog> model_;
  QLabel* current_ = nullptr;
  QLabel* detail_ = nullptr;
  QLabel* new_size_ = nullptr;
  WexoStdField* width_ = nullptr;
  WexoStdField* height_ = nullptr;
  QComboBox* unit_ = nullptr;
  QCheckBox* relative_ = nullptr;
  QLabel* warning_ = nullptr;
  std::array<QPushButton*, 9> anchors_{};
  std::array<WexoStdRadioRow*, 4> choices_{};
  WexoAppColorWell* well_ = nullptr;
  WexoAdjustValidationText* validation_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

}  // namespace brenlow
