#pragma once

// The Histogram palette: the self-drawn histogram view over the shared
// `WexoHistogramVM`, with its channel menu. Main thread only.

#include "Brenlow/palettes/WexoRasterPaletteHost.h"

class QMenu;

namespace brenlow {

class WexoHistogramSkiaView;

class WexoHistogramPaletteView : public WexoRasterPaletteHost {
 public:
  explicit WexoHistogramPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  WexoHistogramSkiaView* histogramView() const { return view_; }
  QMenu* channelMenu();

 protected:
  void rebuild() override;

 private:
  WexoHistogramSkiaView* view_ = nullptr;
  QMenu* menu_ = nullptr;
};

}  // namespace brenlow
