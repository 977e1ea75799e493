#pragma once

// A canvas stand-in for tests of the raster facade and the commands above
// it: it owns a real compositor, so live previews install as they would on
// screen, and counts preview redraws.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "raster-engine/compositor/raster_compositor.h"

namespace skiabridge {

class PreviewCanvas : public WexoDivuzCanvas {
 public:
  photodoc::DivuzDocument* shown = nullptr;
  photodoc::RasterCompositor compositor;
  int previewChanges = 0;
  // The part of the document on screen: x, y, width, height; none while
  // the width is 0.
  double visible[4] = {0, 0, 0, 0};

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
  bool divuzVisibleDocumentRect(double* rect4) const override {
    if (visible[2] <= 0) return false;
    for (int i = 0; i < 4; ++i) rect4[i] = visible[i];
    return true;
  }

  // What the canvas shows at 1:1, ARGB32 rows one after another (a shown
  // alpha channel or mask as grey), redrawn from scratch.
  std::vector<std::uint8_t> frame(const photodoc::DivuzDocument& document) {
    compositor.structure_changed();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, document.width, document.height);
    cairo_t* cr = cairo_create(surface);
    compositor.draw(cr, document, {});
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint8_t> out;
    for (int y = 0; data && y < document.height; ++y)
      out.insert(out.end(), data + y * stride, data + y * stride + 4 * document.width);
    cairo_surface_destroy(surface);
    return out;
  }
};

}  // namespace skiabridge
