#pragma once

// What the destructive filter roads and the previews decide alike: which
// filters blur premultiplied, which planes pass through, the paper byte of
// a plane, where a layer grows, and the coverage under which filtered values
// replace old ones.

#include <cstdint>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/filters/kernel_request.h"

namespace photodoc::filters {

// The blur family: alpha is filtered with colour premultiplied by it.
bool is_premultiplied_filter(const std::string& id);

// Planes a filter copies unchanged: plane_index counts colour planes from 0,
// the alpha plane being is_alpha.
bool passes_through(const std::string& id, bool is_alpha, std::int32_t plane_index, std::int32_t colour_planes,
                    Mode mode);

// Find Edges and Trace Contour: colour results are inverted before blending.
bool inverts_colour_result(const std::string& id);

// Denoise and Reduce JPEG Artifacts work on the 8-pixel coding grid of the
// plane they are handed: a crop of the layer must start on that grid.
bool keeps_block_grid(const std::string& id);

// The byte standing for paper in colour plane k: the arguments' background
// byte k when given, else the mode's white.
std::uint8_t plane_background(const DivuzDocument& doc, const FilterArgs& args, std::int32_t k);

// "Could not complete the … command because the document is in … mode
// (filters need …)".
std::string mode_refusal(const FilterSpec& spec, Mode mode);

// The layer's pixels a filter may change: its bounds cut by the selection's
// bounds when there is a selection.
IRect filter_target(const DivuzDocument& doc, const PixelLayer& layer);

// True when an alpha sample within `margin` of the plane's edge is not 0:
// a filter spreading that far would be cut off at the edge.
bool alpha_reaches_border(const Plane8& alpha, std::int32_t margin);
bool alpha_reaches_border(const Plane16& alpha, std::int32_t margin);

// The rect a layer must cover so that a filter of growth `margin` on
// `target` loses nothing past its edge; empty when it need not grow (no
// margin, no alpha, the Background, or transparent edges). United with the
// layer bounds otherwise.
IRect growth_rect(const DivuzDocument& doc, const PixelLayer& layer, const IRect& target, std::int32_t margin);

// Y = (77 R + 151 G + 28 B + 128) >> 8 of three planes of one size; empty on
// a size mismatch or when memory runs out.
Plane8 luminance_of(const Plane8& r, const Plane8& g, const Plane8& b);

// c (c a + 127) / 255 over the whole plane; and back inside `rect` of
// `colour` with the filtered alpha: 0 where alpha is 0, else
// min(255, (c 255 + a / 2) / a).
void premultiply8(Plane8& colour, const Plane8& alpha);
void unpremultiply8(const fast::View8& colour, const fast::View8& alpha, std::int32_t rows, std::int32_t cols);
void premultiply16(Plane16& colour, const Plane16& alpha);
// The same products written to `out` (allocated to the plane's size when
// it holds none), `colour` left as it is: one plane serves every channel.
// False when `out` could not be allocated.
bool premultiply8(const Plane8& colour, const Plane8& alpha, Plane8& out);
bool premultiply16(const Plane16& colour, const Plane16& alpha, Plane16& out);

// A zeroed plane for a kernel's result, its pages backed in row bands before
// the kernel runs: kernels write in column strips, and a fresh mapping
// faulted from every strip at once costs more than the filter. Empty when
// memory runs out.
Plane8 result_plane8(std::int32_t rows, std::int32_t cols);
Plane16 result_plane16(std::int32_t rows, std::int32_t cols);

// The weights (0…255) of a document rect with which filtered values replace
// old ones: the selection's coverage (255 everywhere without a selection;
// 0 outside the canvas when `canvas_only`), scaled by the channel mask.
class Coverage {
 public:
  // False when the weights needed a plane and memory ran out.
  bool build(const DivuzDocument& doc, const ChannelMask& mask, const IRect& rect, bool canvas_only);
  // Row i of the rect; null when every weight is 255.
  const std::uint8_t* row(std::int32_t i) const { return rows_ == nullptr ? nullptr : rows_ + i * stride_; }
  const std::uint8_t* rows() const { return rows_; }
  std::int64_t stride() const { return stride_; }

 private:
  Plane8 plane_;
  const std::uint8_t* rows_ = nullptr;
  std::int64_t stride_ = 0;
};

// Blends a rect-sized result into `rect` of a plane under the coverage.
void blend_into(const fast::View8& plane, const IRect& rect, const fast::View8& result, const Coverage& coverage);
void blend_into(const fast::View16& plane, const IRect& rect, const fast::View16& result, const Coverage& coverage);

}  // namespace photodoc::filters
