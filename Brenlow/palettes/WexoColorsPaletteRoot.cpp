#include "Brenlow/palettes/WexoColorsPaletteRoot.h"

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/models/menus/WexoDocState.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/models/palettes/palette_fallback_models.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/palettes/WexoColorsPaletteView.h"
#include "Brenlow/palettes/WexoDivuzColorsPaletteView.h"

namespace brenlow {

WexoColorsPaletteRoot::WexoColorsPaletteRoot(WexoPaletteManager& manager, QWidget* parent)
    : WexoPaletteFacesRoot(manager, parent) {
  setObjectName("wexo.colors");
  // One width for both faces, so the palette window need not change size
  // when the window's kind does; the narrower vector face sits at the left.
  setFixedWidth(WexoDivuzColorsPaletteView::kWidth);
  follow();
}

WexoColorsPaletteRoot::~WexoColorsPaletteRoot() { dropFaces(); }

void WexoColorsPaletteRoot::dropFaces() {
  if (vm_) vm_->remove_observer(vm_observer_);
  vm_.reset();
  vector_ = nullptr;
  raster_ = nullptr;
}

void WexoColorsPaletteRoot::makeFaces(const std::shared_ptr<WexoWindowSession>& doc) {
  if (!doc) {
    // The spare model lives for the process; nothing can be sent from it.
    std::shared_ptr<SVGInfoPanelVM> spare(&fallbackInfoPanelVM(), [](SVGInfoPanelVM*) {});
    vector_ = new WexoColorsPaletteView(spare, this);
    vector_->setEnabled(false);
    addWidget(vector_);
    return;
  }
  vm_ = doc->palettes().svg_info_panel_sui_vm();
  vector_ = new WexoColorsPaletteView(vm_, this);
  raster_ = new WexoDivuzColorsPaletteView(doc, vm_, this);
  addWidget(vector_);
  addWidget(raster_);
  // The window's paint texts change when it opens or closes a raster document.
  vm_observer_ = vm_->add_observer(chooseFaceLater());
}

QWidget* WexoColorsPaletteRoot::chosenFace() const {
  std::shared_ptr<WexoWindowSession> doc = shownDoc();
  const bool divuz = raster_ && doc && doc->document().doc_state_memo().current().isDivuz;
  return divuz ? static_cast<QWidget*>(raster_) : vector_;
}

}  // namespace brenlow
