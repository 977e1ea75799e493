/*
 * Creates the faces for one document window and drops them again. With a window, both faces are
 * added, a change in the raster layers model asks for a new choice later, and chosenFace leaves
 * that choice to the shared layers logic. Without one, a single disabled vector face is made.
 */
#include "Brenlow/palettes/WexoTransparencyPaletteRoot.h"

#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/models/palettes/palette_fallback_models.h"
#include "Brenlow/palettes/WexoDivuzTransparencyView.h"
#include "Brenlow/palettes/WexoTransparencyView.h"

namespace brenlow {

WexoTransparencyPaletteRoot::WexoTransparencyPaletteRoot(WexoPaletteManager& manager, QWidget* parent)
    : WexoLayersFacesRoot(manager, parent) {
  setObjectName("wexo.transparency");
  follow();
}

// Called here because a base destructor could no longer reach this class's override.
WexoTransparencyPaletteRoot::~WexoTransparencyPaletteRoot() { dropFaces(); }

void WexoTransparencyPaletteRoot::dropFaces() {
  dropLayers();
  vector_ = nullptr;
  raster_ = nullptr;
}

void WexoTransparencyPaletteRoot::makeFaces(const std::shared_ptr<WexoWindowSession>& doc) {
  if (!doc) {
    // The spare model lives for the process; nothing can be sent from it.
    std::shared_ptr<SVGInfoPanelVM> spare(&fallbackInfoPanelVM(), [](SVGInfoPanelVM*) {});
    // raster_ stays null on this path, so chosenFace passes on a null raster face.
    vector_ = new WexoTransparencyView(spare, this);
    vector_->setEnabled(false);
    addWidget(vector_);
    return;
  }
  adoptLayers(doc);
  vector_ = new WexoTransparencyView(doc->palettes().svg_info_panel_sui_vm(), this);
  raster_ = new WexoDivuzTransparencyView(divuz_, this);
  addWidget(vector_);
  addWidget(raster_);
  divuz_observer_ = divuz_->add_observer(chooseFaceLater());
  bind_layers();
}

QWidget* WexoTransparencyPaletteRoot::chosenFace() const {
  return faceByLayers(vector_, raster_);
}

}  // namespace brenlow
