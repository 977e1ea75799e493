/*
 * Turns the named numbers of a filter call into the option structs of the render kernels and runs
 * those kernels on 8-bit views. A reader in photodoc::filters fills one struct from the arguments;
 * the handlers in photodoc::fast pass it on with the views and the rect and return the kernel's
 * answer as it comes. Clouds go through one more step, since their ramp ends and plane index are
 * supplied under hidden keys that start with two underscores. Nothing is kept between calls.
 */
#include "raster-engine/filters/render_handlers.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/filters/distort_args.h"

namespace photodoc::filters {

// A hidden per-plane byte the driver adds, rounded and clamped; `fallback`
// when absent or not finite.
std::uint8_t hidden_byte_or(const FilterArgs& args, const char* key, std::uint8_t fallback) {
  const auto it = args.values.find(key);
  // The finite test has to come before the cast below: std::clamp lets NaN through, and converting
  // NaN to an integer is undefined.
  if (it == args.values.end() || !std::isfinite(it->second)) return fallback;
  // Halves round away from zero, so 127.5 gives 128, while 300 gives 255 and -4 gives 0.
  return static_cast<std::uint8_t>(std::clamp(std::round(it->second), 0.0, 255.0));
}

int color_arg(const FilterSpec& spec, const FilterArgs& args) { return rounded_param(spec, args, "color"); }

fast::CloudsOptions clouds_args(const FilterSpec& spec, const FilterArgs& args) {
  static constexpr std::int32_t kBasis[] = {1, 2, 0, 3, 4};  // Perlin, Simplex, Value, Cells, Cell Walls
  fast::CloudsOptions o;
  // The choice's index is translated to the kernel's own numbering: choice 0 gives 1 and choice 2
  // gives 0. rounded_param has to yield 0 to 4 here, so a choice added to the filter needs an
  // entry in kBasis too.
  o.basis = kBasis[rounded_param(spec, args, "basis")];
  o.scale = rounded_param(spec, args, "scale");
  o.octaves = rounded_param(spec, args, "octaves");
  o.roughness = rounded_param(spec, args, "roughness");
  o.contrast = rounded_param(spec, args, "contrast");
  o.turbulence = rounded_param(spec, args, "turbulence") != 0;
  const double seed = raw_arg(args, "seed");
  // A seed below 1 or beyond 32 bits becomes 1. A float holds whole numbers exactly only up to
  // 2^24, so 16777217 is passed on as 16777216.
  o.seed = seed < 1 || seed > 4294967295.0 ? 1.0f : static_cast<float>(seed);
  o.spectrum = color_arg(spec, args) == 2 ? 1 : 0;
  return o;
}

fast::VignetteOptions vignette_args(const FilterSpec& spec, const FilterArgs& args) {
  // The braces fill the struct by position, so these four must follow the member order of
  // VignetteOptions. The casts are needed because int to double counts as narrowing inside braces.
  return {static_cast<double>(rounded_param(spec, args, "amount")),
          static_cast<double>(rounded_param(spec, args, "midpoint")),
          static_cast<double>(rounded_param(spec, args, "roundness")),
          static_cast<double>(rounded_param(spec, args, "feather"))};
}

fast::BloomOptions bloom_args(const FilterSpec& spec, const FilterArgs& args) {
  fast::BloomOptions o;
  o.threshold = rounded_param(spec, args, "threshold");
  // Read with find_param, so the radius is not rounded here as the other settings are.
  o.radius = find_param(spec, args, "radius");
  o.intensity = rounded_param(spec, args, "intensity");
  o.add = rounded_param(spec, args, "blend") == 1 ? 1 : 0;
  return o;
}

fast::SunraysOptions sunrays_args(const FilterSpec& spec, const FilterArgs& args) {
  fast::SunraysOptions o;
  o.center_x = rounded_param(spec, args, "center_x");
  o.center_y = rounded_param(spec, args, "center_y");
  o.threshold = rounded_param(spec, args, "threshold");
  o.amount = rounded_param(spec, args, "amount");
  o.length = rounded_param(spec, args, "length");
  o.decay = rounded_param(spec, args, "decay");
  return o;
}

fast::ChromaticOptions chromatic_aberration_args(const FilterSpec& spec, const FilterArgs& args) {
  fast::ChromaticOptions o;
  o.amount = find_param(spec, args, "amount");
  o.center_x = rounded_param(spec, args, "center_x");
  o.center_y = rounded_param(spec, args, "center_y");
  o.quadratic = rounded_param(spec, args, "falloff") == 1;
  // Limited to 0..7 before the cast, whereas clouds_for_plane lets the same key run up to 1000.
  o.plane = static_cast<std::int32_t>(std::clamp(std::round(raw_arg(args, "__plane")), 0.0, 7.0));
  return o;
}

}  // namespace photodoc::filters

namespace photodoc::fast {

namespace {

// The options of one plane: the ramp runs from the plane's foreground to its
// background value for "Foreground to Background" when the driver supplied
// them, else black to white; the plane index picks the spectrum's phase.
CloudsOptions clouds_for_plane(const filters::FilterSpec& spec, const filters::FilterArgs& args) {
  CloudsOptions o = filters::clouds_args(spec, args);
  o.plane = static_cast<std::int32_t>(std::clamp(std::round(filters::raw_arg(args, "__plane")), 0.0, 1000.0));
  if (!o.spectrum && filters::color_arg(spec, args) == 0) {
    // Each end falls back on its own: with only "__foreground" given as 200, the ramp runs from
    // 200 to 255. For the other colour choices lo and hi keep the values CloudsOptions starts
    // with.
    o.lo = filters::hidden_byte_or(args, "__foreground", 0);
    o.hi = filters::hidden_byte_or(args, "__background", 255);
  }
  return o;
}

}  // namespace

bool clouds_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                     const filters::FilterSpec& spec, std::string* error) {
  return clouds_u8(s, d, rect, clouds_for_plane(spec, args), error);
}

bool difference_clouds_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                                const filters::FilterSpec& spec, std::string* error) {
  CloudsOptions o = clouds_for_plane(spec, args);
  // This flag is the one difference from plain clouds, so a change to clouds_for_plane alters both
  // filters.
  o.difference = true;
  return clouds_u8(s, d, rect, o, error);
}

bool vignette_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                       const filters::FilterSpec& spec, std::string* error) {
  return vignette_u8(s, d, rect, filters::vignette_args(spec, args), error);
}

bool sunrays_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                      const filters::FilterSpec& spec, std::string* error) {
  return sunrays_u8(s, d, rect, filters::sunrays_args(spec, args), error);
}

bool chromatic_aberration_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                                   const filters::FilterSpec& spec, std::string* error) {
  return chromatic_aberration_u8(s, d, rect, filters::chromatic_aberration_args(spec, args), error);
}

bool bloom_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                    const filters::FilterSpec& spec, std::string* error) {
  return bloom_u8(s, d, rect, filters::bloom_args(spec, args), error);
}

}  // namespace photodoc::fast
