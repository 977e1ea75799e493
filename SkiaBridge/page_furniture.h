#pragma once

// The page furniture a canvas frame draws around and over the document:
// transparency checkerboard, page shadow, border and margin, the grid, the
// guides and the pixel grid. Everything is drawn in device pixels: world
// points go through the camera `m` here, and widths are view points times
// the backing scale, so lines keep their screen size at every zoom.

#include <cairo.h>

#include <string>

#include "SkiaBridge/values/WexoCanvasViewOptions.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"

namespace skiabridge {

// What every piece needs: the camera (world to device pixels), the backing
// scale, the drawable size in device pixels and the page rectangle in world
// units.
struct FurnitureFrame {
  cairo_matrix_t m;
  double backing = 1;
  double width = 0;
  double height = 0;
  double wx = 0, wy = 0, ww = 0, wh = 0;
};

// A guide being dragged: drawn at `coord` instead of its stored position.
struct GuideOverride {
  bool active = false;
  std::string id;
  std::string kind;
  double coord = 0;
};

void drawTransparencyChecker(cairo_t* cr, const FurnitureFrame& f);
void drawPageShadow(cairo_t* cr, const FurnitureFrame& f);
void drawPageBorder(cairo_t* cr, const FurnitureFrame& f);
// Vector pages only; nothing when the margin leaves no rectangle.
void drawPageMargin(cairo_t* cr, const FurnitureFrame& f, double margin);
void drawGrid(cairo_t* cr, const FurnitureFrame& f, const WexoGridConfig& grid);
// The guide children of `layer`, whose own coordinates map to the world by
// `layer_world`.
void drawGuides(cairo_t* cr, const FurnitureFrame& f, const svgscene::Node& layer, const svgscene::Mat3& layer_world,
                const GuideOverride& dragged);
// Raster documents from 800 %: one device-pixel line per document pixel edge.
void drawPixelGrid(cairo_t* cr, const FurnitureFrame& f);

// The lines the grid draws, for tests and the drawing alike: device x of
// every vertical major line inside the page (empty when the spacing is below
// 2 or above 1e6 pixels).
std::vector<double> grid_major_xs(const FurnitureFrame& f, const WexoGridConfig& grid);

}  // namespace skiabridge
