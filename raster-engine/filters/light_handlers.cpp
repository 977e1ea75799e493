#include "raster-engine/filters/light_handlers.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/filters/distort_args.h"

namespace photodoc::filters {

int plane_arg(const FilterArgs& args) {
  return static_cast<int>(std::clamp(std::round(raw_arg(args, "__plane")), 0.0, 7.0));
}

float short_seed_arg(const FilterArgs& args) {
  const double v = raw_arg(args, "seed");
  if (v < 1 || v > 4294967295.0) return 1;
  const std::uint32_t low = static_cast<std::uint32_t>(v) & 0xFFFFu;
  return low <= 1 ? 1.0f : static_cast<float>(low);
}

fast::LensFlareOptions lens_flare_args(const FilterSpec& spec, const FilterArgs& args) {
  fast::LensFlareOptions o;
  o.brightness = int_arg(spec, args, "brightness", 0, 300, 100);
  o.lens = int_arg(spec, args, "lens", 0, 3, 2);
  o.center_x = int_arg(spec, args, "center_x", 0, 100, 50);
  o.center_y = int_arg(spec, args, "center_y", 0, 100, 50);
  o.ghosts = int_arg(spec, args, "ghosts", 0, 12, 6);
  o.halo = int_arg(spec, args, "halo", 0, 200, 100);
  o.streaks = int_arg(spec, args, "streaks", 0, 16, 6);
  o.plane = plane_arg(args);
  return o;
}

fast::LightLeakOptions light_leak_args(const FilterSpec& spec, const FilterArgs& args) {
  fast::LightLeakOptions o;
  o.amount = int_arg(spec, args, "amount", 0, 100, 60);
  o.preset = int_arg(spec, args, "preset", 0, 4, 0);
  o.angle = int_arg(spec, args, "angle", -360, 360, 45);
  o.position = int_arg(spec, args, "position", 0, 100, 0);
  o.softness = int_arg(spec, args, "softness", 0, 100, 50);
  o.texture = int_arg(spec, args, "texture", 0, 100, 20);
  o.seed = short_seed_arg(args);
  o.plane = plane_arg(args);
  return o;
}

fast::GlitchOptions glitch_args(const FilterSpec& spec, const FilterArgs& args) {
  fast::GlitchOptions o;
  o.amount = int_arg(spec, args, "amount", 0, 100, 50);
  o.style = int_arg(spec, args, "style", 0, 3, 0);
  o.slices = int_arg(spec, args, "slices", 0, 64, 12);
  o.displacement = int_arg(spec, args, "displacement", 0, 200, 40);
  o.channel_shift = int_arg(spec, args, "channel_shift", 0, 100, 8);
  o.scanlines = int_arg(spec, args, "scanlines", 0, 100, 30);
  o.noise = int_arg(spec, args, "noise", 0, 100, 20);
  o.curvature = int_arg(spec, args, "curvature", 0, 100, 0);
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
