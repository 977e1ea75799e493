#include "Brenlow/palettes/gradient/WexoGradientPaletteRoot.h"

#include "Brenlow/palettes/gradient/WexoGradientPaletteView.h"

namespace brenlow {

WexoGradientPaletteRoot::WexoGradientPaletteRoot(WexoPaletteManager& manager, QWidget* parent)
    : WexoPaletteFacesRoot(manager, parent), manager_(manager) {
  setObjectName("wexo.gradient.root");
  follow();
}

WexoGradientPaletteRoot::~WexoGradientPaletteRoot() {
  dropFaces();
  // The pages observe the model, which dies with this object before the
  // base class would delete them.
  while (QWidget* page = widget(0)) {
    removeWidget(page);
    delete page;
  }
}

void WexoGradientPaletteRoot::makeFaces(const std::shared_ptr<WexoWindowSession>& doc) {
  view_ = new WexoGradientPaletteView(manager_, vm_, doc, this);
  addWidget(view_);
}

QWidget* WexoGradientPaletteRoot::chosenFace() const { return view_; }

}  // namespace brenlow
