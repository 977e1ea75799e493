/*
 * Turns spray settings and a pointer position into scattered dabs, and a list of dabs into one
 * group element in the scene. `spray_shapes` appends dabs around a centre and can be called
 * repeatedly with the same `taken` and `dabs`, so that a stroke builds up without two dabs on one
 * point. `spray_stroke` then writes the collected dabs as circles or polygon paths and inserts
 * them in a single transaction. Until that last step the scene is untouched.
 */
#include "vector-engine/commands/spray_strokes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

namespace {

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// `steps` is the number of steps per unit: with 4, 1.3 becomes 1.25. Halves round up, also below
// zero.
double round_to(double v, double steps) { return std::floor(v * steps + 0.5) / steps; }

struct Vertex {
  double x;
  double y;
};

void polar(std::vector<Vertex>& out, double s, std::initializer_list<double> degrees) {
  for (const double deg : degrees) {
    const double r = deg * std::numbers::pi / 180;
    out.push_back({s * std::cos(r), s * std::sin(r)});
  }
}

// Corners around the origin, before rotation. Shape 0 is drawn as a circle by `spray_stroke` and
// doesn't come here from it; unlisted numbers give the square.
std::vector<Vertex> shape_vertices(std::int32_t shape, double s) {
  std::vector<Vertex> v;
  switch (shape) {
    case 2:
      polar(v, s, {-90, 30, 150});
      break;
    case 3:
      polar(v, s, {0, 90, 180, 270});
      break;
    case 4:
      for (int i = 0; i < 10; ++i) {
        const double r = (-90 + 36.0 * i) * std::numbers::pi / 180;
        // Alternating long and short radii every 36 degrees make a five-pointed star, starting at
        // (0, -s).
        const double d = i % 2 == 0 ? s : 0.45 * s;
        v.push_back({d * std::cos(r), d * std::sin(r)});
      }
      break;
    case 5: {
      const double k = 0.34 * s;
      v = {{-k, -s}, {k, -s}, {k, -k}, {s, -k}, {s, k}, {k, k}, {k, s}, {-k, s}, {-k, k}, {-s, k}, {-s, -k}, {-k, -k}};
      break;
    }
    case 6:
      polar(v, s, {0, 60, 120, 180, 240, 300});
      break;
    default:
      polar(v, s, {45, 135, 225, 315});
      break;
  }
  return v;
}

}  // namespace

double spray_plan(const SprayParams& params, double factor) {
  if (params.width > 0) return params.width;
  return factor > 0 ? std::max(10.0, 10.0 * factor) : 15.0;
}

std::string spray_color(std::string_view paint, std::string_view alternate) {
  if (!paint.empty() && paint != "none") return std::string(paint);
  if (!alternate.empty() && alternate != "none") return std::string(alternate);
  return "#000000";
}

