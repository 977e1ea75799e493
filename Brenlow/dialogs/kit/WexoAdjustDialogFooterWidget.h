#pragma once

// The footer row on screen: Preview check box (when the dialog has one), a
// flexible space of at least 16, the extra view, Cancel/Reset and the
// confirm button, 10 apart. Return in the dialog window confirms while OK
// is enabled; Escape presses the second button.

#include <QWidget>

#include "Brenlow/models/dialogs/WexoAdjustDialogFooter.h"

class QCheckBox;
class QPushButton;

namespace brenlow {

class WexoAdjustDialogFooterWidget : public QWidget {
 public:
  // `extra` (may be null) goes between the space and the second button.
  explicit WexoAdjustDialogFooterWidget(WexoAdjustDialogFooter::Config config, QWidget* extra = nullptr,
                                        QWidget* parent = nullptr);

  WexoAdjustDialogFooter& model() { return model_; }
  // A refresh: titles, enabled state and the window's Return action.
  void update(WexoAdjustDialogFooter::Config config);
  void setOptionHeld(bool held);
  void setOkDisabled(bool disabled);

  QPushButton* okButton() const { return ok_; }
  QPushButton* secondButton() const { return second_; }
  QCheckBox* previewBox() const { return preview_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();

  WexoAdjustDialogFooter model_;
  QCheckBox* preview_ = nullptr;
  QPushButton* second_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace brenlow
