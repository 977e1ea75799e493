/*
 * Turns the settings of the path-effect dialogs into geometry callables and runs them over the
 * selection through the two drivers. Roughening and trimming hand over a new outline for each
 * shape; hatching and stamping hand over a new path plus the paint it takes from its source. The
 * commands test lengths and ranges before they call a driver, so a refusal opens no step. The two
 * measuring functions only read the scene.
 */
#include "vector-engine/commands/path_effect_commands.h"

#include <algorithm>
#include <cmath>

#include "vector-engine/effects/path_effects.h"
#include "vector-engine/geometry/contour_measure.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

namespace {

// NaN fails as well, since NaN > 0 is false; isfinite then turns infinity away.
bool positive(double v) { return v > 0 && std::isfinite(v); }

}  // namespace

PathData stamp_path(PatternStamp stamp, double size) {
  const double h = size / 2;
  PathData p;
  switch (stamp) {
    case 1:
      p.move_to({-h, -h});
      p.line_to({h, -h});
      p.line_to({h, h});
      p.line_to({-h, h});
      break;
    case 2:
      p.move_to({0, -h});
      p.line_to({h, h});
      p.line_to({-h, h});
      break;
    case 3: {
      // Half the dash's thickness: size 12 gives a bar 12 wide and 4 high. Below size 0.6 the
      // floor of 0.1 holds, so a tiny dash keeps some height.
      const double t = std::max(size / 6, 0.1);
      p.move_to({-h, -t});
      p.line_to({h, -t});
      p.line_to({h, t});
      p.line_to({-h, t});
      break;
    }
    default: {
      p.move_to({-h, 0});
      // An SVG arc that ends where it starts draws nothing, so the dot is two half circles of
      // radius h, out to (h, 0) and back to (-h, 0).
      PathSegment arc{SegmentKind::arc, {h, 0}, {}, {}, h, h, 0, true, false};
      p.segments.push_back(arc);
      arc.p0 = {-h, 0};
      p.segments.push_back(arc);
      break;
    }
  }
  p.close();
  return p;
}

bool is_visible_paint(std::string_view value) {
  const std::string v = trim_lower(value);
  return !v.empty() && v != "none" && v != "transparent";
}

std::string visible_paint(const Node& element, std::string_view first, std::string_view second) {
  // The text goes back as written, not as the trimmed and lowered copy the test looks at.
  if (std::string v = own_presentation_value(element, first); is_visible_paint(v)) return v;
  if (std::string v = own_presentation_value(element, second); is_visible_paint(v)) return v;
  return "#000000";
}

double roughen_point_count(const Scene& scene, const std::vector<std::uint64_t>& ids, double segment_length) {
  double most = 0;
  for (std::uint64_t id : geometry_targets(scene, ids)) {
    const Node* element = scene.find(id);
    if (element == nullptr || element->type != NodeType::element) continue;
    double points = 0;
    // Contours of 100 and 50 at a segment length of 10 add up to 15 points for the shape. A zero
    // length divides here too, but the return below then drops the sum.
    for (const ContourMeasure& contour : measure_contours(element_geometry(scene, *element), 1))
      points += contour.length() / segment_length;
    most = std::max(most, points);
  }
  return segment_length > 0 ? most : HUGE_VAL;
}

double longest_outline(const Scene& scene, const std::vector<std::uint64_t>& ids) {
  double most = 0;
  for (std::uint64_t id : geometry_targets(scene, ids)) {
    const Node* element = scene.find(id);
    if (element == nullptr || element->type != NodeType::element) continue;
    double length = 0;
    for (const ContourMeasure& contour : measure_contours(element_geometry(scene, *element), 1))
      length += contour.length();
    most = std::max(most, length);
  }
  return most;
}

PathEditResult roughen_selection(Scene& scene, const std::vector<std::uint64_t>& ids, const IdSource& /*id_source*/,
                                 double segment_length, double deviation, std::uint32_t seed) {
  if (!positive(segment_length) || !positive(deviation)) return {};
  return replace_path_geometry(scene, ids, "Roughen", [&](const PathData& path, const Node&) {
    return roughen_path(path, seed, segment_length, deviation);
  });
}

PathEditResult trim_selection(Scene& scene, const std::vector<std::uint64_t>& ids, const IdSource& /*id_source*/,
                              double start, double stop, bool complement) {
  // Written as !(start < stop) so that NaN is refused too. Keeping 0 to 1 would keep the whole
  // path, so that is refused as well unless complement is set.
  if (!(start < stop) || (stop >= 1 && start <= 0 && !complement)) return {};
  return replace_path_geometry(scene, ids, "Trim Path", [&](const PathData& path, const Node&) {
    return trim_path(path, complement, start, stop);
  });
}

PathEditResult hatch_selection(Scene& scene, const std::vector<std::uint64_t>& ids, const IdSource& id_source,
                               double angle, double spacing, double line_width) {
  if (!positive(spacing) || !positive(line_width)) return {};
  return add_derived_paths(
      scene, ids, "Hatch Fill",
      [&](const PathData& path, const Node& element) { return hatch_path(path, is_evenodd(element), angle, spacing); },
      [&](const Node& element) {
        // Hatching stands for an area, so its lines take the fill colour first; a fill of "none"
        // with a stroke of "red" gives red lines.
        return std::vector<std::pair<std::string, std::string>>{{"fill", "none"},
                                                                {"stroke", visible_paint(element, "fill", "stroke")},
                                                                {"stroke-width", format_number(line_width)},
                                                                {"stroke-linecap", "butt"}};
      },
      id_source);
}

PathEditResult pattern_along_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                       const IdSource& id_source, PatternStamp stamp, double size, double spacing,
                                       double phase, StampStyle style) {
  if (!positive(size) || !positive(spacing)) return {};
  const PathData shape = stamp_path(stamp, size);
  return add_derived_paths(
      scene, ids, "Pattern Along Path",
      [&](const PathData& path, const Node& element) {
        return pattern_along_path(path, shape, style, is_evenodd(element), spacing, phase);
      },
      [&](const Node& element) {
        // The other way round from hatching: stamps are filled areas that follow an outline, so
        // they take the source's stroke colour first.
        return std::vector<std::pair<std::string, std::string>>{
            {"fill", visible_paint(element, "stroke", "fill")}, {"stroke", "none"}, {"fill-rule", "nonzero"}};
      },
      id_source);
}

}  // namespace svgscene
