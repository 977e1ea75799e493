#pragma once

// The Levels palette: the channel pop-up, the histogram strip with the
// black, gray and white handles, the level and gamma fields, the output
// ramp with its two handles, and the target line with Reset and New Levels
// layer, over the shared `WexoLevelsVM`. Main thread only.

#include "Brenlow/palettes/WexoRasterPaletteHost.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace brenlow {

class WexoChannelPopupWidget;
class WexoLevelsSkiaStrip;

class WexoLevelsPaletteView : public WexoRasterPaletteHost {
 public:
  explicit WexoLevelsPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  WexoLevelsSkiaStrip* inputStrip() const { return input_; }
  WexoLevelsSkiaStrip* outputStrip() const { return output_; }
  QLineEdit* field(const char* name) const;
  QLabel* targetText() const { return target_; }
  QToolButton* newLayerButton() const { return newLayer_; }

 protected:
  void rebuild() override;

 private:
  QStackedWidget* header_ = nullptr;
  QLabel* heading_ = nullptr;
  WexoChannelPopupWidget* popup_ = nullptr;
  WexoLevelsSkiaStrip* input_ = nullptr;
  WexoLevelsSkiaStrip* output_ = nullptr;
  QLineEdit* black_ = nullptr;
  QLineEdit* gamma_ = nullptr;
  QLineEdit* white_ = nullptr;
  QLineEdit* low_ = nullptr;
  QLineEdit* high_ = nullptr;
  QLabel* target_ = nullptr;
  QToolButton* newLayer_ = nullptr;
  QPushButton* reset_ = nullptr;
  QWidget* body_ = nullptr;
};

}  // namespace brenlow
