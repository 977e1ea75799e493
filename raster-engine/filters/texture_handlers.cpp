/*
 * Adapts named filter arguments to the typed parameters of the texture, screen and shadow kernels.
 * The handlers look their values up by name through the filter's spec, fill an options struct or
 * an argument list, and return the kernel's own result and error unchanged. No pixels are touched
 * here and no state is kept between calls. Names that begin with two underscores are read
 * separately, with a fallback byte supplied on the spot.
 */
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
using filters::rounded_param;

bool halftone_pattern_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                               const FilterSpec& spec, std::string* error) {
  // The pattern number is cast straight to the enum, so the parameter's numbering has to follow
  // the order of HalftoneShape. Contrast is passed on without rounding.
  return halftone_pattern_u8(s, d, rect, rounded_param(spec, args, "size"), find_param(spec, args, "contrast"),
                             static_cast<HalftoneShape>(rounded_param(spec, args, "pattern")), 0,
                             filters::hidden_byte_or(args, "__background", 255), error);
}

namespace {

// Common body of the two long shadow entries, which differ only in where the coverage comes from
// and in the coverage_out flag.
bool long_shadow(const View8& coverage, const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                 const FilterSpec& spec, bool coverage_out, std::string* error) {
  const int choice = rounded_param(spec, args, "color");
  // Choice 0 is black and 1 is white; other values take the background byte, or 255 when that
  // falls back.
  const std::uint8_t colour = choice == 0 ? 0 : choice == 1 ? 255 : filters::hidden_byte_or(args, "__background", 255);
  return long_shadow_u8(coverage, s, d, rect, find_param(spec, args, "angle"),
                        rounded_param(spec, args, "length"), colour, rounded_param(spec, args, "opacity"),
                        coverage_out, error);
}

}  // namespace

bool long_shadow_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                          const FilterSpec& spec, std::string* error) {
  // The plane acts as its own coverage here, so s is passed twice.
  return long_shadow(s, s, d, rect, args, spec, true, error);
}

bool long_shadow_over(const View8& coverage, const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                      const FilterSpec& spec, std::string* error) {
  // Coverage is a plane of its own, and the flag is false because d receives colour.
  return long_shadow(coverage, s, d, rect, args, spec, false, error);
}

bool texturizer_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                         const FilterSpec& spec, std::string* error) {
  TexturizerOptions o;
  o.texture = rounded_param(spec, args, "texture");
  o.scaling = rounded_param(spec, args, "scaling");
  o.relief = rounded_param(spec, args, "relief");
  o.light = rounded_param(spec, args, "light");
  // A switch arrives as a number; whatever rounds to nonzero turns it on.
  o.invert = rounded_param(spec, args, "invert") != 0;
  return texturizer_u8(s, d, rect, o, error);
}

bool stained_glass_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                            const FilterSpec& spec, std::string* error) {
  StainedGlassOptions o;
  o.cell_size = rounded_param(spec, args, "cell_size");
  o.border = rounded_param(spec, args, "border");
  o.light_intensity = rounded_param(spec, args, "light_intensity");
  // Here grout is a colour byte taken from the foreground, 0 as fallback. In the mosaic handler
  // the field of that name is an ordinary numeric parameter.
  o.grout = filters::hidden_byte_or(args, "__foreground", 0);
  o.seed = seed_arg(spec, args);
  return stained_glass_u8(s, d, rect, o, error);
}

bool mosaic_tiles_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                           const FilterSpec& spec, std::string* error) {
  MosaicTilesOptions o;
  o.tile_size = rounded_param(spec, args, "tile_size");
  o.grout = rounded_param(spec, args, "grout");
  o.lighten_grout = rounded_param(spec, args, "lighten_grout");
  // The seed goes through seed_arg, as for stained glass, rather than through rounded_param like
  // the other fields.
  o.seed = seed_arg(spec, args);
  return mosaic_tiles_u8(s, d, rect, o, error);
}

bool patchwork_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                        const FilterSpec& spec, std::string* error) {
  // Takes no seed and no hidden colour; the two named parameters are all that is set.
  PatchworkOptions o;
  o.square_size = rounded_param(spec, args, "square_size");
  o.relief = rounded_param(spec, args, "relief");
  return patchwork_u8(s, d, rect, o, error);
}

}  // namespace photodoc::fast
