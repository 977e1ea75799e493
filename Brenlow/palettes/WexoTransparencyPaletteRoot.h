#pragma once

// The Transparency palette: one frame for both faces. With an active
// document window it shows the raster face while the window's raster
// Layers model holds a document and the vector face on the window's
// info-panel model otherwise, following the model's changes; another window
// gets faces of its own, with fresh state. Without a window it shows the
// vector face on the spare info-panel model, disabled. Main thread only.

#include <QStackedWidget>

#include <cstdint>
#include <memory>

namespace brenlow {

class WexoDivuzLayersVM;
class WexoDivuzTransparencyView;
class WexoDocManager;
class WexoPaletteManager;
class WexoTransparencyView;

class WexoTransparencyPaletteRoot : public QStackedWidget {
 public:
  explicit WexoTransparencyPaletteRoot(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoTransparencyPaletteRoot() override;

  WexoTransparencyView* vectorFace() const { return vector_; }
  // None without a document window.
  WexoDivuzTransparencyView* rasterFace() const { return raster_; }
  // Builds the faces for the active window when it changed, then picks one.
  void follow();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build_faces(const std::shared_ptr<WexoDocManager>& doc);
  void choose_face();
  // The window's Layers model lists this window's document.
  void bind_layers();

  WexoPaletteManager& manager_;
  std::uint64_t manager_observer_ = 0;
  bool built_ = false;
  std::weak_ptr<WexoDocManager> shown_doc_;
  bool shows_doc_ = false;
  std::shared_ptr<WexoDivuzLayersVM> divuz_;
  std::uint64_t divuz_observer_ = 0;
  WexoTransparencyView* vector_ = nullptr;
  WexoDivuzTransparencyView* raster_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
