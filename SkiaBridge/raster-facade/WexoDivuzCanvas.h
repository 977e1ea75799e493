#pragma once

// What the raster model requires of the canvas it binds its document to: the
// binding itself and the five refreshes that follow a change of the document.
// WexoSkiaView is the canvas; the model holds it weakly.

#include <cstdint>
#include <functional>
#include <memory>

namespace photodoc {
class DivuzDocument;
class RasterCompositor;
}

namespace skiabridge {

class WexoDivuzModel;

class WexoDivuzCanvas {
 public:
  virtual ~WexoDivuzCanvas() = default;

  // The raster document the canvas shows, or null.
  virtual photodoc::DivuzDocument* divuzDocument() const = 0;
  virtual void bindDivuzDocument(photodoc::DivuzDocument* document) = 0;
  virtual void unbindDivuzDocument() = 0;
  virtual void divuzSetModel(std::weak_ptr<WexoDivuzModel> model) = 0;
  // The document's paths scene (owned by the model), or null.
  virtual void divuzSetPathsScene(void* paths) = 0;

  // A rectangle in document pixels (x, y, width, height) changed.
  virtual void divuzDocumentDidChange(double x, double y, double width, double height) = 0;
  virtual void divuzSelectionOnlyDidChange() = 0;
  // The selection outline was shown or hidden; the selection is unchanged.
  virtual void divuzSelectionDisplayDidChange() {}
  virtual void divuzLayerPropsDidChange() = 0;
  virtual void divuzLayerBoundsDidChange() = 0;
  virtual void divuzDocumentDidChangeStructure() = 0;

  // The compositor that shows live previews, or null when the canvas has none.
  virtual photodoc::RasterCompositor* divuzPreviewCompositor() { return nullptr; }
  // A live preview changed: the document picture must be drawn again.
  virtual void divuzPreviewDidChange() {}
  // Something the canvas draws over the document changed (the active layer).
  virtual void divuzSetNeedsRender() {}
  // The part of the document the canvas shows, in document pixels (x, y,
  // width, height); false when the canvas cannot tell.
  virtual bool divuzVisibleDocumentRect(double* /*rect4*/) const { return false; }
  // A dialog's point pick (the Levels eyedroppers): every press of the
  // raster road goes to `handler` with the document pixel under it and the
  // press flags; an empty handler removes it. False where the canvas takes
  // no point picks.
  virtual bool divuzSetPointPickHandler(std::function<void(std::int64_t x, std::int64_t y, std::uint64_t flags)>) {
    return false;
  }
  // The canvas's size in device pixels; 0 when unknown.
  virtual double divuzBackingPixels() const { return 0; }
};

}  // namespace skiabridge
