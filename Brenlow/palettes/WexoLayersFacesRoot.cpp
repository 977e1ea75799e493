/*
 * Ties a palette frame to the raster Layers model of the window it shows: showing the frame runs
 * bind_layers(), which does nothing until adoptLayers() has taken a model.
 */
#include "Brenlow/palettes/WexoLayersFacesRoot.h"

#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"

namespace brenlow {

void WexoLayersFacesRoot::adoptLayers(const std::shared_ptr<WexoWindowSession>& doc) {
  // The result is dropped: the call is there to make the model that the next line reads.
  doc->palettes().divuz_layers();
  divuz_ = doc->palettes().divuz_layers_model();
}

void WexoLayersFacesRoot::dropLayers() {
  if (divuz_) divuz_->remove_observer(divuz_observer_);
  divuz_.reset();
}

void WexoLayersFacesRoot::bind_layers() {
  std::shared_ptr<WexoWindowSession> doc = shownDoc();
  if (!divuz_ || !doc) return;
  divuz_->doc = doc;
  divuz_->scheduleRefresh();
}

QWidget* WexoLayersFacesRoot::faceByLayers(QWidget* vector, QWidget* raster) const {
  return raster && divuz_ && divuz_->isDivuz() ? raster : vector;
}

}  // namespace brenlow
