/*
 * Supplies the two stroke faces that the base class switches between. makeFaces builds them for a
 * window, dropFaces forgets them and chosenFace picks one; a change in the layers model leads to a
 * new choice and a fresh read of the stroke band.
 */
#include "Brenlow/palettes/WexoStrokePaletteRoot.h"

#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/doc-manager/WexoLayerRoads.h"
#include "Brenlow/models/palettes/palette_fallback_models.h"
#include "Brenlow/models/window-controller/WexoLayerStyleCommands.h"
#include "Brenlow/palettes/WexoStrokeSettingsView.h"
#include "platform/main_queue.h"

namespace brenlow {

WexoStrokePaletteRoot::WexoStrokePaletteRoot(WexoPaletteManager& manager, QWidget* parent)
    : WexoLayersFacesRoot(manager, parent) {
  setObjectName("wexo.stroke");
  // Called here, since virtual calls made from the base constructor would not reach this class's
  // overrides.
  follow();
}

WexoStrokePaletteRoot::~WexoStrokePaletteRoot() {
  *alive_ = false;
  // The base destructor could no longer reach this override.
  dropFaces();
}

void WexoStrokePaletteRoot::dropFaces() {
  dropLayers();
  // A null raster_ also stops a read_band still waiting in the queue.
  vector_ = nullptr;
  raster_ = nullptr;
}

void WexoStrokePaletteRoot::makeFaces(const std::shared_ptr<WexoWindowSession>& doc) {
  if (!doc) {
    // The spare model lives for the process; nothing can be sent from it.
    std::shared_ptr<SVGInfoPanelVM> spare(&fallbackInfoPanelVM(), [](SVGInfoPanelVM*) {});
    // The empty deleter keeps this pointer from destroying the shared spare model.
    vector_ = new WexoStrokeSettingsView(spare, std::nullopt, std::nullopt, this);
    vector_->setEnabled(false);
    addWidget(vector_);
    return;
  }
  adoptLayers(doc);
  WexoLayerStyleCommands& band = doc->roads().layer_roads().layerStyleCommands();
  vector_ = new WexoStrokeSettingsView(doc->palettes().svg_info_panel_sui_vm(), std::nullopt, std::nullopt, this);
  // Without a raster document the face starts with no band, and read_band fills it in later.
  raster_ = new WexoStrokeSettingsView(doc->palettes().svg_info_panel_sui_vm(), band.weak_from_this(),
                                       divuz_->isDivuz() ? band.strokeEffectState() : std::nullopt, this);
  addWidget(vector_);
  addWidget(raster_);
  std::weak_ptr<bool> alive = alive_;
  std::function<void()> choose = chooseFaceLater();
  // Told before the change: the face and the band are read after it.
  divuz_observer_ = divuz_->add_observer([this, alive, choose] {
    choose();
    platform::main_queue_post([this, alive] {
      if (alive.lock()) read_band();
    });
  });
  bind_layers();
}

void WexoStrokePaletteRoot::read_band() {
  std::shared_ptr<WexoWindowSession> doc = shownDoc();
  // This runs late, so the window, the face or the raster document may have gone since it was
  // posted.
  if (!doc || !raster_ || !divuz_ || !divuz_->isDivuz()) return;
  raster_->face().setDivuzFx(doc->roads().layer_roads().layerStyleCommands().strokeEffectState());
}

QWidget* WexoStrokePaletteRoot::chosenFace() const {
  return faceByLayers(vector_, raster_);
}

}  // namespace brenlow
