/*
 * Turns the stored arguments of the lens filters into the option structs of their kernels. Both
 * correction handlers go through lens_model_args, which converts percentages and degrees into the
 * kernel's factors and radians, and pass the model to lens_correct_u8. Defringe has only its
 * options read here, since its single-plane handler refuses to run.
 */
#include "raster-engine/filters/lens_handlers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/distort_args.h"

namespace photodoc::filters {

fast::LensModel lens_model_args(const FilterSpec& spec, const FilterArgs& args, bool perspective) {
  fast::LensModel m;
  const auto f = [&](const char* key) { return find_param(spec, args, key); };
  const auto it = args.values.find("__channel");
  // Clamped so that the later cast to int stays in range. A missing or non-finite value counts as
  // channel 0, whereas -1 sets no_channel.
  const double channel = it != args.values.end() && std::isfinite(it->second) ? std::clamp(std::round(it->second), -8.0, 64.0) : 0;
  m.no_channel = channel < 0 ? 1 : 0;
  const auto bg = args.values.find("__background");
  // Without a usable background value, white is used.
  m.background = bg != args.values.end() && std::isfinite(bg->second)
                     ? static_cast<std::uint8_t>(std::clamp(std::round(bg->second), 0.0, 255.0))
                     : 255;
  m.edge = rounded_param(spec, args, "edge");
  m.sampling = rounded_param(spec, args, "interpolation") != 0 ? 2 : 1;
  m.angle = static_cast<float>(f("angle") * std::numbers::pi / 180);
  m.scale = static_cast<float>(f("scale") / 100);
  // Returns before the distortion, fringe and vignette terms, which keep the defaults of
  // LensModel. A keystone of 100 becomes 0.5.
  if (perspective) {
    m.perspective_h = static_cast<float>(f("horizontal") / 200);
    m.perspective_v = static_cast<float>(f("vertical") / 200);
    m.aspect = static_cast<float>(f("aspect") / 100);
    return m;
  }
  // The sign is flipped: a distortion of 100 gives k1 = -0.25.
  m.k1 = static_cast<float>(-f("distortion") / 400);
  m.k2 = static_cast<float>(-f("k2") / 400);
  m.k3 = static_cast<float>(-f("k3") / 400);
  m.p1 = static_cast<float>(f("p1") / 1000);
  m.p2 = static_cast<float>(f("p2") / 1000);
  m.perspective_h = static_cast<float>(f("perspective_h") / 200);
  m.perspective_v = static_cast<float>(f("perspective_v") / 200);
  static constexpr const char* kFringe[] = {"ca_red", "ca_green", "ca_blue"};
  // Each colour plane is scaled by its own fringe argument: 50 gives 1.005. The range test also
  // guards the index into kFringe; other planes keep 1.
  m.ca_scale = channel >= 0 && channel <= 2 ? static_cast<float>(1 + f(kFringe[static_cast<int>(channel)]) / 10000) : 1.0f;
  m.vignette_amount = static_cast<float>(f("vignette_amount") / 100);
  // Maps the midpoint linearly to an exponent: 0 gives 0.5, 50 gives 2.75 and 100 gives 5.
  m.vignette_power = static_cast<float>(0.5 + 4.5 * f("vignette_midpoint") / 100);
  return m;
}

// The hues and the width are rounded to whole numbers before they become floats, so fractions in
// the arguments have no effect.
fast::DefringeOptions defringe_args(const FilterSpec& spec, const FilterArgs& args) {
  fast::DefringeOptions o;
  o.purple_amount = rounded_param(spec, args, "purple_amount");
  o.purple_hue = static_cast<float>(rounded_param(spec, args, "purple_hue"));
  o.green_amount = rounded_param(spec, args, "green_amount");
  o.green_hue = static_cast<float>(rounded_param(spec, args, "green_hue"));
  o.hue_width = static_cast<float>(rounded_param(spec, args, "hue_width"));
  o.radius = rounded_param(spec, args, "radius");
  return o;
}

}  // namespace photodoc::filters

namespace photodoc::fast {

bool lens_correction_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                              const filters::FilterSpec& spec, std::string* error) {
  return lens_correct_u8(s, d, rect, filters::lens_model_args(spec, args, false), error);
}

bool perspective_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                          const filters::FilterSpec& spec, std::string* error) {
  return lens_correct_u8(s, d, rect, filters::lens_model_args(spec, args, true), error);
}

// Defringe compares colour planes with each other, so run_plane sends it to run_joint when the
// joint hook is set; a call for one plane alone ends here with an error.
bool defringe_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                       const filters::FilterSpec&, std::string* error) {
  return refuse(error, "defringe: three colour planes (R, G, B) are required");
}

}  // namespace photodoc::fast
