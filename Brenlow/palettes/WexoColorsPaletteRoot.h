#pragma once

// The Colors palette: with an active document window it shows the raster
// face while the window holds a raster document and the vector face on the
// window's info-panel model otherwise, choosing again whenever that model
// changes; another window gets faces of its own, with fresh state. Without
// a window it shows the vector face on the spare model, disabled. Main
// thread only.

#include <QStackedWidget>

#include <cstdint>
#include <memory>

namespace brenlow {

class SVGInfoPanelVM;
class WexoColorsPaletteView;
class WexoDivuzColorsPaletteView;
class WexoDocManager;
class WexoPaletteManager;

class WexoColorsPaletteRoot : public QStackedWidget {
 public:
  explicit WexoColorsPaletteRoot(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoColorsPaletteRoot() override;

  WexoColorsPaletteView* vectorFace() const { return vector_; }
  // None without a document window.
  WexoDivuzColorsPaletteView* rasterFace() const { return raster_; }
  // Builds the faces for the active window when it changed, then picks one.
  void follow();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build_faces(const std::shared_ptr<WexoDocManager>& doc);
  void choose_face();

  WexoPaletteManager& manager_;
  std::uint64_t manager_observer_ = 0;
  bool built_ = false;
  std::weak_ptr<WexoDocManager> shown_doc_;
  bool shows_doc_ = false;
  std::shared_ptr<SVGInfoPanelVM> vm_;
  std::uint64_t vm_observer_ = 0;
  WexoColorsPaletteView* vector_ = nullptr;
  WexoDivuzColorsPaletteView* raster_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
