/*
 * Applies six hue, saturation and lightness curves to a layer, to three byte rows or to a preview.
 * Each route turns the parameters into one float colour function through curves_fn, then hands it,
 * or a byte function made from it, to a shared runner. The edit and the preview settle identity
 * curves first and the document mode second.
 */
#include "raster-engine/adjustments/hsl_curves.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/adjustments/colour_runners.h"
#include "raster-engine/adjustments/function_roads.h"
#include "raster-engine/adjustments/hsl_curves_fn.h"
#include "raster-engine/adjustments/surrogate_preview.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc::pixel_ops {

namespace {

const char* const kLabel = "HSL Curves";
const char* const kRgbOnly = "HSL Curves is available for RGB documents";

fast::ColorRowFn curves_fn(const HSLCurvesParams& params) {
  fast::HslCurvesSpec spec;
  // Only pointers go into the spec; hsl_curves_fn copies the curves before it returns, so the
  // result does not depend on the lifetime of params.
  for (int c = 0; c < 6; ++c) spec.curves[c] = params.curves[c];
  return fast::hsl_curves_fn(spec);
}

}  // namespace

HSLCurvesParams::HSLCurvesParams() {
  std::fill_n(curves[0], 256, 0.0f);
  // One fill covers curves 1 to 5 because the rows are contiguous; these multiply, so their
  // neutral value is 1.
  std::fill_n(curves[1], 5 * 256, 1.0f);
}

bool hsl_curves_is_identity(const HSLCurvesParams& params) {
  for (int c = 0; c < 6; ++c) {
    const float identity = c == 0 ? 0.0f : 1.0f;
    // Written as a negated comparison so that a NaN entry counts as a change.
    for (float v : params.curves[c])
      if (!(std::fabs(v - identity) <= 0.0001f)) return false;
  }
  return true;
}

void hsl_curves_row_fn(const HSLCurvesParams& params, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                       std::size_t n) {
  map_rgb_planes_u8(curves_fn(params), r, g, b, n);
}

bool hsl_curves(DivuzDocument& document, History& history, std::uint64_t layer_id, const HSLCurvesParams& params,
                std::string* err) {
  // Tested before the mode, so identity curves succeed on a document of any mode.
  if (hsl_curves_is_identity(params)) return true;
  if (document.mode != Mode::RGB) {
    set_error(err, kRgbOnly);
    return false;
  }
  const fast::ColorRowFn floats = curves_fn(params);
  return apply_rgb_triple(document, history, layer_id, byte_fn_of(floats), kLabel, err, &floats);
}

bool hsl_curves_preview(const DivuzDocument& document, std::uint64_t layer_id, const HSLCurvesParams& params,
                        const IRect& rect, IRect* out_rect, std::vector<Plane8>* out_planes,
                        std::optional<Plane8>* out_alpha, std::string* err) {
  *out_rect = {};
  // Cleared ahead of the early returns, so neither an identity nor a refused mode leaves planes of
  // an earlier preview behind.
  out_planes->clear();
  out_alpha->reset();
  if (hsl_curves_is_identity(params)) return true;
  if (document.mode != Mode::RGB) {
    set_error(err, kRgbOnly);
    return false;
  }
  return rgb_fn_preview(document, layer_id, byte_fn_of(curves_fn(params)), rect, out_rect, out_planes, out_alpha, err);
}

}  // namespace photodoc::pixel_ops
