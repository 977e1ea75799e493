/*
 * Translates the dialog parameters of four blur filters into the option records their kernels
 * take. Each handler builds its record from the size of the whole source plane and hands it on
 * with the rectangle unchanged. Centres and extents therefore do not depend on which rectangle is
 * rendered, and pieces rendered separately share one geometry.
 */
#include "raster-engine/filters/optical_blur_handlers.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/filters/distort_args.h"

namespace photodoc::filters {

namespace {

// Fills only the centre, angle and blur that tilt-shift and iris have in common; the caller sets
// the rest of the record.
void place_field(const FilterSpec& spec, const FilterArgs& args, int width, int height, fast::SigmaField& f) {
  const double w = std::max(width, 1), h = std::max(height, 1);
  const auto p = [&](const char* key) { return find_param(spec, args, key); };
  // Percentages run over pixel indices, so the scale is the size minus 1: at width 101, 50 gives
  // column 50 and 100 gives the last column, 100.
  f.center_x = p("center_x") / 100 * (w - 1);
  f.center_y = p("center_y") / 100 * (h - 1);
  f.angle = p("angle");
  f.blur = p("blur");
}

}  // namespace

fast::RadialBlurOptions radial_blur_args(const FilterSpec& spec, const FilterArgs& args, int width, int height) {
  fast::RadialBlurOptions o;
  o.zoom = rounded_param(spec, args, "method") != 0 ? 1 : 0;
  // The value is narrowed to a byte, so the parameter's range has to stay within 0 to 255.
  o.quality = static_cast<std::uint8_t>(rounded_param(spec, args, "quality"));
  o.amount = find_param(spec, args, "amount");
  // A plane less than 2 pixels wide puts the centre at 0, whatever the percentage.
  o.center_x = find_param(spec, args, "center_x") * 0.01 * (width < 2 ? 0 : width - 1);
  o.center_y = find_param(spec, args, "center_y") * 0.01 * (height < 2 ? 0 : height - 1);
  return o;
}

fast::SigmaField tilt_shift_args(const FilterSpec& spec, const FilterArgs& args, int width, int height) {
  fast::SigmaField f;
  f.iris = 0;
  place_field(spec, args, width, height, f);
  // Band and feather are measured on the shorter side, so turning the image keeps their size: at
  // 1200 x 800 a band of 25 is 200 px.
  const double side = std::min(std::max(width, 1), std::max(height, 1));
  f.band = find_param(spec, args, "band") / 100 * side;
  f.feather = find_param(spec, args, "feather") / 100 * side;
  f.distortion = find_param(spec, args, "distortion") / 100;
  f.power = 2.0;
  f.inner = 0.7;
  return f;
}

fast::SigmaField iris_blur_args(const FilterSpec& spec, const FilterArgs& args, int width, int height) {
  fast::SigmaField f;
  f.iris = 1;
  place_field(spec, args, width, height, f);
  // The percentage describes the full diameter, hence the 0.5: 50 at width 800 gives a radius of
  // 200. The floor of 1 px keeps the radius above zero.
  f.radius_x = std::max(1.0, find_param(spec, args, "radius_x") / 100 * 0.5 * std::max(width, 1));
  f.radius_y = std::max(1.0, find_param(spec, args, "radius_y") / 100 * 0.5 * std::max(height, 1));
  // Roundness 100 gives 2, 50 gives 4 and 0 gives 6.
  f.power = 2 + 4 * (1 - find_param(spec, args, "roundness") / 100);
  f.inner = 1 - find_param(spec, args, "feather") / 100;
  return f;
}

fast::LensBlurOptions lens_blur_args(const FilterSpec& spec, const FilterArgs& args) {
  const auto number = [&](const char* key) { return find_param(spec, args, key); };
  const auto choice = [&](const char* key) { return rounded_param(spec, args, key); };
  fast::LensBlurOptions o;
  o.radius = number("radius");
  o.shape = choice("shape");
  o.curvature = number("curvature");
  o.rotation = number("rotation");
  o.depth_source = choice("depth_source");
  o.depth_channel = choice("depth_channel");
  o.focal_distance = number("focal_distance");
  // Switches arrive as numbers; 0.5 and above counts as on.
  o.invert = find_param(spec, args, "invert") >= 0.5 ? 1 : 0;
  o.brightness = number("brightness");
  o.threshold = number("threshold");
  o.noise_amount = number("noise_amount");
  o.gaussian = choice("noise_kind") == 1 ? 1 : 0;
  o.monochrome = find_param(spec, args, "noise_mono") >= 0.5 ? 1 : 0;
  const double seed = raw_arg(args, "seed");
  // The range is tested before the cast because converting an out-of-range double to an integer is
  // undefined. A fraction is cut off, so 7.9 becomes 7.
  o.seed = std::isfinite(seed) && seed >= 1 && seed <= 4294967295.0 ? static_cast<std::uint32_t>(seed) : 1592594638u;
  return o;
}

}  // namespace photodoc::filters

namespace photodoc::fast {

bool radial_blur_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                          const filters::FilterSpec& spec, std::string* error) {
  return radial_blur_u8(s, d, rect, filters::radial_blur_args(spec, args, s.cols, s.rows), error);
}

bool tilt_shift_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                         const filters::FilterSpec& spec, std::string* error) {
  // Shares its kernel with the iris handler; the record's iris flag tells the two apart.
  return field_blur_u8(s, d, rect, filters::tilt_shift_args(spec, args, s.cols, s.rows), error);
}

bool iris_blur_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                        const filters::FilterSpec& spec, std::string* error) {
  return field_blur_u8(s, d, rect, filters::iris_blur_args(spec, args, s.cols, s.rows), error);
}

bool lens_blur_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                        const filters::FilterSpec& spec, std::string* error) {
  return lens_blur_u8(s, d, rect, filters::lens_blur_args(spec, args), nullptr, error);
}

}  // namespace photodoc::fast
