/*
 * Turns the loosely typed arguments of three plane-dependent filters into the option structs their
 * kernels take, and wraps each kernel in a handler of one common signature. A handler builds its
 * options afresh on each call, passes them on with the views and the rect, and returns the
 * kernel's result and error text unchanged. The filters' own settings go through rounded_param
 * with the spec, while the plane index and the seed are read raw and limited here.
 */
#include "raster-engine/filters/light_handlers.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/filters/distort_args.h"

namespace photodoc::filters {

int plane_arg(const FilterArgs& args) {
  // Rounding comes before the clamp, so 2.6 selects plane 3 and 7.4 stays at 7; the result fits an
  // int in every clamped case.
  return static_cast<int>(std::clamp(std::round(raw_arg(args, "__plane")), 0.0, 7.0));
}

float short_seed_arg(const FilterArgs& args) {
  const double v = raw_arg(args, "seed");
  // The range test must come before the cast, since converting a double outside the range of
  // uint32 is undefined.
  if (v < 1 || v > 4294967295.0) return 1;
  // Seeds that differ by a multiple of 65536 give the same pattern: 70000 and 4464 both yield
  // 4464. 65536 and 65537 leave 0 and 1 and so both become 1. Sixteen bits are exact in a float.
  const std::uint32_t low = static_cast<std::uint32_t>(v) & 0xFFFFu;
  return low <= 1 ? 1.0f : static_cast<float>(low);
}

fast::LensFlareOptions lens_flare_args(const FilterSpec& spec, const FilterArgs& args) {
  fast::LensFlareOptions o;
  o.brightness = rounded_param(spec, args, "brightness");
  o.lens = rounded_param(spec, args, "lens");
  o.center_x = rounded_param(spec, args, "center_x");
  o.center_y = rounded_param(spec, args, "center_y");
  o.ghosts = rounded_param(spec, args, "ghosts");
  o.halo = rounded_param(spec, args, "halo");
  o.streaks = rounded_param(spec, args, "streaks");
  o.plane = plane_arg(args);
  return o;
}

fast::LightLeakOptions light_leak_args(const FilterSpec& spec, const FilterArgs& args) {
  fast::LightLeakOptions o;
  o.amount = rounded_param(spec, args, "amount");
  o.preset = rounded_param(spec, args, "preset");
  o.angle = rounded_param(spec, args, "angle");
  o.position = rounded_param(spec, args, "position");
  o.softness = rounded_param(spec, args, "softness");
  o.texture = rounded_param(spec, args, "texture");
  // The seed bypasses rounded_param, so it is cut to 16 bits rather than held to a range of the
  // spec.
  o.seed = short_seed_arg(args);
  o.plane = plane_arg(args);
  return o;
}

fast::GlitchOptions glitch_args(const FilterSpec& spec, const FilterArgs& args) {
  fast::GlitchOptions o;
  o.amount = rounded_param(spec, args, "amount");
  o.style = rounded_param(spec, args, "style");
  o.slices = rounded_param(spec, args, "slices");
  o.displacement = rounded_param(spec, args, "displacement");
  o.channel_shift = rounded_param(spec, args, "channel_shift");
  o.scanlines = rounded_param(spec, args, "scanlines");
  o.noise = rounded_param(spec, args, "noise");
  o.curvature = rounded_param(spec, args, "curvature");
  o.seed = short_seed_arg(args);
  o.plane = plane_arg(args);
  return o;
}

}  // namespace photodoc::filters

namespace photodoc::fast {

bool lens_flare_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                         const filters::FilterSpec& spec, std::string* error) {
  return lens_flare_u8(s, d, rect, filters::lens_flare_args(spec, args), error);
}

bool light_leak_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                         const filters::FilterSpec& spec, std::string* error) {
  return light_leak_u8(s, d, rect, filters::light_leak_args(spec, args), error);
}

bool glitch_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                     const filters::FilterSpec& spec, std::string* error) {
  return glitch_u8(s, d, rect, filters::glitch_args(spec, args), error);
}

}  // namespace photodoc::fast
