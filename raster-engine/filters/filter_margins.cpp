/*
 * Works out, from a filter's command number and arguments, how many pixels it reads around a
 * target and how far its result spreads past painted pixels. Both questions are switches that read
 * arguments through Reader, and a command without a case answers 0. growth_margin asks filter_halo
 * for several filters, so changing one of those halos changes the growth too. A halo that is too
 * small shows as wrong pixels along the borders of a tile or preview.
 */
#include "raster-engine/filters/filter_margins.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/kernels/gaussian_plan.h"
#include "raster-engine/filters/noise_and_paint_handlers.h"
#include "raster-engine/filters/painterly_args.h"
#include "raster-engine/filters/retouch_kernels.h"
#include "raster-engine/filters/stylize_kernels.h"
#include "raster-engine/filters/surface_blur.h"

namespace photodoc::filters {

namespace {

// Holds references, so it must not outlive the spec and arguments it was made from.
struct Reader {
  const FilterSpec& spec;
  const FilterArgs& args;

  double operator()(const char* key) const { return find_param(spec, args, key); }

  std::int32_t rounded(const char* key) const { return rounded_param(spec, args, key); }
};

// Rounds up so that a fractional reach keeps its last pixel: 2.1 gives 3.
std::int32_t ceil_int(double v) { return static_cast<std::int32_t>(std::ceil(v)); }

// Context of a deconvolution by blur shape k (0 Gaussian, 1 lens, 2 motion)
// and size x.
std::int32_t blur_shape_halo(std::int32_t k, double x) {
  // NaN and infinity must leave here, because the cast in ceil_int is undefined for them.
  if (!std::isfinite(x) || !(x > 0)) return 0;
  std::int32_t y = 0;
  if (k == 0) y = ceil_int(4 * x) + 1;
  else if (k == 1) y = ceil_int(x);
  else y = ceil_int(x / 2) + 1;
  // Twice the blur's reach plus 4, capped at 160. A Gaussian of 2.5 has reach 11 and gives 26; one
  // of 20 has reach 81 and would give 166, so it gets 160.
  return std::clamp(2 * y + 4, 0, 160);
}

}  // namespace

std::int32_t filter_halo(const FilterSpec& spec, const FilterArgs& args) {
  const Reader arg{spec, args};
  switch (spec.psCommand) {
    case 4002: case 4250: case 4251: case 4252: case 4260: case 4261: case 4262: case 4263: case 4264:
    case 4265: case 4266: case 4267: case 4268: case 4292: case 4300: case 4302: case 4330: case 4331:
    case 4332: case 4333: case 4334: case 4350:
      // preview_into clips the grown rect to the layer's reach, so this large value ends up as the
      // whole reach.
      return kWholePlaneHalo;
    case 4001:
      return 2;
    case 4004: case 4007: case 4008: case 4009: case 4010: case 4015: case 4017: case 4019: case 4020:
      return 1;
    case 4013:
      return 3;
    case 4191:
      return 32;
    case 4003: case 4011: case 4021:
      return fast::kernel_radius_for(arg("radius")) + 1;
    case 4005: case 4006: case 4012:
      return arg.rounded("radius");
    case 4014:
      return arg.rounded("distance") / 2 + 1;
    case 4101:
      return arg.rounded("radius");
    case 4181:
      return arg.rounded("radius");
    case 4240:
      return arg.rounded("height");
    case 4301:
      return arg.rounded("radius");
    case 4244:
      return arg.rounded("length");
    case 4130: {
      const std::int32_t m = arg.rounded("max_radius");
      // The factor is about 4.43, so a largest radius of 10 gives 45. The lower bound keeps 1 for
      // a radius of 0.
      return std::clamp(ceil_int(2.5 * std::sqrt(M_PI) * m), 1, 65536);
    }
    case 4131: case 4132: case 4133:
      return arg.rounded("cell_size") + 2;
    case 4341:
      return arg.rounded("cell_size") + 2;
    case 4342:
      return arg.rounded("tile_size") + 2;
    case 4343:
      return arg.rounded("square_size") + 2;
    case 4170:
      return arg.rounded("sample") + 2 + arg.rounded("patch");
    case 4242:
      return arg.rounded("edge_width") - 1 + arg.rounded("smoothness");
    case 4182:
      return fast::surface_blur_halo(arg.rounded("radius"));
    case 4220:
      return fast::skin_smooth_margin(arg.rounded("radius"));
    case 4160:
      return blur_shape_halo(arg.rounded("remove"), arg("radius"));
    case 4161: {
      const std::int32_t mode = arg.rounded("mode");
      // Modes 0 and 1 both mean shape 0, the Gaussian; mode 2 becomes the lens and mode 3 the
      // motion shape.
      return blur_shape_halo(mode == 0 ? 0 : mode - 1, arg("size"));
    }
    case 4190: {
      const fast::DenoiseArgs a = fast::denoise_args(spec, args);
      return fast::denoise_halo(a.remove_jpeg_artifact, a.strength, a.reduce_color_noise, a.sharpen_details);
    }
    case 4284:
      return fast::kernel_radius_for(arg("radius"));
    case 4293:
      return static_cast<std::int32_t>(std::ceil(arg("amount"))) + 1;
    case 4294:
      // With no amount, or with the three effects at 0, no neighbours are needed and the costly
      // whole-plane read is avoided.
      if (!(arg("amount") > 0) || (arg("displacement") == 0 && arg("channel_shift") == 0 && arg("curvature") == 0))
        return 0;
      return kWholePlaneHalo;
    case 4310:
      return arg("texture") != 0 ? 1 : 0;
    case 4320: {
      const double r = arg("radius");
      return r > 0 ? ceil_int(r) + 1 : 0;
    }
    case 4210:
      return fast::oil_paint_halo(oil_paint_args(spec, args));
    case 4211:
      return fast::cartoon_halo(cartoon_args(spec, args));
    case 4212:
      return fast::xdog_halo(line_art_args(spec, args));
    case 4213:
      return fast::watercolor_halo(watercolor_args(spec, args));
    default:
      return 0;
  }
}

std::int32_t growth_margin(const FilterSpec& spec, const FilterArgs& args) {
  const Reader arg{spec, args};
  switch (spec.psCommand) {
    case 4001:
      // Entry 12 is the centre of the 5 x 5 kernel. A weight there scales a pixel in place, while
      // a weight elsewhere can carry colour to a neighbour, so 2 is returned even if it sits next
      // to the centre.
      for (int i = 0; i < 25; ++i) {
        if (i != 12 && args.kernel[i] != 0) return 2;
      }
      return 0;
    case 4003:
      // One less than the halo of the same command, which adds a pixel for reading.
      return fast::kernel_radius_for(arg("radius"));
    case 4007: case 4008: case 4015:
      return 1;
    case 4005: case 4012: case 4014: case 4101: case 4181: case 4244:
      return filter_halo(spec, args);  // these spread as far as they read
    default:
      return 0;
  }
}

}  // namespace photodoc::filters
