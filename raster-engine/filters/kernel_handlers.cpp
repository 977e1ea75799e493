/*
 * Turns a filter's generic arguments into typed kernel calls, behind one signature per sample
 * depth. Each handler looks up its values by catalogue key, rounds or converts them, and returns
 * the kernel's own result and error sentence. Where both depths share the conversion, a template
 * in the unnamed namespace does it and the exported pair merely fixes the view type. Values given
 * in 8-bit levels are multiplied by 257 for 16-bit planes where a handler does the scaling. No
 * state is kept between calls, so a result depends on the arguments and views alone.
 */
#include "raster-engine/filters/kernel_handlers.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/kernels/add_noise.h"
#include "raster-engine/kernels/convolve5x5.h"
#include "raster-engine/kernels/diffuse.h"
#include "raster-engine/kernels/dither.h"
#include "raster-engine/kernels/facet.h"
#include "raster-engine/kernels/gaussian_blur.h"
#include "raster-engine/kernels/palettize.h"
#include "raster-engine/kernels/sample_traits.h"
#include "raster-engine/kernels/unsharp_mask.h"

namespace photodoc::fast {

using filters::FilterArgs;
using filters::FilterSpec;
using filters::find_param;
using filters::rounded_param;

// The range is tested before the cast because converting an out-of-range or NaN double to an
// unsigned integer is undefined. A value of 7.9 gives 7, while 0.5 falls below the range and gives
// 1, so the kernels never receive a seed of 0.
std::uint32_t seed_arg(const FilterSpec& spec, const FilterArgs& args) {
  const double v = find_param(spec, args, "seed");
  if (!std::isfinite(v) || v < 1 || v > 4294967295.0) return 1;
  return static_cast<std::uint32_t>(v);
}

// Half is the dividing line, so a two-way choice stored as 0 or 1 reads as off or on without an
// exact floating-point comparison.
bool flag_arg(const FilterSpec& spec, const FilterArgs& args, const char* key) {
  return find_param(spec, args, key) >= 0.5;
}

namespace {

// Takes no settings; the unnamed parameters keep the call the same as for the other templates.
template <typename View>
bool facet(const View& s, const View& d, const IRect& rect, const FilterArgs&, const FilterSpec&, std::string* error) {
  return facet_impl(s, d, rect, error);
}

template <typename View>
bool diffuse(const View& s, const View& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
             std::string* error) {
  // The rounded choice is cast straight to the enum, so the catalogue's order of modes and the
  // numbers of DiffuseMode must stay in step.
  const auto mode = static_cast<DiffuseMode>(rounded_param(spec, args, "mode"));
  return diffuse_impl(s, d, rect, mode, seed_arg(spec, args), error);
}

template <typename View>
bool add_noise(const View& s, const View& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
               std::string* error) {
  const double amount = find_param(spec, args, "amount");
  // A two-way choice read as a switch: 0 selects uniform noise and 1 Gaussian.
  const auto distribution =
      flag_arg(spec, args, "distribution") ? NoiseDistribution::gaussian : NoiseDistribution::uniform;
  return add_noise_impl(s, d, rect, amount, distribution, seed_arg(spec, args), error);
}

template <typename View>
bool dither(const View& s, const View& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
            std::string* error) {
  // This filter's choices start at method 1, so choice 0 becomes 1 and choice 3 becomes 4. Method
  // 0 cannot be reached from choice 0 here, unlike in palettize_handler8, where it stands for
  // "None".
  const auto method = static_cast<DitherMethod>(rounded_param(spec, args, "method") + 1);
  return dither_impl(s, d, rect, method, rounded_param(spec, args, "levels"),
                     rounded_param(spec, args, "amount"), flag_arg(spec, args, "serpentine"), error);
}

// A Gaussian sigma.
double sigma_arg(const FilterSpec& spec, const FilterArgs& args) { return find_param(spec, args, "radius"); }

// Levels of the view's depth: 8-bit levels times 257 for 16-bit planes.
template <typename View>
constexpr int kLevelScale = SampleTraits<View>::kFull == 65535 ? 257 : 1;

Conv5x5 custom_kernel(const FilterSpec& spec, const FilterArgs& args) {
  Conv5x5 k;
  for (int i = 0; i < 25; ++i) k.weights[i] = std::clamp(args.kernel[i], -999, 999);
  k.scale = rounded_param(spec, args, "scale");
  k.offset = rounded_param(spec, args, "offset");
  return k;
}

}  // namespace

template <Conv3x3 kind>
bool conv3x3_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
                      std::string* error) {
  // Decided at compile time for each kind: trace_contour alone has settings, a level and an edge
  // side. The other kinds pass 0 and false and look up no argument.
  if constexpr (kind == Conv3x3::trace_contour) {
    return conv3x3_u8(s, d, rect, kind, rounded_param(spec, args, "level"), flag_arg(spec, args, "edge"),
                      error);
  } else {
    return conv3x3_u8(s, d, rect, kind, 0, false, error);
  }
}

