#pragma once

// The Indexed Color dialog on screen: depth, palette and dither radio rows
// and the image's colour count. The rules live in WexoIndexedColorDialog.

#include <QWidget>

#include <array>
#include <memory>

#include "Brenlow/dialogs/modes/mode_dialog_frame.h"
#include "Brenlow/models/dialogs/WexoIndexedColorDialog.h"

class QLabel;

namespace brenlow {

class WexoStdRadioRow;

class WexoIndexedColorDialogWidget : public QWidget {
 public:
  explicit WexoIndexedColorDialogWidget(std::shared_ptr<WexoIndexedColorDialog> model, QWidget* parent = nullptr);
  ~WexoIndexedColorDialogWidget() override;
  void refresh();

 private:
  std::shared_ptr<WexoIndexedColorDialog> model_;
  ModeDialogFrame frame_;
  std::array<WexoStdRadioRow*, 6> depths_{};
  std::array<WexoStdRadioRow*, 3> palettes_{};
  std::array<WexoStdRadioRow*, 3> dithers_{};
};

}  // namespace brenlow
