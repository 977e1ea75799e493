#pragma once

// The Transparency palette: one frame for both faces. With an active
// document window it shows the raster face while the window's raster
// Layers model holds a document and the vector face on the window's
// info-panel model otherwise, following the model's changes; another window
// gets faces of its own, with fresh state. Without a window it shows the
// vector face on the spare info-panel model, disabled. Main thread only.

#include <cstdint>
#include <memory>

#include "Brenlow/palettes/WexoLayersFacesRoot.h"

namespace brenlow {

class WexoDivuzTransparencyView;
class WexoWindowSession;
class WexoPaletteManager;
class WexoTransparencyView;

class WexoTransparencyPaletteRoot : public WexoLayersFacesRoot {
 public:
  explicit WexoTransparencyPaletteRoot(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoTransparencyPaletteRoot() override;

  WexoTransparencyView* vectorFace() const { return vector_; }
  // None without a document window.
  WexoDivuzTransparencyView* rasterFace() const { return raster_; }

 protected:
  void makeFaces(const std::shared_ptr<WexoWindowSession>& doc) override;
  void dropFaces() override;
  QWidget* chosenFace() const override;

 private:
  WexoTransparencyView* vector_ = nullptr;
  WexoDivuzTransparencyView* raster_ = nullptr;
};

}  // namespace brenlow
