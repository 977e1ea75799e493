/*
 * Turns a filter's catalogue row and its loose arguments into the one flat record the distortion
 * kernel takes. distort_args picks a branch by the row's id, and that branch converts percentages,
 * degrees and menu choices into the units the record holds. Catalogued values come through
 * find_param and rounded_param, while raw_arg reads keys such as the paper byte and the shear
 * points. distort_handler8 builds the record afresh for each call and hands it to the kernel, so
 * nothing is kept between calls.
 */
#include "raster-engine/filters/distort_args.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace photodoc::filters {

namespace {

// Reads a number as a switch: 0.5 rounds to 1 and counts as on, 0.49 does not, and NaN or infinity
// is off.
bool rounds_above_zero(double v) { return std::isfinite(v) && std::round(v) > 0; }

// "Wrap Around", "Repeat Edge Pixels", "Transparent" as remap edge modes.
std::int32_t undefined_areas_edge(const FilterSpec& spec, const FilterArgs& args) {
  // The menu order and the remap numbering differ: choice 0 becomes edge 1, choice 1 becomes 0,
  // and 2 stays 2. The rounded value indexes the table directly, so it must lie in 0…2.
  static constexpr std::int32_t kEdge[] = {1, 0, 2};
  return kEdge[rounded_param(spec, args, "undefined_areas")];
}

// Fills shear_t and shear_dx with matching entries in ascending t. Both stay as they were when
// fewer than two points are given, since one point makes no curve.
void read_shear_curve(const FilterArgs& args, fast::DistortArgs& out) {
  const double count = raw_arg(args, "shear_point_count");
  long n = std::lround(count);
  if (n <= 1) return;
  // At most the first 16 points are read, so a count of 40 ignores shear_p16 onwards.
  n = std::min(n, 16L);
  std::vector<std::pair<float, float>> points;
  for (long i = 0; i < n; ++i) {
    // Keys run shear_p0_t, shear_p0_dx, shear_p1_t and so on. A missing key reads as 0, so a point
    // left out of the arguments still enters the curve at t = 0 with no shift.
    const std::string stem = "shear_p" + std::to_string(i);
    const double t = std::clamp(raw_arg(args, (stem + "_t").c_str()), 0.0, 1.0);
    points.emplace_back(static_cast<float>(t), static_cast<float>(raw_arg(args, (stem + "_dx").c_str())));
  }
  // The sort must be stable: points sharing one t keep their index order, which decides how a jump
  // at that t runs.
  std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [t, dx] : points) {
    out.shear_t.push_back(t);
    out.shear_dx.push_back(dx);
  }
}

}  // namespace

double raw_arg(const FilterArgs& args, const char* key) {
  const auto it = args.values.find(key);
  return it != args.values.end() && std::isfinite(it->second) ? it->second : 0.0;
}