void spray_shapes(const SprayParams& params, const SprayRandom& random, SprayTaken& taken,
                  std::vector<SprayDab>& dabs, double x0, double y0, double diameter) {
  const double radius = diameter / 2;
  const double spread = std::clamp(params.spread, 1.0, 360.0) * std::numbers::pi / 180;
  const double direction = params.direction * std::numbers::pi / 180;
  // The exponent bends a uniform draw into a distance from the centre. For a draw of 0.25, origin
  // 1 gives about 0.11 of the radius (crowded at the centre), origin 2 about 0.71 (crowded at the
  // rim), and the square root 0.5, which is even by area.
  const double exponent = params.origin == 1 ? 1.6 : params.origin == 2 ? 0.25 : 0.5;
  // Width 4 with variance 1 gives sizes from 3 to 5; the lower end doesn't drop below 0.5.
  const double low = std::max(params.dot_width - params.dot_variance, 0.5);
  const double span = params.dot_width + params.dot_variance - low;
  const double fade = clamp01(params.edge_fade);
  const double variance = clamp01(params.opacity_variance);
  const bool fading = radius > 0 && fade > 0;
  const std::int32_t count = std::max(params.density, 1);
  for (std::int32_t i = 0; i < count; ++i) {
    const double u1 = random();
    // A negative direction sprays all round and ignores the spread. Otherwise the spread is
    // centred on the direction: 90 with a spread of 60 covers 60 to 120 degrees.
    const double angle = params.direction < 0 ? 2 * std::numbers::pi * u1 : (u1 - 0.5) * spread + direction;
    const double u2 = random();
    const double h = params.origin == 1 || params.origin == 2 ? std::pow(u2, exponent) : std::sqrt(u2);
    SprayDab dab;
    dab.x = std::floor(x0 + std::cos(angle) * radius * h + 0.5);
    dab.y = std::floor(y0 + std::sin(angle) * radius * h + 0.5);
    // Positions are whole units, so repeats are likely in a dense spray. A repeat is dropped, not
    // redrawn, so a call may add fewer than `count` dabs. It has used two draws by then; the order
    // of draws decides what a repeatable random source produces.
    if (!taken.insert(format_attr_number(dab.x) + "|" + format_attr_number(dab.y)).second) continue;
    double size = params.dot_width;
    if (params.dot_variance != 0) size = low + span * random();
    dab.size = round_to(size, 4);
    if (params.rotate && params.shape != 0) dab.rotation = std::floor(random() * 3600) / 10;
    double b = 1;
    // Fade 0.8 at half the radius leaves 0.6; variance 0.5 then multiplies that by 0.5 to 1.5.
    // Results of 1 or more leave the dab's initial opacity in place.
    if (fading) b = 1 - fade * std::min(h, 1.0);
    if (variance > 0) b *= 1 - variance + 2 * variance * random();
    if (b < 1) dab.opacity = round_to(std::clamp(b, 0.05, 1.0), 1000);
    dabs.push_back(dab);
  }
}

std::string spray_shape_path(const SprayDab& dab, std::int32_t shape) {
  const double r = dab.rotation * std::numbers::pi / 180;
  const double cos_r = std::cos(r);
  const double sin_r = std::sin(r);
  std::string d;
  bool first = true;
  for (const Vertex& v : shape_vertices(shape, dab.size)) {
    // Rotates the corner about the dab's centre, then moves it there; rounding to thousandths
    // comes last and keeps the path text short.
    const double x = round_to(dab.x + v.x * cos_r - v.y * sin_r, 1000);
    const double y = round_to(dab.y + v.x * sin_r + v.y * cos_r, 1000);
    d += first ? "M" : "L";
    d += format_attr_number(x) + "," + format_attr_number(y);
    first = false;
  }
  return d + "Z";
}

SprayResult spray_stroke(Scene& scene, std::uint64_t parent_id, std::size_t index, const std::vector<SprayDab>& dabs,
                         const std::string& colour, std::int32_t shape, const IdSource& make_id, double opacity) {
  SprayResult result;
  // Checked before `make_id` is called, so an empty stroke uses up no id.
  if (dabs.empty() || !make_id) return result;
  // The children inherit the fill and the missing stroke from the group, so the colour is written
  // once however many dabs there are.
  std::vector<std::pair<std::string, std::string>> attrs = {
      {"id", make_id()}, {"fill", colour}, {"stroke", "none"}, {"style", "pointer-events:inherit"}};
  if (opacity < 1) attrs.emplace_back("fill-opacity", format_attr_number(opacity));
  Node group = make_container_element("g", attrs);
  group.children.reserve(dabs.size());
  for (const SprayDab& dab : dabs) {
    Node child = shape == 0 ? make_element("circle", {{"cx", format_attr_number(dab.x)},
                                                      {"cy", format_attr_number(dab.y)},
                                                      {"r", format_attr_number(dab.size)}})
                            : make_element("path", {{"d", spray_shape_path(dab, shape)}});
    if (dab.opacity < 1) child.attrs.push_back(make_attr("fill-opacity", format_attr_number(dab.opacity)));
    group.children.push_back(std::move(child));
  }
  Transaction tx = scene.begin("Spray");
  const std::uint64_t id = tx.insert(parent_id, index, std::move(group));
  // An id of 0 means nothing was inserted: the transaction is left uncommitted and the result
  // stays as initialised.
  if (id == 0) return result;
  scene.commit(tx);
  result.ok = true;
  result.id = id;
  result.label = "Spray";
  return result;
}

}  // namespace svgscene
