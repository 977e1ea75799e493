#pragma once

// The Image Trace dialog on screen: heading, explanation, the engine and
// colour-mode pickers as segmented buttons, one slider row per setting the
// chosen engine uses (whole steps, the value beside it), and Cancel
// (Escape) and Trace (Return). The settings live in the model.

#include <QWidget>

#include <vector>

#include "Brenlow/models/dialogs/WexoImageTraceDialog.h"

class QAbstractButton;
class QButtonGroup;
class QSlider;
class QVBoxLayout;

namespace brenlow {

class WexoImageTraceDialogView : public QWidget {
 public:
  explicit WexoImageTraceDialogView(WexoImageTraceDialog model, QWidget* parent = nullptr);
  WexoImageTraceDialog& model() { return model_; }
  // The shown slider rows' sliders, top to bottom.
  const std::vector<QSlider*>& sliders() const { return sliders_; }
  QAbstractButton* segment(const char* value) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void rebuildRows();

  WexoImageTraceDialog model_;
  QVBoxLayout* rows_ = nullptr;
  QButtonGroup* engines_ = nullptr;
  QButtonGroup* modes_ = nullptr;
  std::vector<QSlider*> sliders_;
};

}  // namespace brenlow
