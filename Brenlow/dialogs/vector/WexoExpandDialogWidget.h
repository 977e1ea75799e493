#pragma once

// The Expand dialog on screen: one check box, strokes to filled outlines.

#include <QWidget>

#include <functional>

#include "Brenlow/models/dialogs/WexoExpandDialog.h"

class QCheckBox;

namespace brenlow {

class WexoExpandDialogWidget : public QWidget {
 public:
  WexoExpandDialogWidget(std::function<void()> onCancel, std::function<void(bool)> onOK, QWidget* parent = nullptr);
  WexoExpandDialog& model() { return model_; }
  QCheckBox* outlineBox() const { return outline_; }

 private:
  WexoExpandDialog model_;
  QCheckBox* outline_ = nullptr;
};

}  // namespace brenlow
