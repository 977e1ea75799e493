#pragma once

// The HSL Curves palette: the title and mode chips with the reset and menu
// buttons, the curve area, and the bottom row of quick-add points, the
// selected point's fields, delete, new layer and Cancel with Apply (Reset
// on an HSL Curves layer), over the shared `WexoHSLCurvesVM`. Main thread only.

#include <vector>

#include "Brenlow/palettes/WexoRasterPaletteHost.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace brenlow {

class WexoHSLCurveBody;

class WexoHSLCurvesPaletteView : public WexoRasterPaletteHost {
 public:
  explicit WexoHSLCurvesPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  WexoHSLCurveBody* body() const { return body_; }
  QPushButton* applyButton() const { return apply_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* resetLayerButton() const { return resetLayer_; }

 protected:
  void rebuild() override;
  void hideEvent(QHideEvent* event) override;

 private:
  QLabel* title_ = nullptr;
  std::vector<QToolButton*> chips_;
  WexoHSLCurveBody* body_ = nullptr;
  QWidget* quick_ = nullptr;
  QLabel* inputTitle_ = nullptr;
  QLabel* outputTitle_ = nullptr;
  QLineEdit* input_ = nullptr;
  QLineEdit* output_ = nullptr;
  QToolButton* delete_ = nullptr;
  QToolButton* newLayer_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* resetLayer_ = nullptr;
  QToolButton* reset_ = nullptr;
  int quickMode_ = -1;
};

}  // namespace brenlow
