#pragma once

// What the raster facade's preview benchmarks share: a canvas with a real
// compositor and no window, standing for a view of `viewPixels` backing
// pixels over `visible` (document pixels), and a photo-like fill of a
// layer with its crops written as binary PPM for the peer programs.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "platform/atomic_file.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/pixel_layer.h"

namespace skiabridge {

class HeadlessCanvas : public WexoDivuzCanvas {
 public:
  photodoc::DivuzDocument* shown = nullptr;
  photodoc::RasterCompositor compositor;
  int previewChanges = 0;
  double viewPixels = 2560.0 * 1440.0;
  // x, y, width, height; a zero width reports no visible area.
  double visible[4] = {0, 0, 0, 0};

  double divuzBackingPixels() const override { return viewPixels; }
  bool divuzVisibleDocumentRect(double* rect) const override {
    if (visible[2] <= 0) return false;
    for (int i = 0; i < 4; ++i) rect[i] = visible[i];
    return true;
  }
  photodoc::DivuzDocument* divuzDocument() const override { return shown; }
  void bindDivuzDocument(photodoc::DivuzDocument* document) override { shown = document; }
  void unbindDivuzDocument() override { shown = nullptr; }
  void divuzSetModel(std::weak_ptr<WexoDivuzModel>) override {}
  void divuzSetPathsScene(void*) override {}
  void divuzDocumentDidChange(double, double, double, double) override {}
  void divuzSelectionOnlyDidChange() override {}
  void divuzLayerPropsDidChange() override {}
  void divuzLayerBoundsDidChange() override {}
  void divuzDocumentDidChangeStructure() override {}
  photodoc::RasterCompositor* divuzPreviewCompositor() override { return &compositor; }
  void divuzPreviewDidChange() override { ++previewChanges; }
};

// Every plane of the layer filled with a photo-like pattern.
inline void fill_photo_like(photodoc::PixelLayer& layer) {
  for (std::size_t k = 0; k < layer.planes.size(); ++k) {
    photodoc::Plane8& plane = layer.planes[k];
    for (int y = 0; y < plane.rows; ++y) {
      std::uint8_t* row = plane.row(y);
      for (int x = 0; x < plane.cols; ++x)
        row[x] = static_cast<std::uint8_t>((x / 7 + y / 5 + static_cast<int>(k) * 40 + (x * y) % 17) & 255);
    }
  }
}

// The first three planes inside (x0, y0, w, h) as a binary PPM.
inline bool write_ppm_crop(const photodoc::PixelLayer& layer, const std::filesystem::path& path, int x0, int y0, int w,
                           int h) {
  std::string text = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  text.reserve(text.size() + static_cast<std::size_t>(w) * h * 3);
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      for (int k = 0; k < 3; ++k) text.push_back(static_cast<char>(layer.planes[static_cast<std::size_t>(k)].row(y)[x]));
  return platform::write_file_atomically(path, text);
}

}  // namespace skiabridge