template <Conv3x3 kind>
bool conv3x3_handler16(const View16& s, const View16& d, const IRect& rect, const FilterArgs& args,
                       const FilterSpec& spec, std::string* error) {
  if constexpr (kind == Conv3x3::trace_contour) {
    // The level is given in 8-bit steps. Since 255 * 257 = 65535, the factor maps full scale to
    // full scale, and a level of 128 becomes 32896.
    return conv3x3_u16(s, d, rect, kind, 257 * rounded_param(spec, args, "level"), flag_arg(spec, args, "edge"),
                       error);
  } else {
    return conv3x3_u16(s, d, rect, kind, 0, false, error);
  }
}

// The header only declares the two handler templates, so other source files cannot instantiate
// them. These explicit instantiations emit the code they link against, both depths for one kind.
#define KORVI_CONV3X3_HANDLERS(kind)                                                                            \
  template bool conv3x3_handler8<kind>(const View8&, const View8&, const IRect&, const FilterArgs&,             \
                                       const FilterSpec&, std::string*);                                        \
  template bool conv3x3_handler16<kind>(const View16&, const View16&, const IRect&, const FilterArgs&,          \
                                        const FilterSpec&, std::string*);
// A new kind needs a line here as well; without it, a use of its handler in another source file
// compiles but fails to link.
KORVI_CONV3X3_HANDLERS(Conv3x3::blur)
KORVI_CONV3X3_HANDLERS(Conv3x3::blur_more)
KORVI_CONV3X3_HANDLERS(Conv3x3::sharpen)
KORVI_CONV3X3_HANDLERS(Conv3x3::sharpen_more)
KORVI_CONV3X3_HANDLERS(Conv3x3::sharpen_edges)
KORVI_CONV3X3_HANDLERS(Conv3x3::despeckle)
KORVI_CONV3X3_HANDLERS(Conv3x3::find_edges)
KORVI_CONV3X3_HANDLERS(Conv3x3::trace_contour)
#undef KORVI_CONV3X3_HANDLERS

bool custom_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
                     std::string* error) {
  // The kernel is converted per plane call, so planes of one layer given the same arguments are
  // filtered with identical weights.
  return convolve5x5_u8(s, d, rect, custom_kernel(spec, args), error);
}
bool custom_handler16(const View16& s, const View16& d, const IRect& rect, const FilterArgs& args,
                      const FilterSpec& spec, std::string* error) {
  return convolve5x5_u16(s, d, rect, custom_kernel(spec, args), error);
}

bool gaussian_blur_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                            const FilterSpec& spec, std::string* error) {
  // The "radius" argument is used directly as the Gaussian sigma, in pixels and without a depth
  // factor, because a distance does not depend on sample depth. Unsharp mask and high pass read it
  // through the same helper.
  return run_kernel_sigma(s, d, rect, sigma_arg(spec, args), error);
}
bool gaussian_blur_handler16(const View16& s, const View16& d, const IRect& rect, const FilterArgs& args,
                             const FilterSpec& spec, std::string* error) {
  return run_kernel_sigma(s, d, rect, sigma_arg(spec, args), error);
}

