/*
 * Turns a filter's named parameters into the typed option records that the painterly kernels take.
 * The four readers work alike and independently: each starts from a record's defaults, then looks
 * up one key per field, through find_param for real values and rounded_param for whole-number
 * choices. They share no state, and the two records with a seed get it from one helper, so equal
 * arguments give the same seed in both.
 */
#include "raster-engine/filters/painterly_args.h"

#include <cmath>

namespace photodoc::filters {

namespace {

// "seed": 1 unless a finite value in 1..4294967295, which is truncated.
std::uint32_t painterly_seed(const FilterSpec& spec, const FilterArgs& args) {
  const double v = find_param(spec, args, "seed");
  // This test has to come before the cast, because converting a NaN or an out-of-range double to
  // an unsigned integer is undefined. Zero and fractions below 1 also end up as 1, while 7.9
  // passes and is cut to 7.
  if (!std::isfinite(v) || v < 1 || v > 4294967295.0) return 1;
  return static_cast<std::uint32_t>(v);
}

}  // namespace

fast::OilPaintOptions oil_paint_args(const FilterSpec& spec, const FilterArgs& args) {
  fast::OilPaintOptions o;
  o.stylization = find_param(spec, args, "stylization");
  o.cleanliness = find_param(spec, args, "cleanliness");
  o.scale = find_param(spec, args, "scale");
  o.bristle_detail = find_param(spec, args, "bristle_detail");
  o.lighting_angle = find_param(spec, args, "lighting_angle");
  o.shine = find_param(spec, args, "shine");
  o.seed = painterly_seed(spec, args);
  return o;
}

fast::CartoonOptions cartoon_args(const FilterSpec& spec, const FilterArgs& args) {
  fast::CartoonOptions o;
  o.smoothing = find_param(spec, args, "smoothing");
  o.levels = rounded_param(spec, args, "levels");
  o.softness = find_param(spec, args, "softness");
  o.edge_strength = find_param(spec, args, "edge_strength");
  o.edge_width = find_param(spec, args, "edge_width");
  return o;
}

fast::XDoGOptions line_art_args(const FilterSpec& spec, const FilterArgs& args) {
  fast::XDoGOptions o;
  o.style = rounded_param(spec, args, "style");
  o.sigma = find_param(spec, args, "sigma");
  o.k = find_param(spec, args, "k");
  o.sharpness = find_param(spec, args, "sharpness");
  // The parameter counts in 8-bit levels and the record in fractions of full scale, so 51 becomes
  // 0.2.
  o.threshold = find_param(spec, args, "threshold") / 255;
  o.phi = find_param(spec, args, "phi");
  o.tone = find_param(spec, args, "tone");
  return o;
}

fast::WatercolorOptions watercolor_args(const FilterSpec& spec, const FilterArgs& args) {
  fast::WatercolorOptions o;
  o.smoothing = find_param(spec, args, "smoothing");
  o.wobble = find_param(spec, args, "wobble");
  o.wobble_scale = find_param(spec, args, "wobble_scale");
  o.edge_darkening = find_param(spec, args, "edge_darkening");
  o.granulation = find_param(spec, args, "granulation");
  o.paper_scale = find_param(spec, args, "paper_scale");
  o.seed = painterly_seed(spec, args);
  return o;
}

}  // namespace photodoc::filters
