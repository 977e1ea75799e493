/*
 * Adapts the filter catalogue's loosely typed arguments to the typed kernels. A handler reads its
 * parameters by key, turns them into enums, integers and flags, and passes views, rect and error
 * text straight to the kernel, whose result it returns. Facet, diffuse, add noise and dither are
 * templates over the view type, with one thin entry point per sample depth, so both depths read
 * their parameters alike. Palettize has an 8-bit entry only. No state is kept between calls.
 */
#include "raster-engine/kernels/kernel_handlers.h"

#include <cmath>

#include "raster-engine/kernels/add_noise.h"
#include "raster-engine/kernels/diffuse.h"
#include "raster-engine/kernels/dither.h"
#include "raster-engine/kernels/facet.h"
#include "raster-engine/kernels/palettize.h"

namespace photodoc::fast {

using filters::FilterArgs;
using filters::FilterSpec;
using filters::find_param;
using filters::int_arg;

// Turns the seed into a nonzero 32-bit number. NaN, infinities, values below 1 and values above
// 4294967295 become 1, and a fraction is cut off, so 7.9 gives 7. The test has to come before the
// cast, because converting an out-of-range double to an unsigned integer is undefined.
std::uint32_t seed_arg(const FilterSpec& spec, const FilterArgs& args) {
  const double v = find_param(spec, args, "seed");
  if (!std::isfinite(v) || v < 1 || v > 4294967295.0) return 1;
  return static_cast<std::uint32_t>(v);
}

namespace {

// Switches arrive as numbers; from 0.5 up counts as on, and NaN compares false, so it reads as
// off.
bool flag(const FilterSpec& spec, const FilterArgs& args, const char* key) { return find_param(spec, args, key) >= 0.5; }

template <typename View>
bool facet(const View& s, const View& d, const IRect& rect, const FilterArgs&, const FilterSpec&, std::string* error) {
  return facet_impl(s, d, rect, error);
}

template <typename View>
bool diffuse(const View& s, const View& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
             std::string* error) {
  // The cast does no checking of its own, so the bounds given here must stay in step with the
  // values of DiffuseMode.
  const auto mode = static_cast<DiffuseMode>(int_arg(spec, args, "mode", 0, 3, 0));
  return diffuse_impl(s, d, rect, mode, seed_arg(spec, args), error);
}

template <typename View>
bool add_noise(const View& s, const View& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
               std::string* error) {
  double amount = find_param(spec, args, "amount");
  // Only NaN and infinities are replaced here; a finite amount reaches the kernel as it is,
  // whatever its size.
  if (!std::isfinite(amount)) amount = 12.5;
  const auto distribution = flag(spec, args, "distribution") ? NoiseDistribution::gaussian : NoiseDistribution::uniform;
  return add_noise_impl(s, d, rect, amount, distribution, seed_arg(spec, args), error);
}

template <typename View>
bool dither(const View& s, const View& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
            std::string* error) {
  // This filter's choices have no "None", so they are shifted by one past method 0: choice 0 is
  // method 1, choice 5 is method 6 and choice 12 is method 13.
  const auto method = static_cast<DitherMethod>(int_arg(spec, args, "method", 0, 12, 5) + 1);
  return dither_impl(s, d, rect, method, int_arg(spec, args, "levels", 2, 256, 2),
                     int_arg(spec, args, "amount", 0, 100, 100), flag(spec, args, "serpentine"), error);
}

}  // namespace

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
  const int choice = int_arg(spec, args, "dither", 0, 12, 5);
  // Method 1 cannot be picked here: choice 0 stays 0, choice 1 becomes 2 and choice 12 becomes 13.
  // The list is therefore not the one dither uses, where choice 0 means method 1.
  const auto dither_method = static_cast<DitherMethod>(choice == 0 ? 0 : choice + 1);
  // The kernel takes arrays of planes, so the single source and destination are passed by address
  // with a count of 1.
  return palettize(&s, &d, 1, rect, int_arg(spec, args, "colors", 2, 256, 16), int_arg(spec, args, "palette", 0, 3, 0),
                   int_arg(spec, args, "method", 0, 3, 1), dither_method, int_arg(spec, args, "amount", 0, 100, 100),
                   flag(spec, args, "serpentine"), nullptr, nullptr, 0, error);
}

}  // namespace photodoc::fast
