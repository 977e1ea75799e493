#pragma once

// The Image Size dialog on screen: current and new size, the Width, Height
// and Resolution fields, the print size in a chosen unit, Constrain
// Proportions, Resample Image with its interpolation, and "Auto…", which
// opens the Auto Resolution popup (a Qt::Popup anchored at the dialog's
// leading edge). All rules live in WexoImageSizeDialog.

#include <QWidget>

#include <memory>

#include "Brenlow/models/dialogs/WexoImageSizeDialog.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace brenlow {

class WexoAdjustDialogFooterWidget;
class WexoAdjustValidationText;
class WexoStdField;
class WexoStdRadioRow;

class WexoImageSizeDialogWidget : public QWidget {
 public:
  explicit WexoImageSizeDialogWidget(std::shared_ptr<WexoImageSizeDialog> model, QWidget* parent = nullptr);
  ~WexoImageSizeDialogWidget() override;

  WexoImageSizeDialog& model() { return *model_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }
  QFrame* autoPopup() const { return popup_; }
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QFrame* buildPopup();

  std::shared_ptr<WexoImageSizeDialog> model_;
  QLabel* current_ = nullptr;
  QLabel* detail_ = nullptr;
  QLabel* new_size_ = nullptr;
  WexoStdField* width_ = nullptr;
  WexoStdField* height_ = nullptr;
  WexoStdField* resolution_ = nullptr;
  QLabel* print_ = nullptr;
  QComboBox* unit_ = nullptr;
  QCheckBox* constrain_ = nullptr;
  QCheckBox* resample_ = nullptr;
  QComboBox* interp_ = nullptr;
  QPushButton* auto_ = nullptr;
  WexoAdjustValidationText* validation_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
  QFrame* popup_ = nullptr;
  WexoStdField* screen_ = nullptr;
  WexoStdRadioRow* qualities_[3] = {};
};

}  // namespace brenlow