namespace {

template <typename View>
bool unsharp_mask(const View& s, const View& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
                  std::string* error) {
  const double amount = find_param(spec, args, "amount");
  // The threshold is a difference in 8-bit levels, so it must grow with the depth: 10 stays 10 for
  // 8-bit planes and becomes 2570 for 16-bit ones. Without the factor, a 16-bit plane would be
  // sharpened at far smaller differences than an 8-bit one.
  const int threshold = kLevelScale<View> * rounded_param(spec, args, "threshold");
  // The amount goes through as read, with no depth factor; the threshold is the one setting scaled
  // here.
  return unsharp_mask_impl(s, d, rect, sigma_arg(spec, args), amount, threshold, error);
}

}  // namespace

bool unsharp_mask_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                           const FilterSpec& spec, std::string* error) {
  // The view type selects the template instance, and with it the threshold's scale.
  return unsharp_mask(s, d, rect, args, spec, error);
}
bool unsharp_mask_handler16(const View16& s, const View16& d, const IRect& rect, const FilterArgs& args,
                            const FilterSpec& spec, std::string* error) {
  return unsharp_mask(s, d, rect, args, spec, error);
}

bool high_pass_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                        const FilterSpec& spec, std::string* error) {
  // The radius is the sole setting; as in the blur handlers it is passed on as sigma.
  return high_pass_impl(s, d, rect, sigma_arg(spec, args), error);
}
bool high_pass_handler16(const View16& s, const View16& d, const IRect& rect, const FilterArgs& args,
                         const FilterSpec& spec, std::string* error) {
  return high_pass_impl(s, d, rect, sigma_arg(spec, args), error);
}

// From here on, plain functions wrap the templates above. They have external linkage and the exact
// Handler8 or Handler16 signature, so their addresses fit those pointer types while the templates
// stay private to this source file.
bool facet_handler8(const View8& s, const View8& d, const IRect& r, const FilterArgs& a, const FilterSpec& p,
                    std::string* e) {
  return facet(s, d, r, a, p, e);
}
bool facet_handler16(const View16& s, const View16& d, const IRect& r, const FilterArgs& a, const FilterSpec& p,
                     std::string* e) {
  return facet(s, d, r, a, p, e);
}
bool diffuse_handler8(const View8& s, const View8& d, const IRect& r, const FilterArgs& a, const FilterSpec& p,
                      std::string* e) {
  return diffuse(s, d, r, a, p, e);
}
bool diffuse_handler16(const View16& s, const View16& d, const IRect& r, const FilterArgs& a, const FilterSpec& p,
                       std::string* e) {
  return diffuse(s, d, r, a, p, e);
}
bool add_noise_handler8(const View8& s, const View8& d, const IRect& r, const FilterArgs& a, const FilterSpec& p,
                        std::string* e) {
  return add_noise(s, d, r, a, p, e);
}
bool add_noise_handler16(const View16& s, const View16& d, const IRect& r, const FilterArgs& a, const FilterSpec& p,
                         std::string* e) {
  return add_noise(s, d, r, a, p, e);
}
bool dither_handler8(const View8& s, const View8& d, const IRect& r, const FilterArgs& a, const FilterSpec& p,
                     std::string* e) {
  return dither(s, d, r, a, p, e);
}
bool dither_handler16(const View16& s, const View16& d, const IRect& r, const FilterArgs& a, const FilterSpec& p,
                      std::string* e) {
  return dither(s, d, r, a, p, e);
}

bool palettize_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                        const FilterSpec& spec, std::string* error) {
  // Catalogue choice 0 is "None"; choices 1..12 are methods 2..13.
  const int choice = rounded_param(spec, args, "dither");
  // Value 1 is skipped, so choice 1 gives 2 and choice 12 gives 13. The plain + 1 used by the
  // dither filter would turn "None" into method 1, so the two mappings must not be merged.
  const auto dither_method = static_cast<DitherMethod>(choice == 0 ? 0 : choice + 1);
  // The views are passed by address with a count of 1: the kernel accepts several planes, and this
  // handler gives it a single one per call. The palette and method numbers go through as rounded
  // catalogue choices, so their order in the catalogue must match what the kernel expects.
  return palettize(&s, &d, 1, rect, rounded_param(spec, args, "colors"), rounded_param(spec, args, "palette"),
                   rounded_param(spec, args, "method"), dither_method, rounded_param(spec, args, "amount"),
                   flag_arg(spec, args, "serpentine"), nullptr, nullptr, 0, error);
}

}  // namespace photodoc::fast
