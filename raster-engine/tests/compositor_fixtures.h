#pragma once

// Small documents and a Cairo target for the compositor tests.

#include <cairo.h>

#include <memory>

#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/group_layer.h"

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
  ~Target() { cairo_surface_destroy(surface_); }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  void draw(RasterCompositor& c, const DivuzDocument& doc, CompositeOptions options = {}) {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    c.draw(cr, doc, options);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }
  Argb32 at(std::int32_t x, std::int32_t y) const {
    const auto* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const Argb32*>(data + static_cast<std::size_t>(y) * stride)[x];
  }
  cairo_surface_t* surface() const { return surface_; }

 private:
  cairo_surface_t* surface_;
};

}  // namespace photodoc::testing
