#include "raster-engine/filters/texture_handlers.h"

#include <cmath>

#include "raster-engine/filters/render_handlers.h"
#include "raster-engine/kernels/screen_and_shadow.h"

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

}  // namespace photodoc::fast
