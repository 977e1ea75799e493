#pragma once

// A canvas stand-in for tests of the raster facade and the commands above
// it: it owns a real compositor, so live previews install as they would on
// screen, and counts preview redraws.

#include <memory>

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
};

}  // namespace skiabridge
