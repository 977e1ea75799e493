/*
 * Places the stamps of a spray preview and draws them with Cairo. Settings are copied from the
 * store by `of`, `stamps` turns them into positions, sizes, turns and opacities, and `paint` asks
 * `outline` for each stamp's polygon and fills it. The store holds its values unlimited, so the
 * limits that keep the picture drawable are applied here. The random numbers come from one
 * generator per call to `stamps`, so the picture depends on the order of the draws as well as on
 * the seed.
 */
#include "Brenlow/models/tool-options/WexoSprayScatter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Brenlow/models/tool-options/WexoSprayStore.h"
#include "vector-engine/render/cairo_objects.h"

namespace brenlow {

namespace {

constexpr double kPi = std::numbers::pi;

// std::clamp would pass a NaN through, so NaN becomes the low limit.
double limited(double v, double low, double high) { return std::isnan(v) ? low : std::clamp(v, low, high); }

}  // namespace

WexoSprayPreviewRandom::WexoSprayPreviewRandom(std::int64_t seed)
    : state_(static_cast<std::uint64_t>(seed) * 6364136223846793005ULL + 1) {
  // A xorshift state of zero stays zero for good, so the seeding must not leave it there.
  if (state_ == 0) state_ = 0x9E3779B97F4A7C15ULL;
}

double WexoSprayPreviewRandom::next() {
  std::uint64_t s = state_;
  s ^= s >> 12;
  s ^= s << 25;
  s ^= s >> 27;
  state_ = s;
  // The top 53 bits divided by 2^53 fill a double's precision exactly, so the result never rounds
  // up to 1. The multiplication shapes only the output; the stored state is the plain xorshift.
  return static_cast<double>((s * 0x2545F4914F6CDD1DULL) >> 11) / 9007199254740992.0;
}

// The text settings are views into the store's strings, so the result must not be used after the
// store is gone or one of those options is assigned.
WexoSprayScatter::Settings WexoSprayScatter::of(const WexoSprayStore& store) {
  Settings s;
  s.size = store.size();
  s.density = store.density();
  s.dot_size = store.dot_size();
  s.opacity = store.opacity();
  s.opacity_var = store.opacity_var();
  s.edge_fade = store.edge_fade();
  s.spread = store.spread();
  s.shape = store.shape();
  s.origin = store.origin();
  s.direction = store.direction();
  s.rotate = store.rotate();
  s.seed = store.seed();
  return s;
}

int WexoSprayScatter::count(double density) {
  const double n = density * 3;
  // Written negated so that NaN also gives the minimum. Density 20 gives 60 stamps, 2 gives 8 and
  // 100 gives 180.
  if (!(n >= kMinStamps)) return kMinStamps;
  return static_cast<int>(std::min(n, static_cast<double>(kMaxStamps)));
}

std::vector<WexoSprayStamp> WexoSprayScatter::stamps(const Settings& s, double w, double h) {
  std::vector<WexoSprayStamp> out;
  const double R = std::min(w, h) * 0.5 - 3;
  // Negated so that a NaN size also gives no stamps. A 100 × 60 preview has R = 27.
  if (!(R > 2)) return out;
  WexoSprayPreviewRandom random(s.seed);
  const bool all = s.direction == "all";
  const double theta0 = WexoSprayStore::direction_degrees(s.direction) * kPi / 180;
  // The cone is 1 to 360 degrees wide; a NaN spread fails the test and gives 1 degree.
  const double cone = s.spread >= 1 ? std::min(s.spread, 360.0) * kPi / 180 : kPi / 180;
  // The exponent bends a uniform draw u into a distance R * u^e. 0.5 covers the disc's area
  // evenly, a larger one crowds the centre and a smaller one the rim: u = 0.25 lands at 0.5 R for
  // "even", about 0.11 R for "center" and 0.71 R for "edges".
  const double e = s.origin == "center" ? 1.6 : s.origin == "edges" ? 0.25 : 0.5;
  // The dot's radius as a share of the disc's, so the preview keeps the proportions of the real
  // spray: size 15 and dot size 1 give 1 / 7.5, about 0.13, or 3.6 points when R is 27. Below size
  // 2 the dot size itself is the share.
  double rel = s.size * 0.5 >= 1 ? s.dot_size / (s.size * 0.5) : s.dot_size;
  rel = rel >= 0.5 ? 0.5 : std::max(rel, 0.02);
  if (std::isnan(rel)) rel = 0.02;
  const double r_dot = std::max(R * rel, 0.8);
  const int n = count(s.density);
  const double cx = w * 0.5, cy = h * 0.5;
  const double group = limited(s.opacity, 0.05, 1);
  const bool random_rotation = s.rotate == "random";
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // The draws go angle, distance, then opacity and rotation where those are in use. Changing
    // this order, or adding a draw, changes the picture for every seed.
    const double u1 = random.next();
    const double angle = all ? u1 * 2 * kPi : theta0 + cone * (u1 - 0.5);
    const double d = R * std::pow(random.next(), e);
    WexoSprayStamp stamp;
    stamp.x = cx + std::cos(angle) * d;
    stamp.y = cy + std::sin(angle) * d;
    double alpha = 1 - std::min(d / R, 1.0) * s.edge_fade;
    // Scales by a factor from 1 - v up to 1 + v: a variation of 0.3 gives 0.7 to 1.3.
    if (s.opacity_var > 0) alpha *= 1 - s.opacity_var + 2 * random.next() * s.opacity_var;
    // Limited before the group opacity is applied, so a stamp faded out at the rim still keeps
    // 0.05 of the group's opacity.
    stamp.alpha = limited(alpha, 0.05, 1) * group;
    stamp.rotation = random_rotation ? random.next() * 360 : 0;
    stamp.radius = r_dot;
    out.push_back(stamp);
  }
  return out;
}

