#pragma once

// The Gradient palette's root: it owns the palette's gradient model for as
// long as it lives and gives each active document window a palette view of
// its own over that model; without a window the view is disabled. Main thread.

#include "Brenlow/models/gradients/WexoGradientVM.h"
#include "Brenlow/palettes/WexoPaletteFacesRoot.h"

namespace brenlow {

class WexoGradientPaletteView;

class WexoGradientPaletteRoot : public WexoPaletteFacesRoot {
 public:
  explicit WexoGradientPaletteRoot(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoGradientPaletteRoot() override;

  WexoGradientVM& model() { return vm_; }
  WexoGradientPaletteView* view() const { return view_; }

 protected:
  void makeFaces(const std::shared_ptr<WexoWindowSession>& doc) override;
  void dropFaces() override { view_ = nullptr; }
  QWidget* chosenFace() const override;

 private:
  WexoPaletteManager& manager_;
  WexoGradientVM vm_;
  WexoGradientPaletteView* view_ = nullptr;
};

}  // namespace brenlow
