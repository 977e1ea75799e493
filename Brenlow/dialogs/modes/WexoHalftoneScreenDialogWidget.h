/*
 * Declares a widget that shares its model with the caller and shows the model's state again
 * whenever refresh() runs.
 */
#pragma once

// The Halftone Screens dialog on screen; the rules live in WexoHalftoneScreenDialog.

#include <QWidget>

#include <memory>

#include "Brenlow/dialogs/modes/mode_dialog_frame.h"
#include "Brenlow/models/dialogs/WexoHalftoneScreenDialog.h"

class QCheckBox;
class QComboBox;

namespace brenlow {

class WexoHalftoneScreenDialogWidget : public QWidget {
 public:
  explicit WexoHalftoneScreenDialogWidget(std::shared_ptr<WexoHalftoneScreenDialog> model, QWidget* parent = nullptr);
  // Clears the model's changed callback, which points at this widget.
  ~WexoHalftoneScreenDialogWidget() override;
  void refresh();

 private:
  std::shared_ptr<WexoHalftoneScreenDialog> model_;
  ModeDialogFrame frame_;
  QCheckBox* use_printer_ = nullptr;
  // Holds everything the printer's defaults override, so it can be disabled as one.
  QWidget* group_ = nullptr;
  QComboBox* channel_ = nullptr;
  QComboBox* shape_ = nullptr;
};

}  // namespace brenlow
