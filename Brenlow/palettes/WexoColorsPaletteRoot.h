#pragma once

// The Colors palette: with an active document window it shows the raster
// face while the window holds a raster document and the vector face on the
// window's info-panel model otherwise, choosing again whenever that model
// changes; another window gets faces of its own, with fresh state. Without
// a window it shows the vector face on the spare model, disabled. Main
// thread only.

#include <cstdint>
#include <memory>

#include "Brenlow/palettes/WexoPaletteFacesRoot.h"

namespace brenlow {

class SVGInfoPanelVM;
class WexoColorsPaletteView;
class WexoDivuzColorsPaletteView;
class WexoWindowSession;
class WexoPaletteManager;

class WexoColorsPaletteRoot : public WexoPaletteFacesRoot {
 public:
  explicit WexoColorsPaletteRoot(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoColorsPaletteRoot() override;

  WexoColorsPaletteView* vectorFace() const { return vector_; }
  // None without a document window.
  WexoDivuzColorsPaletteView* rasterFace() const { return raster_; }

 protected:
  void makeFaces(const std::shared_ptr<WexoWindowSession>& doc) override;
  void dropFaces() override;
  QWidget* chosenFace() const override;

 private:
  std::shared_ptr<SVGInfoPanelVM> vm_;
  std::uint64_t vm_observer_ = 0;
  WexoColorsPaletteView* vector_ = nullptr;
  WexoDivuzColorsPaletteView* raster_ = nullptr;
};

}  // namespace brenlow