// Each branch sets only the fields its kind uses; the rest keep the record's defaults.
fast::DistortArgs distort_args(const FilterSpec& spec, const FilterArgs& args) {
  using fast::DistortKind;
  constexpr double kPi = std::numbers::pi;
  fast::DistortArgs a;
  // Rounded before it is clamped, and clamped before the cast, so 127.6 becomes 128 and 300
  // becomes 255 rather than wrapping.
  a.background = static_cast<std::uint8_t>(std::clamp(std::round(raw_arg(args, "__background")), 0.0, 255.0));
  a.edge = 0;
  a.sampling = 1;
  const auto p = [&](const char* key) { return find_param(spec, args, key); };
  const std::string& id = spec.id;
  if (id == "displace") {
    a.kind = static_cast<std::int32_t>(DistortKind::displace);
    a.horizontal_scale = p("horizontal_scale") / 100;
    a.vertical_scale = p("vertical_scale") / 100;
    a.mode = rounds_above_zero(p("displacement_map")) ? 1 : 0;
    a.edge = undefined_areas_edge(spec, args);
  } else if (id == "pinch") {
    a.kind = static_cast<std::int32_t>(DistortKind::pinch);
    a.amount = p("amount") / 100;
  } else if (id == "polar_coordinates") {
    a.kind = static_cast<std::int32_t>(DistortKind::polar_coordinates);
    a.mode = rounds_above_zero(p("conversion")) ? 1 : 0;
  } else if (id == "ripple") {
    a.kind = static_cast<std::int32_t>(DistortKind::ripple);
    static constexpr double kWavelength[] = {10, 25, 50};  // Small, Medium, Large
    a.ripple_wavelength = kWavelength[rounded_param(spec, args, "size")];
    // Full amount, 999, swings by half a wavelength: Medium gives 25 * 0.5 = 12.5, and an amount
    // of 100 gives about 1.25. A negative amount flips the wave.
    a.ripple_amplitude = p("amount") / 999 * a.ripple_wavelength * 0.5;
  } else if (id == "spherize") {
    a.kind = static_cast<std::int32_t>(DistortKind::spherize);
    a.amount = p("amount") / 100;
    a.mode = rounded_param(spec, args, "mode");
  } else if (id == "twirl") {
    a.kind = static_cast<std::int32_t>(DistortKind::twirl);
    // Degrees to radians with the sign turned round: an angle of 90 is stored as -pi / 2. The
    // kaleidoscope angle below keeps its sign.
    a.twirl_angle = p("angle") * -kPi / 180;
  } else if (id == "wave") {
    a.kind = static_cast<std::int32_t>(DistortKind::wave);
    a.generators = rounded_param(spec, args, "generators");
    a.min_wavelength = p("min_wavelength");
    a.max_wavelength = p("max_wavelength");
    // The two ends are separate arguments and may arrive crossed; 120 and 10 become the range
    // 10…120. The amplitudes get the same treatment.
    if (a.min_wavelength > a.max_wavelength) std::swap(a.min_wavelength, a.max_wavelength);
    a.min_amplitude = p("min_amplitude");
    a.max_amplitude = p("max_amplitude");
    if (a.min_amplitude > a.max_amplitude) std::swap(a.min_amplitude, a.max_amplitude);
    a.horizontal_scale = p("horizontal_scale") / 100;
    a.vertical_scale = p("vertical_scale") / 100;
    a.mode = rounded_param(spec, args, "type");
    a.edge = undefined_areas_edge(spec, args);
    const double seed = p("randomize");
    // Zero, negative and non-finite seeds all become 1, so they give the same wave.
    a.seed = std::isfinite(seed) && seed > 0 ? seed : 1;
  } else if (id == "zigzag") {
    a.kind = static_cast<std::int32_t>(DistortKind::zigzag);
    a.amount = p("amount") / 100;
    a.ridges = rounded_param(spec, args, "ridges");
    a.mode = rounded_param(spec, args, "style");
  } else if (id == "shear") {
    a.kind = static_cast<std::int32_t>(DistortKind::shear);
    a.shear_top = p("top");
    a.shear_bottom = p("bottom");
    a.shear_bow = p("bow");
    a.edge = undefined_areas_edge(spec, args);
    read_shear_curve(args, a);
  } else if (id == "glass") {
    a.kind = static_cast<std::int32_t>(DistortKind::glass);
    a.glass_distortion = p("distortion");
    a.glass_smoothness = p("smoothness");
    a.glass_scaling = p("scaling") / 100;
    a.glass_texture = rounded_param(spec, args, "texture");
    a.glass_sign = rounds_above_zero(p("invert")) ? -1 : 1;
  } else if (id == "ocean_ripple") {
    a.kind = static_cast<std::int32_t>(DistortKind::ocean_ripple);
    a.ocean_size = p("size") * 6;
    a.ocean_magnitude = p("magnitude");
  } else if (id == "mirror") {
    a.kind = static_cast<std::int32_t>(DistortKind::mirror);
    a.mirror_axis = rounded_param(spec, args, "axis");
    a.mirror_mode = rounded_param(spec, args, "mode");
    a.mirror_x = p("position_x") / 100;
    a.mirror_y = p("position_y") / 100;
  } else if (id == "kaleidoscope") {
    a.kind = static_cast<std::int32_t>(DistortKind::kaleidoscope);
    a.segments = rounded_param(spec, args, "segments");
    a.kaleido_angle = p("angle") * kPi / 180;
    a.center_x = p("center_x") / 100;
    a.center_y = p("center_y") / 100;
    a.kaleido_mirror = rounded_param(spec, args, "mirror") != 0 ? 1 : 0;
  } else if (id == "perspective_warp") {
    a.kind = static_cast<std::int32_t>(DistortKind::perspective_warp);
    // Corners go clockwise from the top left, x before y. square_to_quad receives them in this
    // order as fractions, so 100 percent is 1.0.
    static constexpr const char* kCorners[] = {"top_left_x",     "top_left_y",     "top_right_x",   "top_right_y",
                                               "bottom_right_x", "bottom_right_y", "bottom_left_x", "bottom_left_y"};
    std::array<double, 8> corners{};
    for (std::size_t i = 0; i < 8; ++i) corners[i] = p(kCorners[i]) / 100;
    a.homography = fast::square_to_quad(corners);
    a.edge = undefined_areas_edge(spec, args);
  }
  return a;
}

}  // namespace photodoc::filters

namespace photodoc::fast {

bool distort_handler8(const View8& source, const View8& destination, const IRect& rect,
                      const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error) {
  return distort_u8(source, destination, rect, filters::distort_args(spec, args), error);
}

}  // namespace photodoc::fast
