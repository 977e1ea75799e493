#pragma once

// The Bitmap dialog on screen: resolutions, the method radio rows and, for
// Halftone Screen, the screen's frequency, angle and shape. All rules live
// in WexoBitmapConversionDialog; this widget only binds controls to it.

#include <QWidget>

#include <memory>
#include <vector>

#include "Brenlow/dialogs/modes/mode_dialog_frame.h"
#include "Brenlow/models/dialogs/WexoBitmapConversionDialog.h"

class QComboBox;

namespace brenlow {

class WexoStdRadioRow;

class WexoBitmapConversionDialogWidget : public QWidget {
 public:
  explicit WexoBitmapConversionDialogWidget(std::shared_ptr<WexoBitmapConversionDialog> model,
                                            QWidget* parent = nullptr);
  ~WexoBitmapConversionDialogWidget() override;
  void refresh();

 private:
  std::shared_ptr<WexoBitmapConversionDialog> model_;
  ModeDialogFrame frame_;
  std::vector<WexoStdRadioRow*> methods_;
  QWidget* screen_ = nullptr;
  QComboBox* shape_ = nullptr;
};

}  // namespace brenlow
