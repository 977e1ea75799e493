#pragma once

// The Depth Map dialog on screen: the explanation, the source, options and
// output cards, the progress and failure lines and the footer. The rules
// live in WexoDepthMapVM; this widget binds controls to it and redraws when
// it changes.

#include <QWidget>

#include <array>
#include <memory>

#include "Brenlow/models/dialogs/WexoDepthMapVM.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;

namespace brenlow {

class WexoAdjustDialogFooterWidget;
class WexoStdRadioRow;

class WexoDepthMapDialogWidget : public QWidget {
 public:
  explicit WexoDepthMapDialogWidget(std::shared_ptr<WexoDepthMapVM> vm, QWidget* parent = nullptr);
  ~WexoDepthMapDialogWidget() override;

  WexoDepthMapVM& vm() { return *vm_; }
  void refresh();

 private:
  WexoStdRadioRow* sourceRow(WexoDepthSourceKind kind);

  std::shared_ptr<WexoDepthMapVM> vm_;
  QVBoxLayout* sources_ = nullptr;
  std::array<QWidget*, 3> sourceEntries_{};
  std::array<WexoStdRadioRow*, 3> sourceRows_{};
  std::array<QLabel*, 3> sourceReasons_{};
  std::string serverTitle_;
  QCheckBox* invert_ = nullptr;
  QDoubleSpinBox* low_ = nullptr;
  QDoubleSpinBox* high_ = nullptr;
  QCheckBox* refine_ = nullptr;
  std::array<WexoStdRadioRow*, 4> outputRows_{};
  QLineEdit* channelName_ = nullptr;
  QWidget* statusBlock_ = nullptr;
  QProgressBar* spinner_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* failure_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

}  // namespace brenlow
