#include "raster-engine/filters/texture_handlers.h"

#include <cmath>

#include "raster-engine/filters/render_handlers.h"
#include "raster-engine/filters/kernel_handlers.h"
#include "raster-engine/kernels/screen_and_shadow.h"
#include "raster-engine/kernels/texture_fills.h"

namespace photodoc::fast {

using filters::FilterArgs;
using filters::FilterSpec;
using filters::find_param;
using filters::int_arg;

namespace {

double finite_param(const FilterSpec& spec, const FilterArgs& args, const char* key, double fallback) {
  const double v = find_param(spec, args, key);
  return std::isfinite(v) ? v : fallback;
}

}  // namespace

bool halftone_pattern_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                               const FilterSpec& spec, std::string* error) {
  return halftone_pattern_u8(s, d, rect, int_arg(spec, args, "size", 1, 12, 4), finite_param(spec, args, "contrast", 5),
                             static_cast<HalftoneShape>(int_arg(spec, args, "pattern", 0, 2, 0)), 0,
                             filters::hidden_byte_or(args, "__background", 255), error);
}

namespace {

bool long_shadow(const View8& coverage, const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                 const FilterSpec& spec, bool coverage_out, std::string* error) {
  const int choice = int_arg(spec, args, "color", 0, 2, 0);
  const std::uint8_t colour = choice == 0 ? 0 : choice == 1 ? 255 : filters::hidden_byte_or(args, "__background", 255);
  return long_shadow_u8(coverage, s, d, rect, finite_param(spec, args, "angle", 315),
                        int_arg(spec, args, "length", 0, 500, 40), colour, int_arg(spec, args, "opacity", 0, 100, 100),
                        coverage_out, error);
}

}  // namespace

bool long_shadow_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                          const FilterSpec& spec, std::string* error) {
  return long_shadow(s, s, d, rect, args, spec, true, error);
}

bool long_shadow_over(const View8& coverage, const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                      const FilterSpec& spec, std::string* error) {
  return long_shadow(coverage, s, d, rect, args, spec, false, error);
}

bool texturizer_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                         const FilterSpec& spec, std::string* error) {
  TexturizerOptions o;
  o.texture = int_arg(spec, args, "texture", 0, 3, 2);
  o.scaling = int_arg(spec, args, "scaling", 50, 200, 100);
  o.relief = int_arg(spec, args, "relief", 0, 50, 4);
  o.light = int_arg(spec, args, "light", 0, 7, 0);
  o.invert = int_arg(spec, args, "invert", 0, 1, 0) != 0;
  return texturizer_u8(s, d, rect, o, error);
}

bool stained_glass_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                            const FilterSpec& spec, std::string* error) {
  StainedGlassOptions o;
  o.cell_size = int_arg(spec, args, "cell_size", 2, 50, 20);
  o.border = int_arg(spec, args, "border", 0, 20, 2);
  o.light_intensity = int_arg(spec, args, "light_intensity", 0, 10, 3);
  o.grout = filters::hidden_byte_or(args, "__foreground", 0);
  o.seed = seed_arg(spec, args);
  return stained_glass_u8(s, d, rect, o, error);
}

bool mosaic_tiles_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                           const FilterSpec& spec, std::string* error) {
  MosaicTilesOptions o;
  o.tile_size = int_arg(spec, args, "tile_size", 2, 100, 20);
  o.grout = int_arg(spec, args, "grout", 0, 15, 3);
  o.lighten_grout = int_arg(spec, args, "lighten_grout", 0, 10, 5);
  o.seed = seed_arg(spec, args);
  return mosaic_tiles_u8(s, d, rect, o, error);
}

bool patchwork_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                        const FilterSpec& spec, std::string* error) {
  PatchworkOptions o;
  o.square_size = int_arg(spec, args, "square_size", 1, 64, 6);
  o.relief = int_arg(spec, args, "relief", 0, 50, 10);
  return patchwork_u8(s, d, rect, o, error);
}

}  // namespace photodoc::fast
