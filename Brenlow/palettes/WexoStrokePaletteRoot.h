#pragma once

// The Stroke palette: one frame for both faces of its settings view. With an
// active document window it shows the raster face while the window's raster
// Layers model holds a document, reading the active layer's stroke band
// again on every change that model announces, and the vector face on the
// window's info-panel model otherwise; another window gets faces of its own,
// with fresh state. Without a window it shows the vector face on the spare
// info-panel model, disabled. Main thread only.

#include <cstdint>
#include <memory>

#include "Brenlow/palettes/WexoLayersFacesRoot.h"

namespace brenlow {

class WexoWindowSession;
class WexoPaletteManager;
class WexoStrokeSettingsView;

class WexoStrokePaletteRoot : public WexoLayersFacesRoot {
 public:
  explicit WexoStrokePaletteRoot(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoStrokePaletteRoot() override;

  WexoStrokeSettingsView* vectorFace() const { return vector_; }
  // None without a document window.
  WexoStrokeSettingsView* rasterFace() const { return raster_; }

 protected:
  void makeFaces(const std::shared_ptr<WexoWindowSession>& doc) override;
  void dropFaces() override;
  QWidget* chosenFace() const override;

 private:
  // The active layer's band into the raster face.
  void read_band();

  WexoStrokeSettingsView* vector_ = nullptr;
  WexoStrokeSettingsView* raster_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
