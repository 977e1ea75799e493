#pragma once

// Corner effects (Stretch, Skew, Perspective, Distort): the source rectangle
// of one pixel layer (its selected part when there is a selection) is warped
// onto a quadrilateral and composited back over the layer as one History
// step, the selection warped along. The cut-and-paste compositing here is
// shared with the free transform of selected pixels. Main thread only; the
// warps run in row bands on the worker pool.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/document/selection.h"
#include "raster-engine/geometry/geometry_frame.h"
#include "raster-engine/geometry/geometry_kernels.h"

namespace photodoc {
class DivuzDocument;
class History;
class PixelLayer;
}  // namespace photodoc

namespace photodoc::geometry_ops {

// 0 "Stretch", 1 "Skew", 2 "Perspective", 3 "Distort", anything else "?"
// (warped like Distort).
const char* corner_effect_label(std::int32_t kind);

// `corners` holds eight document-pixel numbers, each corner its row then
// its column, top-left, top-right, bottom-right, bottom-left; null refuses
// with "no corners". `fill` holds the layer's background in plane values.
bool perspective_corners(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t kind,
                         const double* corners, Interp interp, const std::vector<std::uint8_t>& fill,
                         std::string* error);

// What the warp of the source pieces reads: the layer's source rectangle
// (document pixels), the destination box it lands in and the destination
// to source map in piece coordinates.
struct CornerPieces {
  const PixelLayer* layer = nullptr;
  const Selection* selection = nullptr;
  IRect source;
  IRect box;
  fast::GeoMap map;
  int sampling = fast::bicubic;
};

// Box-sized warped colour planes (edges repeat) and alpha (transparent
// outside), the alpha scaled by the selection's soft coverage. Sentences:
// "effect: allocation failed", "effect: bad plane".
bool warp_layer_pieces8(const CornerPieces& pieces, std::vector<Plane8>& colour, Plane8& alpha,
                        std::string* error);
// The same from the layer's 16-bit twins.
bool warp_layer_pieces16(const CornerPieces& pieces, std::vector<Plane16>& colour, Plane16& alpha,
                         std::string* error);

// Cuts the selected part of `source` out of the layer's planes (alpha lowered,
// or colour blended toward `fill` without alpha) and pastes the warped
// pieces, lying at `box`, over the layer. `bounds` is the layer's; planes
// are bounds-sized. The 16-bit form takes 16-bit fill values and keeps the
// 8-bit selection coverage for the cut.
void cut_and_paste8(std::vector<Plane8>& planes, Plane8* alpha, const IRect& bounds, const IRect& source,
                    const IRect& box, const Selection& selection, const std::vector<std::uint8_t>& fill,
                    const std::vector<Plane8>& warped, const Plane8& warped_alpha);
void cut_and_paste16(std::vector<Plane16>& planes, Plane16* alpha, const IRect& bounds, const IRect& source,
                     const IRect& box, const Selection& selection, const std::vector<std::uint16_t>& fill,
                     const std::vector<Plane16>& warped, const Plane16& warped_alpha);

// The selection's coverage of document pixel (row, col), 255 everywhere
// when nothing is selected.
std::uint8_t coverage_or_whole(const Selection& selection, std::int32_t row, std::int32_t col);

// Warp sampling for a document mode and an Interp: nearest for Bitmap and
// Indexed documents or Interp 0, bilinear for Interp 1, else bicubic.
int warp_sampling_for(const DivuzDocument& document, Interp interp);

// The 16-bit road: a 16-bit document whose layer has consistent twins and a
// current plane cache.
bool uses_deep_road(const DivuzDocument& document, const PixelLayer& layer);

}  // namespace photodoc::geometry_ops
