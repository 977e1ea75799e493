#pragma once

// The Blending Options dialog on screen: General Blending (mode, opacity),
// Advanced Blending (fill opacity; the channel, knockout and group switches
// shown but not yet acting, so disabled) and Blend If with its two bars. All
// values live in WexoBlendingOptionsDialog; this widget only binds controls
// to it.

#include <QWidget>

#include <memory>

#include "Brenlow/models/controls/WexoBlendIfSkiaBar.h"
#include "Brenlow/models/dialogs/WexoBlendingOptionsDialog.h"

class QComboBox;
class QLineEdit;

namespace brenlow {

class WexoBlendModePopupWidget;
class WexoSliderWidget;

class WexoBlendingOptionsDialogWidget : public QWidget {
 public:
  explicit WexoBlendingOptionsDialogWidget(std::shared_ptr<WexoBlendingOptionsDialog> model,
                                           QWidget* parent = nullptr);
  ~WexoBlendingOptionsDialogWidget() override;

  WexoBlendingOptionsDialog& model() { return *model_; }
  WexoBlendIfSkiaBar& thisLayerBar() { return *this_bar_; }
  WexoBlendIfSkiaBar& underlyingBar() { return *under_bar_; }
  void refresh();

 private:
  std::shared_ptr<WexoBlendingOptionsDialog> model_;
  WexoBlendModePopupWidget* mode_ = nullptr;
  WexoSliderWidget* opacity_slider_ = nullptr;
  QLineEdit* opacity_ = nullptr;
  WexoSliderWidget* fill_slider_ = nullptr;
  QLineEdit* fill_ = nullptr;
  QComboBox* channel_ = nullptr;
  std::unique_ptr<WexoBlendIfSkiaBar> this_bar_;
  std::unique_ptr<WexoBlendIfSkiaBar> under_bar_;
};

}  // namespace brenlow