// Builds the shape around the origin, then turns it and moves it to (cx, cy). With y pointing
// down, -90 degrees is up and positive rotations run clockwise.
std::vector<skiabridge::WexoPoint> WexoSprayScatter::outline(std::string_view shape, double cx, double cy, double r,
                                                             double rotation_degrees) {
  std::vector<skiabridge::WexoPoint> local;
  auto on_circle = [&local](double degrees, double q) {
    const double a = degrees * kPi / 180;
    local.push_back({q * std::cos(a), q * std::sin(a)});
  };
  if (shape == "circle") return {};
  if (shape == "diamond") {
    for (double a : {0.0, 90.0, 180.0, 270.0}) on_circle(a, r);
  } else if (shape == "triangle") {
    for (double a : {-90.0, 30.0, 150.0}) on_circle(a, r);
  } else if (shape == "hexagon") {
    for (int i = 0; i < 6; ++i) on_circle(60.0 * i, r);
  } else if (shape == "star") {
    // Ten corners 36 degrees apart, starting at the top: even ones are tips at r, odd ones notches
    // at 0.45 r.
    for (int i = 0; i < 10; ++i) on_circle(-90.0 + 36.0 * i, i % 2 == 0 ? r : 0.45 * r);
  } else if (shape == "cross") {
    const double a = 0.34 * r;
    local = {{-a, -r}, {a, -r}, {a, -a}, {r, -a}, {r, a}, {a, a}, {a, r}, {-a, r}, {-a, a}, {-r, a}, {-r, -a}, {-a, -a}};
  } else {
    // "square" has no branch of its own; it and any unknown name end here, with corners on the
    // circle of radius r.
    for (double a : {45.0, 135.0, 225.0, 315.0}) on_circle(a, r);
  }
  const double rot = rotation_degrees * kPi / 180;
  const double c = std::cos(rot), s = std::sin(rot);
  std::vector<skiabridge::WexoPoint> out;
  out.reserve(local.size());
  for (const skiabridge::WexoPoint& p : local) out.push_back({cx + p.x * c - p.y * s, cy + p.x * s + p.y * c});
  return out;
}

bool WexoSprayScatter::paint(const Settings& settings, std::uint8_t* pixels, int width_px, int height_px, int stride,
                             double scale, std::uint32_t ink) {
  if (!pixels || width_px <= 0 || height_px <= 0 || !(scale > 0)) return false;
  // The surface draws straight into the caller's pixels without owning them, so they must stay
  // valid until this returns.
  svgscene::cairo::Surface surface(
      cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width_px, height_px, stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  svgscene::cairo::Context cr(cairo_create(surface.get()));
  cairo_scale(cr.get(), scale, scale);
  cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_WINDING);
  const double r = ((ink >> 16) & 0xFF) / 255.0, g = ((ink >> 8) & 0xFF) / 255.0, b = (ink & 0xFF) / 255.0;
  // The size goes in as points to match the scaled context: 200 pixels at scale 2 are laid out as
  // 100 points.
  for (const WexoSprayStamp& stamp : stamps(settings, width_px / scale, height_px / scale)) {
    const std::vector<skiabridge::WexoPoint> points =
        outline(settings.shape, stamp.x, stamp.y, stamp.radius, stamp.rotation);
    if (points.empty()) {
      // Without a new sub-path, the arc would be joined by a line to any current point.
      cairo_new_sub_path(cr.get());
      cairo_arc(cr.get(), stamp.x, stamp.y, stamp.radius, 0, 2 * kPi);
    } else {
      cairo_move_to(cr.get(), points[0].x, points[0].y);
      for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr.get(), points[i].x, points[i].y);
      cairo_close_path(cr.get());
    }
    cairo_set_source_rgba(cr.get(), r, g, b, stamp.alpha);
    // Filling also clears the path, so stamps are blended one by one and build up where they
    // overlap.
    cairo_fill(cr.get());
  }
  // Drawing may still be pending in Cairo; the flush gets it into the pixels before the caller
  // reads them.
  cairo_surface_flush(surface.get());
  return true;
}

}  // namespace brenlow
