#pragma once

// The Auto-Align Layers and Focus Stacking dialogs on screen: the message,
// the field and slider rows (and Focus Stacking's check box and selectivity
// slider) and the footer. All rules live in WexoOpticsDialogs; these widgets
// only bind controls to them.

#include <QWidget>

#include <memory>

#include "Brenlow/models/dialogs/WexoOpticsDialogs.h"

class QCheckBox;
class QLabel;

namespace brenlow {

class WexoAdjustDialogFooterWidget;
class WexoStdField;
class WexoStdSliderWidget;

class WexoAutoAlignDialogWidget : public QWidget {
 public:
  explicit WexoAutoAlignDialogWidget(std::shared_ptr<WexoAutoAlignDialog> model, QWidget* parent = nullptr);
  ~WexoAutoAlignDialogWidget() override;

  WexoAutoAlignDialog& model() { return *model_; }
  WexoStdField* field() const { return field_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }
  void refresh();

 private:
  std::shared_ptr<WexoAutoAlignDialog> model_;
  WexoStdField* field_ = nullptr;
  WexoStdSliderWidget* slider_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

class WexoFocusStackDialogWidget : public QWidget {
 public:
  explicit WexoFocusStackDialogWidget(std::shared_ptr<WexoFocusStackDialog> model, QWidget* parent = nullptr);
  ~WexoFocusStackDialogWidget() override;

  WexoFocusStackDialog& model() { return *model_; }
  QCheckBox* alignBox() const { return align_; }
  WexoStdField* field() const { return field_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }
  void refresh();

 private:
  std::shared_ptr<WexoFocusStackDialog> model_;
  QCheckBox* align_ = nullptr;
  WexoStdField* field_ = nullptr;
  WexoStdSliderWidget* radius_ = nullptr;
  WexoStdSliderWidget* contrast_ = nullptr;
  QLabel* contrastText_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

}  // namespace brenlow
