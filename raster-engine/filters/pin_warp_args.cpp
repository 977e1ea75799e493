/*
 * Converts Pin Warp's stored arguments into pins in pixels, then packs those into a fixed-size
 * record for shader uniforms. The handler and a preview can share the same reader, differing only
 * in the reference size they pass. Pins live under numbered keys in the argument map, so they are
 * read directly from it rather than through the catalogue lookup.
 */
#include "raster-engine/filters/pin_warp_args.h"

#include <algorithm>
#include <cmath>

namespace photodoc::filters {

namespace {

// The stored value, or `fallback` when absent or not finite.
double stored(const FilterArgs& args, const std::string& key, double fallback) {
  const auto it = args.values.find(key);
  return it != args.values.end() && std::isfinite(it->second) ? it->second : fallback;
}

}  // namespace

fast::PinWarpArgs pin_warp_args(const FilterSpec& spec, const FilterArgs& args, int ref_width, int ref_height) {
  fast::PinWarpArgs a;
  // A reference side below 2 counts as 1, so a zero or negative size cannot collapse or mirror the
  // pins.
  const double w = ref_width < 2 ? 1 : ref_width, h = ref_height < 2 ? 1 : ref_height;
  static constexpr std::int32_t kEdge[] = {1, 0, 2};  // Wrap Around, Repeat Edge Pixels, Transparent
  a.mode = rounded_param(spec, args, "mode");
  a.alpha = find_param(spec, args, "alpha");
  a.edge = kEdge[rounded_param(spec, args, "edge")];
  a.sampling = 1;
  a.background = static_cast<std::uint8_t>(std::clamp(std::round(stored(args, "__background", 0)), 0.0, 255.0));
  // Clamping before the cast keeps the conversion in range and bounds the loop below to 64 pins.
  const int count = static_cast<int>(std::clamp(std::round(stored(args, "pin_count", 0)), 0.0, 64.0));
  for (int i = 0; i < count; ++i) {
    const std::string stem = "pin" + std::to_string(i) + "_";
    const double px = stored(args, stem + "px", 0), py = stored(args, stem + "py", 0);
    fast::Pin pin;
    pin.px = static_cast<float>(px / 100 * w);
    pin.py = static_cast<float>(py / 100 * h);
    // The target defaults to the pin's own position, so a pin stored without qx and qy stays where
    // it is. With px = 25 and a width of 800, both px and qx become 200.
    pin.qx = static_cast<float>(stored(args, stem + "qx", px) / 100 * w);
    pin.qy = static_cast<float>(stored(args, stem + "qy", py) / 100 * h);
    pin.fixed = stored(args, stem + "fixed", 0) >= 0.5;
    if (pin.fixed) {
      pin.qx = pin.px;
      pin.qy = pin.py;
    }
    // A finite percentage can still leave float's range once scaled and narrowed, so such a pin is
    // dropped and later pins move up.
    if (std::isfinite(pin.px) && std::isfinite(pin.py) && std::isfinite(pin.qx) && std::isfinite(pin.qy))
      a.pins.push_back(pin);
  }
  return a;
}

PinWarpUniforms pin_warp_uniforms(const fast::PinWarpArgs& args) {
  PinWarpUniforms u;
  u.mode = static_cast<float>(args.mode);
  u.alpha = static_cast<float>(args.alpha);
  const std::size_t n = args.pins.size();
  // Four floats per pin fill the 96-float array at 24 pins; with 30, the first 24 are copied and
  // all_pins is 0.
  u.all_pins = n <= 24 ? 1 : 0;
  const std::size_t count = std::min<std::size_t>(n, 24);
  u.count = static_cast<float>(count);
  for (std::size_t k = 0; k < count; ++k) {
    const fast::Pin& p = args.pins[k];
    u.pins[4 * k] = p.px;
    u.pins[4 * k + 1] = p.py;
    u.pins[4 * k + 2] = p.qx;
    u.pins[4 * k + 3] = p.qy;
  }
  return u;
}

}  // namespace photodoc::filters

namespace photodoc::fast {

bool pin_warp_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                       const filters::FilterSpec& spec, std::string* error) {
  // The source's own size is the reference, so percentages refer to the whole image and not to
  // rect.
  return pin_warp_u8(s, d, rect, filters::pin_warp_args(spec, args, s.cols, s.rows), error);
}

}  // namespace photodoc::fast
