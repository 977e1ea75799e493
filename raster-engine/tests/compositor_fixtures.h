#pragma once

// Small documents and a Cairo target for the compositor tests.

#include <cairo.h>

#include <memory>

#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/group_layer.h"
#include "vector-engine/render/cairo_objects.h"

namespace photodoc::testing {

// An RGB document whose only layer (the white Background) is removed.
inline std::unique_ptr<DivuzDocument> empty_rgb(std::int32_t height, std::int32_t width) {
  auto doc = DivuzDocument::create(Mode::RGB, height, width, true);
  while (!doc->layers.roots.empty()) doc->layers.take(doc->layers.roots.back()->id);
  return doc;
}

// A pixel layer of one colour over `rect` (opaque unless `alpha` says so),
// put on top of `parent` (0: the roots).
inline PixelLayer* solid_layer(DivuzDocument& doc, const IRect& rect, std::uint8_t r,
                               std::uint8_t g, std::uint8_t b, std::uint8_t alpha = 255,
                               std::uint64_t parent = 0) {
  auto layer = std::make_unique<PixelLayer>();
  layer->allocate_planes(rect, 3, true, 0, alpha);
  layer->planes[0].fill(r);
  layer->planes[1].fill(g);
  layer->planes[2].fill(b);
  PixelLayer* raw = layer.get();
  std::unique_ptr<Layer> owned = std::move(layer);
  doc.layers.insert(owned, parent, -1);
  return raw;
}

inline GroupLayer* group_layer(DivuzDocument& doc, std::uint64_t parent = 0) {
  auto group = std::make_unique<GroupLayer>();
  GroupLayer* raw = group.get();
  std::unique_ptr<Layer> owned = std::move(group);
  doc.layers.insert(owned, parent, -1);
  return raw;
}

// A document-sized ARGB32 target drawn at 1:1.
class Target {
 public:
  Target(std::int32_t width, std::int32_t height)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {}

  void draw(RasterCompositor& c, const DivuzDocument& doc, CompositeOptions options = {}) {
    {
      const svgscene::cairo::Context cr = context();
      cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
      cairo_paint(cr.get());
      cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
      c.draw(cr.get(), doc, options);
    }
    cairo_surface_flush(surface_.get());
  }
  Argb32 at(std::int32_t x, std::int32_t y) const {
    const auto* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    return reinterpret_cast<const Argb32*>(data + static_cast<std::size_t>(y) * stride)[x];
  }
  cairo_surface_t* surface() const { return surface_.get(); }
  // A context drawing onto the target at 1:1; flush the surface once it went.
  svgscene::cairo::Context context() const { return svgscene::cairo::Context(cairo_create(surface_.get())); }

 private:
  svgscene::cairo::Surface surface_;
};

}  // namespace photodoc::testing
