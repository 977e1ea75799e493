#pragma once

// The Layers palette's one slot for both kinds of window: the raster face
// while the active document window holds a raster document, the vector
// face otherwise. Main thread only.

#include <QStackedWidget>

#include <cstdint>
#include <memory>

namespace brenlow {

class WexoDivuzLayersPaletteView;
class WexoPaletteManager;

class WexoLayersPaletteFaces : public QStackedWidget {
 public:
  WexoLayersPaletteFaces(WexoPaletteManager& manager, QWidget* vectorFace, QWidget* parent = nullptr);
  ~WexoLayersPaletteFaces() override;

  WexoDivuzLayersPaletteView* rasterFace() const { return raster_; }
  QWidget* vectorFace() const { return vector_; }
  void chooseFace();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  WexoPaletteManager& manager_;
  WexoDivuzLayersPaletteView* raster_ = nullptr;
  QWidget* vector_ = nullptr;
  std::uint64_t observer_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
