#pragma once

// The Type on a Path Options dialog on screen: the fixed "Rainbow" effect,
// Align to Path, Spacing and Offset in px (with the path's length), and
// Flip, off with a note when the path cannot be reversed.

#include <QWidget>

#include <functional>

#include "Brenlow/models/dialogs/WexoTypeOnPathOptionsDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace brenlow {

class WexoTypeOnPathOptionsDialogWidget : public QWidget {
 public:
  WexoTypeOnPathOptionsDialogWidget(std::function<void()> onCancel,
                                    std::function<void(const WexoTypeOnPathOptionsValues&)> onOK,
                                    const WexoTypeOnPathOptionsValues& values, QWidget* parent = nullptr);
  WexoTypeOnPathOptionsDialog& model() { return model_; }

 private:
  void commit_fields();

  WexoTypeOnPathOptionsDialog model_;
  QComboBox* align_ = nullptr;
  QLineEdit* spacing_ = nullptr;
  QLineEdit* offset_ = nullptr;
  QCheckBox* flip_ = nullptr;
};

}  // namespace brenlow
