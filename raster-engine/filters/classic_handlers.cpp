/*
 * Turns a filter's named arguments into the typed parameters of a pixel kernel and runs that
 * kernel on one rect. Each handler looks its values up through the spec and the argument set,
 * picks the 8-bit or 16-bit kernel by its view type, and returns the kernel's own result and error
 * text unchanged. No state is kept between calls. The two depths of a filter read the same
 * parameter names, so a renamed parameter has to change in both.
 */
#include "raster-engine/filters/classic_handlers.h"

#include "raster-engine/filters/kernel_handlers.h"
#include "raster-engine/kernels/min_max_filter.h"
#include "raster-engine/kernels/mosaic.h"
#include "raster-engine/kernels/offset.h"
#include "raster-engine/kernels/rank_filter.h"
#include "raster-engine/kernels/sample_traits.h"

namespace photodoc::fast {

using filters::FilterArgs;
using filters::FilterSpec;
using filters::int_arg;
using filters::rounded_param;

namespace {

// A set "shape" flag selects the round window, a clear one the square window; both median depths
// share this choice.
RankShape rank_shape(const FilterSpec& spec, const FilterArgs& args) {
  return flag_arg(spec, args, "shape") ? RankShape::round : RankShape::square;
}

// One body serves both depths: View is deduced from the caller's views, and SampleTraits supplies
// the sample type and its full value.
template <typename View>
bool offset(const View& s, const View& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
            std::string* error) {
  constexpr int kFull = static_cast<int>(SampleTraits<View>::kFull);
  // The parameter's number is cast straight to the enum, so the enumerators' values must stay in
  // step with the numbering of "undefined_areas".
  const auto edge = static_cast<OffsetEdge>(rounded_param(spec, args, "undefined_areas"));
  // The limit kFull follows the depth, so the background is given in the units of the samples
  // themselves and is not rescaled here.
  const auto background =
      static_cast<typename SampleTraits<View>::Sample>(int_arg(spec, args, "__background", 0, kFull, 0));
  // Vertical goes before horizontal. Both come from the same reader, so the compiler would not
  // catch a swap.
  return offset_impl(s, d, rect, rounded_param(spec, args, "vertical"),
                     rounded_param(spec, args, "horizontal"), edge, background, error);
}

}  // namespace

bool median_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
                     std::string* error) {
  return rank_filter_u8(s, d, rect, rounded_param(spec, args, "radius"), rank_shape(spec, args), RankStat::median,
                        error);
}
bool median_handler16(const View16& s, const View16& d, const IRect& rect, const FilterArgs& args,
                      const FilterSpec& spec, std::string* error) {
  return rank_filter_u16(s, d, rect, rounded_param(spec, args, "radius"), rank_shape(spec, args), RankStat::median,
                         error);
}

// Unlike the median, this filter reads no shape flag and passes the square window at both depths.
bool dust_scratches_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                             const FilterSpec& spec, std::string* error) {
  return dust_and_scratches_u8(s, d, rect, rounded_param(spec, args, "radius"),
                               rounded_param(spec, args, "threshold"), RankShape::square, error);
}
bool dust_scratches_handler16(const View16& s, const View16& d, const IRect& rect, const FilterArgs& args,
                              const FilterSpec& spec, std::string* error) {
  // The threshold is given in 8-bit levels. Since 255 * 257 = 65535, the factor maps the 8-bit
  // range exactly onto the 16-bit one: a threshold of 10 becomes 2570.
  return dust_and_scratches_u16(s, d, rect, rounded_param(spec, args, "radius"),
                                257 * rounded_param(spec, args, "threshold"), RankShape::square, error);
}

// The template argument is handed to the kernel as its maximum flag, so both filters share one
// body and differ in nothing else.
template <bool maximum>
bool min_max_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
                      std::string* error) {
  const MinMaxShape shape = flag_arg(spec, args, "preserve") ? MinMaxShape::round : MinMaxShape::square;
  return min_or_max_vhgw_impl(s, d, rect, rounded_param(spec, args, "radius"), maximum, shape, error);
}
template <bool maximum>
bool min_max_handler16(const View16& s, const View16& d, const IRect& rect, const FilterArgs& args,
                       const FilterSpec& spec, std::string* error) {
  const MinMaxShape shape = flag_arg(spec, args, "preserve") ? MinMaxShape::round : MinMaxShape::square;
  return min_or_max_vhgw_impl(s, d, rect, rounded_param(spec, args, "radius"), maximum, shape, error);
}
// The template bodies live in this source file, so other files can link only against the
// instantiations listed here: both flag values at both depths.
template bool min_max_handler8<true>(const View8&, const View8&, const IRect&, const FilterArgs&, const FilterSpec&,
                                     std::string*);
template bool min_max_handler8<false>(const View8&, const View8&, const IRect&, const FilterArgs&, const FilterSpec&,
                                      std::string*);
template bool min_max_handler16<true>(const View16&, const View16&, const IRect&, const FilterArgs&, const FilterSpec&,
                                      std::string*);
template bool min_max_handler16<false>(const View16&, const View16&, const IRect&, const FilterArgs&, const FilterSpec&,
                                       std::string*);

bool mosaic_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
                     std::string* error) {
  // The second type argument goes with the depth, unsigned short for 8-bit samples and unsigned
  // int for 16-bit ones; change the pair together.
  return mosaic_impl<View8, unsigned short>(s, d, rect, rounded_param(spec, args, "cell_size"), error);
}
bool mosaic_handler16(const View16& s, const View16& d, const IRect& rect, const FilterArgs& args,
                      const FilterSpec& spec, std::string* error) {
  return mosaic_impl<View16, unsigned int>(s, d, rect, rounded_param(spec, args, "cell_size"), error);
}

bool offset_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
                     std::string* error) {
  return offset(s, d, rect, args, spec, error);
}
bool offset_handler16(const View16& s, const View16& d, const IRect& rect, const FilterArgs& args,
                      const FilterSpec& spec, std::string* error) {
  return offset(s, d, rect, args, spec, error);
}

}  // namespace photodoc::fast
