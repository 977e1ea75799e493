/*
 * Finds which raster path lies under a point of the canvas, in document pixels. The caller turns
 * the camera into a tolerance first, then the lookup walks the svg root's children, drops masks of
 * hidden layers and tests the rest with cairo. No state is kept between calls.
 */
#include "SkiaBridge/raster_path_items.h"

#include <charconv>
#include <cmath>

#include "raster-engine/selection/path_coverage.h"
#include "vector-engine/geometry/cairo_conversion.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

namespace {

constexpr std::string_view kVectorMaskPrefix = "vectorMask:";

// Climbs from the layer through its parents, so one hidden group hides all it holds; an unknown id
// counts as not hidden.
bool layer_or_group_hidden(photodoc::DivuzDocument& document, std::uint64_t id) {
  for (const photodoc::Layer* layer = document.layers.find(id); layer != nullptr;
       layer = document.layers.parent_of(layer->id)) {
    if (!layer->visible) return true;
  }
  return false;
}

}  // namespace

bool is_hidden_vector_mask(const photodoc::DivuzDocument& document, const svgscene::Node& item) {
  const std::string kind = item.attr("data-bq-kind");
  if (!kind.starts_with(kVectorMaskPrefix)) return false;
  std::uint64_t owner = 0;
  const char* first = kind.data() + kVectorMaskPrefix.size();
  // "vectorMask:12" gives 12. With no digits, or a number too large, from_chars leaves owner at 0,
  // which stands for no owner.
  std::from_chars(first, kind.data() + kind.size(), owner);
  if (owner == 0) return false;
  auto& doc = const_cast<photodoc::DivuzDocument&>(document);
  const photodoc::Layer* layer = doc.layers.find(owner);
  const std::string id = item.attr("id");
  // The kind alone is not enough: the layer must still name this very item as its mask.
  if (layer == nullptr || id.empty() || !layer->vectorMaskPathId || *layer->vectorMaskPathId != id) return false;
  return layer_or_group_hidden(doc, owner);
}

double raster_path_tolerance(double backing, const cairo_matrix_t& camera) {
  double k = std::hypot(camera.xx, camera.yx);
  // Written as a negation so that NaN is caught too.
  if (!(k > 0)) k = 1;
  return 4 * backing / k;
}

bool raster_path_hit(std::string_view d, double x, double y, double tolerance) {
  svgscene::PathData path;
  if (!photodoc::path_from_path_data(d, &path)) return false;
  // Tests need a context, not pixels: the smallest surface serves.
  const svgscene::cairo::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  const svgscene::cairo::Context context(cairo_create(surface.get()));
  cairo_t* cr = context.get();
  svgscene::append_cairo_path(cr, path);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  bool hit = cairo_in_fill(cr, x, y);
  if (!hit && tolerance > 0) {
    // A stroke reaches half its width to each side, so a tolerance of 3 needs a width of 6.
    cairo_set_line_width(cr, 2 * tolerance);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    hit = cairo_in_stroke(cr, x, y);
  }
  return hit;
}

std::string raster_path_id_at(const svgscene::Scene& scene, const photodoc::DivuzDocument& document, double x,
                              double y, double tolerance) {
  std::string answer;
  const svgscene::Node* root = scene.svg_root();
  if (root == nullptr) return answer;
  for (const svgscene::Node& item : root->children) {
    if (item.type != svgscene::NodeType::element || item.kind != svgscene::ElementKind::path) continue;
    if (is_hidden_vector_mask(document, item)) continue;
    // No early exit: later children lie on top, so the last hit must win.
    if (raster_path_hit(item.attr("d"), x, y, tolerance)) answer = item.attr("id");
  }
  return answer;
}

}  // namespace skiabridge
