#pragma once

// The Bitmap to Gray Scale dialog on screen: the Size Ratio entry. The rule
// lives in WexoBitmapToGrayDialog.

#include <QWidget>

#include <memory>

#include "Brenlow/dialogs/modes/mode_dialog_frame.h"
#include "Brenlow/models/dialogs/WexoBitmapToGrayDialog.h"

namespace brenlow {

class WexoBitmapToGrayDialogWidget : public QWidget {
 public:
  explicit WexoBitmapToGrayDialogWidget(std::shared_ptr<WexoBitmapToGrayDialog> model, QWidget* parent = nullptr);
  ~WexoBitmapToGrayDialogWidget() override;
  void refresh();

 private:
  std::shared_ptr<WexoBitmapToGrayDialog> model_;
  ModeDialogFrame frame_;
};

}  // namespace brenlow
