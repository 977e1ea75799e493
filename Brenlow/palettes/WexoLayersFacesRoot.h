#pragma once

// The frame of a palette whose raster face shows while the window's raster
// Layers model holds a document: the model it watches and keeps on the
// shown window, and the choice of face it makes. Main thread only.

#include <cstdint>
#include <memory>

#include "Brenlow/palettes/WexoPaletteFacesRoot.h"

class QWidget;

namespace brenlow {

class WexoDivuzLayersVM;

class WexoLayersFacesRoot : public WexoPaletteFacesRoot {
 protected:
  using WexoPaletteFacesRoot::WexoPaletteFacesRoot;

  void shown() override { bind_layers(); }
  // Takes `doc`'s Layers model, made when it was not yet.
  void adoptLayers(const std::shared_ptr<WexoWindowSession>& doc);
  // Stops watching the Layers model and lets it go.
  void dropLayers();
  // The window's Layers model lists this window's document.
  void bind_layers();
  // `raster` while the Layers model holds a document, else `vector`.
  QWidget* faceByLayers(QWidget* vector, QWidget* raster) const;

  std::shared_ptr<WexoDivuzLayersVM> divuz_;
  std::uint64_t divuz_observer_ = 0;
};

}  // namespace brenlow
