#pragma once

// The Calculations dialog on screen: the kind's source rows (document and
// channel pop-ups), its number rows, the operation and the destination.
// The rules live in WexoCalculateDialog.

#include <QWidget>

#include <memory>
#include <vector>

#include "Brenlow/dialogs/modes/mode_dialog_frame.h"
#include "Brenlow/models/dialogs/WexoCalculateDialog.h"

class QCheckBox;
class QComboBox;

namespace brenlow {

class WexoAdjustDialogFooterWidget;

class WexoCalculateDialogWidget : public QWidget {
 public:
  explicit WexoCalculateDialogWidget(std::shared_ptr<WexoCalculateDialog> model, QWidget* parent = nullptr);
  ~WexoCalculateDialogWidget() override;
  void refresh();

 private:
  struct SourceRow {
    WexoCalculateDialog::Slot slot;
    QComboBox* doc;
    QComboBox* channel;
  };

  std::shared_ptr<WexoCalculateDialog> model_;
  ModeDialogFrame frame_;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
  std::vector<SourceRow> rows_;
  QCheckBox* invert_ = nullptr;
};

}  // namespace brenlow
