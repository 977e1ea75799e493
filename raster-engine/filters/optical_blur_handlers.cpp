#include "raster-engine/filters/optical_blur_handlers.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/filters/distort_args.h"

namespace photodoc::filters {

namespace {

// min(v, 100) / 100 for a positive v, else 0 (NaN too).
double fraction(double v) { return v > 0 ? std::min(v, 100.0) / 100 : 0; }

void place_field(const FilterSpec& spec, const FilterArgs& args, int width, int height, fast::SigmaField& f) {
  const double w = std::max(width, 1), h = std::max(height, 1);
  const auto p = [&](const char* key) { return find_param(spec, args, key); };
  f.center_x = fraction(p("center_x")) * (w - 1);
  f.center_y = fraction(p("center_y")) * (h - 1);
  const double angle = p("angle");
  f.angle = std::isfinite(angle) ? angle : 0;
  const double blur = p("blur");
  f.blur = blur > 0 ? std::min(blur, 500.0) : 0;
}

}  // namespace

fast::RadialBlurOptions radial_blur_args(const FilterSpec& spec, const FilterArgs& args, int width, int height) {
  fast::RadialBlurOptions o;
  o.zoom = int_arg(spec, args, "method", 0, 1, 0) != 0 ? 1 : 0;
  o.quality = static_cast<std::uint8_t>(int_arg(spec, args, "quality", 0, 2, 1));
  o.amount = find_param(spec, args, "amount");
  o.center_x = find_param(spec, args, "center_x") * 0.01 * (width < 2 ? 0 : width - 1);
  o.center_y = find_param(spec, args, "center_y") * 0.01 * (height < 2 ? 0 : height - 1);
  return o;
}

fast::SigmaField tilt_shift_args(const FilterSpec& spec, const FilterArgs& args, int width, int height) {
  fast::SigmaField f;
  f.iris = 0;
  place_field(spec, args, width, height, f);
  const double side = std::min(std::max(width, 1), std::max(height, 1));
  f.band = fraction(find_param(spec, args, "band")) * side;
  f.feather = fraction(find_param(spec, args, "feather")) * side;
  const double distortion = find_param(spec, args, "distortion");
  f.distortion = distortion > -100 ? std::clamp(distortion, -100.0, 100.0) / 100 : -1;
  f.power = 2.0;
  f.inner = 0.7;
  return f;
}

fast::SigmaField iris_blur_args(const FilterSpec& spec, const FilterArgs& args, int width, int height) {
  fast::SigmaField f;
  f.iris = 1;
  place_field(spec, args, width, height, f);
  const auto radius = [](double v) { return v > 1 ? std::min(v, 100.0) / 100 : 0.01; };
  f.radius_x = std::max(1.0, radius(find_param(spec, args, "radius_x")) * 0.5 * std::max(width, 1));
  f.radius_y = std::max(1.0, radius(find_param(spec, args, "radius_y")) * 0.5 * std::max(height, 1));
  const double roundness = find_param(spec, args, "roundness");
  f.power = roundness > 0 ? 2 + 4 * (1 - std::min(roundness, 100.0) / 100) : 6;
  const double feather = find_param(spec, args, "feather");
  f.inner = feather > 0 ? 1 - std::min(feather, 100.0) / 100 : 1;
  return f;
}

fast::LensBlurOptions lens_blur_args(const FilterSpec& spec, const FilterArgs& args) {
  const auto number = [&](const char* key, double hi) {
    const double v = find_param(spec, args, key);
    return std::isfinite(v) ? std::clamp(v, 0.0, hi) : 0.0;
  };
  const auto choice = [&](const char* key, int hi) {
    const double v = find_param(spec, args, key);
    return std::isfinite(v) ? static_cast<std::int32_t>(std::clamp(std::floor(v + 0.5), 0.0, static_cast<double>(hi))) : 0;
  };
  fast::LensBlurOptions o;
  o.radius = number("radius", 100);
  o.shape = choice("shape", 6);
  o.curvature = number("curvature", 100);
  const double rotation = find_param(spec, args, "rotation");
  o.rotation = std::isfinite(rotation) ? rotation : 0;
  o.depth_source = choice("depth_source", 3);
  o.depth_channel = choice("depth_channel", 15);
  o.focal_distance = number("focal_distance", 255);
  o.invert = find_param(spec, args, "invert") >= 0.5 ? 1 : 0;
  o.brightness = number("brightness", 100);
  o.threshold = number("threshold", 255);
  o.noise_amount = number("noise_amount", 100);
  o.gaussian = choice("noise_kind", 1) == 1 ? 1 : 0;
  o.monochrome = find_param(spec, args, "noise_mono") >= 0.5 ? 1 : 0;
  const double seed = raw_arg(args, "seed");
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
