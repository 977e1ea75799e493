/*
 * Connects the filter catalog's named arguments to the pixel kernels. Each handler takes a source
 * view, a destination view and the rectangle to filter, reads its parameters by name through the
 * filter's spec and hands them to one kernel, whose result and error text it passes back
 * unchanged. Handlers keep no state between calls, so what differs from plane to plane, such as
 * the plane number or the background byte, arrives as a hidden argument. Motion blur comes in an
 * 8-bit and a 16-bit form over one shared template; the others are 8-bit.
 */
#include "raster-engine/filters/blur_and_stylize_handlers.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/kernels/box_blur.h"
#include "raster-engine/kernels/cell_filters.h"
#include "raster-engine/kernels/clahe.h"
#include "raster-engine/kernels/halftone_screens.h"
#include "raster-engine/kernels/motion_blur.h"
#include "raster-engine/kernels/stylize.h"
#include "raster-engine/filters/surface_blur.h"

namespace photodoc::fast {

using filters::FilterArgs;
using filters::FilterSpec;
using filters::find_param;
using filters::int_arg;
using filters::rounded_param;

namespace {

// The hidden background byte of the plane: rounded and limited to 0..255,
// 255 when absent or not finite.
std::uint8_t background_arg(const FilterArgs& args) {
  // Finiteness is tested before the clamp, because a NaN would pass through it and the cast to a
  // byte would then be undefined. 127.5 becomes 128, -3 becomes 0 and 300 becomes 255.
  const auto it = args.values.find("__background");
  if (it == args.values.end() || !std::isfinite(it->second)) return 255;
  return static_cast<std::uint8_t>(std::clamp(std::round(it->second), 0.0, 255.0));
}

// Both bit depths read their arguments here, so they cannot drift apart; the view type picks the
// kernel's version. The distance is rounded to whole pixels while the angle keeps its fraction.
template <typename View>
bool motion_blur(const View& s, const View& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
                 std::string* error) {
  return motion_blur_impl(s, d, rect, find_param(spec, args, "angle"), rounded_param(spec, args, "distance"),
                          error);
}

}  // namespace

bool motion_blur_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                          const FilterSpec& spec, std::string* error) {
  return motion_blur(s, d, rect, args, spec, error);
}
bool motion_blur_handler16(const View16& s, const View16& d, const IRect& rect, const FilterArgs& args,
                           const FilterSpec& spec, std::string* error) {
  return motion_blur(s, d, rect, args, spec, error);
}

bool color_halftone_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                             const FilterSpec& spec, std::string* error) {
  static constexpr const char* kAngles[] = {"angle_1", "angle_2", "angle_3", "angle_4"};
  // Each plane gets its own screen angle, and the remainder keeps the index inside the table of
  // four: plane 1 uses angle_2, and so does plane 5.
  const int plane = int_arg(spec, args, "__plane", 0, 1000, 0);
  return color_halftone_u8(s, d, rect, find_param(spec, args, "max_radius"),
                           find_param(spec, args, kAngles[plane % 4]), error);
}

bool crystallize_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                          const FilterSpec& spec, std::string* error) {
  // The seed comes from the arguments, not from a generator kept here, so repeating a call passes
  // the kernel the same seed.
  return crystallize_u8(s, d, rect, find_param(spec, args, "cell_size"), seed_arg(spec, args), error);
}

bool pointillize_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                          const FilterSpec& spec, std::string* error) {
  // Unlike crystallize, this kernel also needs a colour from outside the source, the background
  // byte of the plane being filtered.
  return pointillize_u8(s, d, rect, find_param(spec, args, "cell_size"), seed_arg(spec, args), background_arg(args),
                        error);
}

bool hexagonal_pixelate_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                                 const FilterSpec& spec, std::string* error) {
  return hexagonal_pixelate_u8(s, d, rect, find_param(spec, args, "cell_size"), error);
}

bool dot_screen_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                         const FilterSpec& spec, std::string* error) {
  return dot_screen_u8(s, d, rect, find_param(spec, args, "size"), find_param(spec, args, "angle"),
                       find_param(spec, args, "contrast"), error);
}

bool local_contrast_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                             const FilterSpec& spec, std::string* error) {
  // The tile count must be whole and is rounded; the clip limit and the amount go through with
  // their fractions.
  return clahe_u8(s, d, rect, rounded_param(spec, args, "tiles"), find_param(spec, args, "clip_limit"),
                  find_param(spec, args, "amount"), error);
}

bool average_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs&, const FilterSpec&,
                      std::string* error) {
  // Takes no parameters, but keeps the unused arguments so that its signature matches the other
  // handlers.
  return average_u8(s, d, rect, error);
}

bool box_blur_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                       const FilterSpec& spec, std::string* error) {
  return box_blur_u8(s, d, rect, rounded_param(spec, args, "radius"), error);
}

bool surface_blur_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                           const FilterSpec& spec, std::string* error) {
  // Radius and threshold are both rounded, so a fractional threshold has no effect of its own:
  // 10.2 and 10.4 give the same result.
  return surface_blur_u8(s, d, rect, rounded_param(spec, args, "radius"),
                         rounded_param(spec, args, "threshold"), error);
}

bool emboss_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
                     std::string* error) {
  // Only the height is rounded; angle and amount stay fractional.
  return emboss_u8(s, d, rect, find_param(spec, args, "angle"), rounded_param(spec, args, "height"),
                   find_param(spec, args, "amount"), error);
}

bool solarize_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs&, const FilterSpec&,
                       std::string* error) {
  return solarize_u8(s, d, rect, error);
}

bool glowing_edges_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                            const FilterSpec& spec, std::string* error) {
  // The edge width and the smoothness are rounded to whole steps, while brightness passes through
  // as it is.
  return glowing_edges_u8(s, d, rect, rounded_param(spec, args, "edge_width"),
                          find_param(spec, args, "brightness"), rounded_param(spec, args, "smoothness"), error);
}

}  // namespace photodoc::fast
