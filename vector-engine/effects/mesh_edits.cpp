/*
 * Applies, reads and recolours mesh paints in the document tree, and writes preview markup for
 * them. selected_mesh finds the meshgradient behind the first selected element's paint, and
 * counting_stops maps its stops to grid corners for both reading and recolouring. The edits make
 * their checks before they open a transaction, so a refused call leaves the document as it was;
 * after that they write, set the selection and commit. The preview code only reads the tree and
 * leaves the pictures to the caller's provider.
 */
#include "vector-engine/effects/mesh_edits.h"

#include <algorithm>
#include <cmath>

#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/attribute_labels.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/svg_writer.h"

namespace svgscene {
namespace {

struct CountingStop {
  const Node* stop;
  int row, col;  // the corner it carries
};

// The stops that carry corners, in document order: every stop but the
// first of each patch (which repeats an earlier patch's corner), and all of
// the first patch's.
std::vector<CountingStop> counting_stops(const Node& mesh) {
  std::vector<CountingStop> out;
  std::vector<const Node*> rows;
  children_named(mesh, "meshrow", rows);
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    std::vector<const Node*> patches;
    children_named(*rows[i], "meshpatch", patches);
    for (int j = 0; j < static_cast<int>(patches.size()); ++j) {
      std::vector<const Node*> stops;
      children_named(*patches[j], "stop", stops);
      for (int k = 0; k < static_cast<int>(stops.size()); ++k) {
        if (k == 0 && !(i == 0 && j == 0)) continue;
        // Rows after the first have no top edge, so their stop k sits one place further round the
        // patch: in row 1, k = 1 gives p = 2, the bottom-right corner, and in column 0 k = 2 gives
        // p = 3, the bottom left.
        const int p = k + (i > 0 ? 1 : 0);
        static constexpr int kCorner[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        // Positions past the fourth count as the last corner, so a patch with extra stops cannot
        // index outside the table.
        const int* corner = kCorner[std::min(p, 3)];
        out.push_back({stops[k], i + corner[0], j + corner[1]});
      }
    }
  }
  return out;
}

// The meshgradient the first selected element paints with, or null.
const Node* selected_mesh(const Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target) {
  const std::vector<std::uint64_t> kept = element_ids(scene, ids);
  if (kept.empty()) return nullptr;
  const Node* element = scene.find(kept.front());
  if (element == nullptr) return nullptr;
  const Node* server = resolve_paint_ref(scene.root, element->attr(paint_target_name(target)));
  return server != nullptr && local_name(server->tag) == "meshgradient" ? server : nullptr;
}

Rect shape_box(const Node& element) { return path_bounds(shape_path(element)); }

// The strict comparisons turn away a horizontal or vertical line, whose box has no height or width
// to spread a mesh over.
bool has_area(const Rect& box) { return box.x0 < box.x1 && box.y0 < box.y1; }

}  // namespace

MeshApplyResult apply_mesh(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target,
                           const MeshSpec& spec, const std::string& mesh_id) {
  MeshApplyResult result;
  const std::vector<std::uint64_t> kept = element_ids(scene, ids);
  if (kept.empty()) {
    result.error = "empty selection";
    return result;
  }
  const Node* first = scene.find(kept.front());
  if (first == nullptr) {
    result.error = "no element";
    return result;
  }
  const Rect box = shape_box(*first);
  if (!has_area(box)) {
    result.error = "no bbox";
    return result;
  }
  const std::string_view property = paint_target_name(target);
  MeshSpec request = spec;
  if (request.colors.empty() && request.base_color.empty()) {
    const std::string current = first->attr(property);
    // A paint such as url(#a) starts with another character and is passed over; the mesh then gets
    // the built-in corner colours.
    if (!current.empty() && current.front() == '#') request.base_color = current;
  }
  Node mesh = make_mesh_gradient(request, box);
  Transaction tx = scene.begin(attr_undo_label(property));
  result.mesh = insert_def(scene, tx, std::move(mesh), mesh_id);
  // The paint goes into the attribute, and a style declaration that would
  // override it goes.
  for (std::uint64_t id : kept) set_paint_attr(tx, scene, id, property, "url(#" + mesh_id + ")");
  tx.set_selection(kept);
  scene.commit(tx);
  result.ok = true;
  result.id = mesh_id;
  return result;
}

MeshInfo mesh_of(const Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target) {
  MeshInfo info;
  info.target = target;
  const Node* mesh = selected_mesh(scene, ids, target);
  if (mesh == nullptr) return info;
  std::vector<const Node*> rows, patches;
  children_named(*mesh, "meshrow", rows);
  if (!rows.empty()) children_named(*rows.front(), "meshpatch", patches);
  // Without a patch there is no grid to report, so info goes back with ok still false and just its
  // target set.
  if (rows.empty() || patches.empty()) return info;
  info.rows = static_cast<std::int32_t>(rows.size());
  info.cols = static_cast<std::int32_t>(patches.size());
  const std::string type = mesh->attr("type");
  info.type = type.empty() ? "bilinear" : type;
  info.bbox_units = trim(mesh->attr("gradientUnits")) == "objectBoundingBox";
  // An empty colour marks a corner that no stop has filled; the last loop turns those marks into
  // opaque grey.
  info.corners.assign(info.rows + 1, std::vector<MeshCorner>(info.cols + 1, MeshCorner{"", 1}));
  for (const CountingStop& s : counting_stops(*mesh)) {
    // The first row alone sets the column count, so a longer row further down has corners with no
    // place in the grid.
    if (s.row > info.rows || s.col > info.cols) continue;
    const std::string colour = s.stop->attr("stop-color");
    double opacity = 1;
    parse_leading_number(s.stop->attr("stop-opacity"), &opacity);
    info.corners[s.row][s.col] = {normalize_mesh_color(colour.empty() ? "#000000" : colour), opacity};
  }
  for (auto& row : info.corners) {
    for (MeshCorner& corner : row) {
      if (corner.color.empty()) corner = {"#808080", 1};
    }
  }
  info.ok = true;
  return info;
}

bool set_mesh_corner(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target, std::int32_t row,
                     std::int32_t col, std::string_view color, std::optional<double> opacity) {
  const Node* mesh = selected_mesh(scene, ids, target);
  if (mesh == nullptr) return false;
  const Node* stop = nullptr;
  for (const CountingStop& s : counting_stops(*mesh)) {
    if (s.row == row && s.col == col) {
      stop = s.stop;
      break;
    }
  }
  if (stop == nullptr) return false;
  // The id is taken before the edit starts, so nothing below goes through a pointer into the tree.
  const std::uint64_t stop_id = stop->id;
  Transaction tx = scene.begin("Mesh corner colour");
  tx.set_attr(stop_id, "stop-color", normalize_mesh_color(color));
  if (opacity) {
    // clamp would let NaN through, since its comparisons are false for it, so NaN counts as opaque
    // here. 1.7 becomes 1, which removes the attribute below, and 0.4 is written as it is.
    const double value = std::isnan(*opacity) ? 1.0 : std::clamp(*opacity, 0.0, 1.0);
    if (value != 1) {
      tx.set_attr(stop_id, "stop-opacity", format_number(value));
    } else {
      tx.set_attr(stop_id, "stop-opacity", std::nullopt);
    }
  }
  tx.set_selection(element_ids(scene, ids));
  scene.commit(tx);
  return true;
}

std::string mesh_previews_markup(const Node& root, const MeshImageProvider& provider) {
  std::vector<const Node*> shapes;
  collect_shape_elements(root, shapes);
  std::string json = "{";
  // Counts the entries written, not the shapes visited, so skipped shapes leave no gap in the
  // numbered ids and n > 0 tells when a comma is due.
  int n = 0;
  for (const Node* element : shapes) {
    const Node* mesh = nullptr;
    // Fill is tried first, so a shape with a mesh on both paints is previewed with its fill mesh.
    for (PaintTarget target : {PaintTarget::fill, PaintTarget::stroke}) {
      const Node* server = resolve_paint_ref(root, element->attr(paint_target_name(target)));
      if (server != nullptr && local_name(server->tag) == "meshgradient") {
        mesh = server;
        break;
      }
    }
    if (mesh == nullptr) continue;
    const Rect box = shape_box(*element);
    if (!has_area(box)) continue;
    const std::string href = provider ? provider(*mesh, box) : std::string();
    if (href.empty()) continue;
    // Rounded up, with a floor of 1, so the image covers the box: a width of 10.2 gives 11 and 0.3
    // gives 1.
    const auto width = static_cast<long long>(std::max(1.0, std::ceil(box.x1 - box.x0)));
    const auto height = static_cast<long long>(std::max(1.0, std::ceil(box.y1 - box.y0)));
    std::string shape_id = element->attr("id");
    if (shape_id.empty()) shape_id = "wexo_mesh_shape_" + std::to_string(n);
    const std::string clip_id = "wexo_mesh_clip_" + std::to_string(n);
    std::string own_inverse;
    // The group applies the world transform, which includes the shape's own, and a use element
    // brings in the referenced shape with its own transform again. The inverse on the use cancels
    // that second one, which keeps the clip aligned with the image.
    if (!element->attr("transform").empty()) {
      const Mat3 m = element->transform();
      std::optional<Mat3> back;
      // A determinant near zero has no usable inverse, and the identity takes its place.
      if (std::fabs(m.a * m.d - m.b * m.c) >= 1e-12) back = renderer::inverse_of(m);
      const Mat3 inverse = back.value_or(Mat3{});
      own_inverse = format_matrix_g(inverse);
    }
    // An id is the document's own text: quotes or '&' in it must not end the value.
    const std::string id_text = xml_attribute_escape(shape_id);
    std::string markup = "<g data-wexo-mesh=\"1\" data-wexo-mesh-shape=\"" + id_text +
                         "\" pointer-events=\"none\" transform=\"" +
                         format_matrix_g(world_transform(root, element->id)) + "\">";
    markup += "<clipPath id=\"" + clip_id + "\" clipPathUnits=\"userSpaceOnUse\" data-wexo-mesh=\"1\">";
    markup += "<use xlink:href=\"#" + id_text + "\"";
    if (!own_inverse.empty()) markup += " transform=\"" + own_inverse + "\"";
    markup += "/></clipPath>";
    markup += "<image width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" x=\"" +
              format_number_g(box.x0) + "\" y=\"" + format_number_g(box.y0) + "\" xlink:href=\"" + href +
              "\" data-wexo-mesh=\"1\" pointer-events=\"none\" clip-path=\"url(#" + clip_id + ")\"/>";
    markup += "</g>";
    if (n > 0) json += ",";
    // The markup is escaped a second time because it now becomes a JSON string; the key is built
    // from the unescaped id, so parsing the JSON gives back the document's own text.
    json += "\"" + json_escape(shape_id) + "\":\"" + json_escape(markup) + "\"";
    ++n;
  }
  return json + "}";
}

}  // namespace svgscene
