#pragma once

// What the canvas asks of the compositor that draws a bound raster document.
// The canvas talks to this interface only and gets its instance from
// make_divuz_compositor(), so the compositor behind it can be exchanged
// without touching the canvas or the raster model.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/irect.h"

class DivuzCompositor {
 public:
  virtual ~DivuzCompositor() = default;

  // Every tile of every layer and of the composite is stale.
  virtual void structure_changed() = 0;
  // Only the selection changed: cached composites go, layer tiles stay.
  virtual void selection_changed() = 0;
  // Opacity, blend mode, visibility or offsets of layers changed.
  virtual void layer_props_changed() = 0;
  // Pixels of `layer_id` changed inside `rect` (document pixels); an empty
  // rectangle stands for the whole surface.
  virtual void layer_visit(std::uint64_t layer_id, const photodoc::IRect& rect) = 0;
  // Drops what is kept for layers that left the document.
  virtual void prune_layer_surfaces(const photodoc::DivuzDocument& document) = 0;
  // Counts every change above; a frame recorded at one generation is current
  // while the generation holds.
  virtual std::uint64_t generation() const = 0;

  // Paints the composite over the page rectangle (0, 0, width, height) of
  // `cr`'s user space, which is document pixels; `nearest` samples without
  // smoothing (a magnified camera).
  virtual void draw(cairo_t* cr, const photodoc::DivuzDocument& document, bool nearest) = 0;
};

std::unique_ptr<DivuzCompositor> make_divuz_compositor();
// Replaces what make_divuz_compositor() makes; an empty factory restores the
// flattening compositor.
void set_divuz_compositor_factory(std::function<std::unique_ptr<DivuzCompositor>()> factory);

// The transparency checkerboard over `rect` in `cr`'s user space with square
// cells of `cell` units: light grey top-left and bottom-right, white the others.
void draw_checkerboard(cairo_t* cr, double x, double y, double width, double height, double cell);
