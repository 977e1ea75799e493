/*
 * Fits the points to path data, makes a styled element of it and writes that in a single
 * transaction, which begins only once there is a path to insert.
 */
#include "vector-engine/commands/pencil_stroke.h"

#include <cmath>

#include "vector-engine/effects/curve_fitting.h"

namespace svgscene {

namespace {

constexpr double kTolerancePixels = 2.5;

}  // namespace

StrokeResult pencil_stroke(Scene& scene, std::uint64_t parent_id, std::size_t index, const std::vector<Point>& points,
                           const StrokeStyle& style, const IdSource& make_id, bool select,
                           const std::optional<StrokeReplace>& replace, double zoom) {
  StrokeResult result;
  const ResolvedStroke resolved = pencil_stroke_style(style);
  // At zoom 4 the fit may stray 2.5 / 4 = 0.625 document units; an unusable zoom counts as 1.
  const double tolerance = zoom > 0 && std::isfinite(zoom) ? kTolerancePixels / zoom : kTolerancePixels;
  std::string d = fit_stroke_path(points, tolerance);
  if (d.empty()) return result;
  Node path = stroke_path_element(make_id ? make_id() : std::string(), d, resolved);
  result.label = "Pencil Stroke";
  if (replace) {
    apply_attr_pairs(path, replace->attributes);
    if (!replace->label.empty()) result.label = replace->label;
  }
  Transaction tx = scene.begin(result.label);
  result.id = tx.insert(parent_id, index, std::move(path));
  if (result.id == 0) return result;
  // Removed after the insertion, so index counts the parent's children with the old element still
  // among them.
  if (replace && replace->id != 0) tx.remove(replace->id);
  if (select) tx.set_selection({result.id});
  scene.commit(tx);
  result.ok = true;
  result.d = std::move(d);
  return result;
}

}  // namespace svgscene
