/*
 * Turns a drag into gradient markup, either by rewriting an existing definition's attributes or by
 * inserting new two-stop definitions and pointing paint attributes at them. Each entry point
 * checks its input before opening a transaction, so a refused call leaves no undo step. Within the
 * transaction the definition is settled first, because its node or id decides where the
 * coordinates or paint references go.
 */
#include "vector-engine/effects/gradient_tool.h"

#include <algorithm>
#include <memory>

#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/effects/gradient_sharing.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_commands.h"
#include "vector-engine/geometry/box_mapping.h"

namespace svgscene {

namespace {

constexpr const char* kLabel = "Gradient Tool";

bool is_element(const Node* node) { return node != nullptr && node->type == NodeType::element; }

bool is_gradient(const Node* node) {
  return is_element(node) &&
         (node->kind == ElementKind::linear_gradient || node->kind == ElementKind::radial_gradient);
}

// Builds a detached element; the caller inserts it and supplies the id. An empty transform leaves
// gradientTransform out.
Node two_stop_gradient(const char* units, std::string_view start_colour, double x1, double y1, double x2,
                       double y2, const std::string& transform) {
  std::vector<std::pair<std::string, std::string>> attrs{{"gradientUnits", units},
                                                         {"x1", format_coord5(x1)},
                                                         {"y1", format_coord5(y1)},
                                                         {"x2", format_coord5(x2)},
                                                         {"y2", format_coord5(y2)}};
  if (!transform.empty()) attrs.emplace_back("gradientTransform", transform);
  Node gradient = make_container_element("linearGradient", attrs);
  gradient.children.push_back(
      make_element("stop", {{"offset", "0"}, {"stop-color", start_colour.empty() ? "#808080" : std::string(start_colour)}}));
  gradient.children.push_back(make_element("stop", {{"offset", "1"}, {"stop-color", "#ffffff"}}));
  return gradient;
}

// Exact comparison without tolerance: spaces that differ by a rounding error count as two, at the
// cost of an extra definition.
bool same_matrix(const Mat3& p, const Mat3& q) {
  return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.e == q.e && p.f == q.f;
}

}  // namespace

bool gradient_commit_coords(Scene& scene, std::uint64_t gradient, const GradientCoords& coords,
                            const std::vector<std::uint64_t>& edited, PaintTarget target, std::uint64_t* written) {
  const Node* node = scene.find(gradient);
  if (!is_gradient(node)) return false;
  // Pointers to the optionals, so a coordinate that is absent can be skipped and its attribute
  // stays as it was.
  const std::pair<const char*, const std::optional<double>*> values[] = {
      {"x1", &coords.x1}, {"y1", &coords.y1}, {"x2", &coords.x2}, {"y2", &coords.y2}, {"cx", &coords.cx},
      {"cy", &coords.cy}, {"r", &coords.r},   {"fx", &coords.fx}, {"fy", &coords.fy}};
  const bool any_value = std::any_of(std::begin(values), std::end(values), [](const auto& v) { return v.second->has_value(); });
  // Clearing counts as work only when a transform is present; otherwise the call would record a
  // step that changes nothing.
  const bool clears = coords.clear_transform && !node->attr("gradientTransform").empty();
  if (!coords.gradient_units && !any_value && !clears) return false;

  Transaction tx = scene.begin(kLabel);
  std::vector<ServerUse> uses;
  const std::string property(paint_target_name(target));
  for (std::uint64_t id : edited) {
    // Ids that name no element are dropped. If none remain, the gradient is written in place
    // without looking at who else uses it.
    if (is_element(scene.find(id))) uses.push_back({id, property});
  }
  std::unique_ptr<IdAllocator> fresh_ids;
  // The writes below go to this node: a copy, if one is made, takes the new values while the
  // original keeps its coordinates and transform for its other users.
  const std::uint64_t target_gradient = uses.empty() ? gradient : gradient_to_edit(scene, tx, gradient, uses, fresh_ids);
  for (const auto& [name, value] : values) {
    if (*value) tx.set_attr(target_gradient, name, format_coord5(**value));
  }
  if (coords.gradient_units) tx.set_attr(target_gradient, "gradientUnits", *coords.gradient_units);
  if (coords.clear_transform) tx.set_attr(target_gradient, "gradientTransform", std::nullopt);
  scene.commit(tx);
  if (written) *written = target_gradient;
  return true;
}

GradientToolResult gradient_commit_single(Scene& scene, std::uint64_t element, PaintTarget target,
                                          std::string_view start_colour, const std::string& new_id, double x1,
                                          double y1, double x2, double y2) {
  GradientToolResult result;
  if (!is_element(scene.find(element))) {
    result.error = "bad element";
    return result;
  }
  Transaction tx = scene.begin(kLabel);
  // The insertion and the paint change share one transaction, so undo removes the definition
  // together with its use.
  result.gradient =
      insert_def(scene, tx, two_stop_gradient("objectBoundingBox", start_colour, x1, y1, x2, y2, {}), new_id);
  set_paint_attr(tx, scene, element, paint_target_name(target), "url(#" + new_id + ")");
  scene.commit(tx);
  result.ok = true;
  result.gradient_id = new_id;
  return result;
}

GradientToolResult gradient_commit_multi(Scene& scene, const std::vector<std::uint64_t>& elements,
                                         PaintTarget target, std::string_view start_colour,
                                         const std::string& new_id, double x1, double y1, double x2, double y2) {
  GradientToolResult result;
  const std::vector<std::uint64_t> kept = element_ids(scene, elements);
  if (kept.size() < 2) {
    result.error = "multi gradient needs >= 2 elements";
    return result;
  }
  Transaction tx = scene.begin(kLabel);
  const std::string_view property = paint_target_name(target);
  std::unique_ptr<IdAllocator> fresh_ids;
  std::vector<std::pair<Mat3, std::string>> placed;  // user space, gradient id
  for (std::uint64_t id : kept) {
    // Coordinates in userSpaceOnUse are read in each element's own space, so one definition can
    // serve only elements with equal transforms.
    const Mat3 space = world_transform(scene.root, id);
    auto it = std::find_if(placed.begin(), placed.end(), [&](const auto& p) { return same_matrix(p.first, space); });
    if (it == placed.end()) {
      std::string gradient_id = new_id;
      if (!placed.empty()) {
        // The allocator is built once the first gradient is in the tree, so it starts from a scene
        // that already holds new_id.
        if (!fresh_ids) fresh_ids = std::make_unique<IdAllocator>(scene.root);
        gradient_id = fresh_ids->next();
      }
      // Coordinates stay in the document's user space; a transformed user
      // space gets the way back into its own coordinates.
      std::string transform;
      if (!space.is_identity()) {
        // For an element moved by (100, 0), a start at document x 120 needs a shift of -100: the
        // gradient then starts at 20 in the element's space, which is drawn at 120. A matrix
        // without an inverse gets no gradientTransform.
        if (const std::optional<Mat3> back = renderer::inverse_of(space)) transform = format_matrix(*back);
      }
      const std::uint64_t node = insert_def(
          scene, tx, two_stop_gradient("userSpaceOnUse", start_colour, x1, y1, x2, y2, transform), gradient_id);
      // The result reports the first definition, the one inserted under new_id.
      if (placed.empty()) result.gradient = node;
      placed.emplace_back(space, gradient_id);
      it = placed.end() - 1;
    }
    set_paint_attr(tx, scene, id, property, "url(#" + it->second + ")");
  }
  scene.commit(tx);
  result.ok = true;
  result.gradient_id = new_id;
  return result;
}

}  // namespace svgscene
