// Rotation angle, Reset Transformation and the transform switches.

#include <cctype>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/paint_adjustments.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

bool angle_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The transform without a leading rotate(...), blanks and commas around it
// dropped.
std::string without_leading_rotation(const std::string& transform) {
  std::size_t start = 0;
  while (start < transform.size() && (angle_blank(transform[start]) || transform[start] == ',')) ++start;
  const std::size_t open = transform.find('(', start);
  if (open == std::string::npos) return transform;
  std::size_t name_end = open;
  while (name_end > start && angle_blank(transform[name_end - 1])) --name_end;
  if (transform.compare(start, name_end - start, "rotate") != 0 || name_end - start != 6) return transform;
  const std::size_t close = transform.find(')', open);
  if (close == std::string::npos) return transform;
  std::size_t from = close + 1;
  while (from < transform.size() && (angle_blank(transform[from]) || transform[from] == ',')) ++from;
  std::size_t to = transform.size();
  while (to > from && angle_blank(transform[to - 1])) --to;
  return transform.substr(from, to - from);
}

}  // namespace

std::vector<std::string> VectorTransform::setRotationAngle(const std::vector<std::string>& nids, double angle) {
  if (master() == nullptr) return {};
  closePreview();
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    svgscene::Scene& scene = *master();
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(scene, nids);
    const svgscene::Node* node = ids.empty() ? nullptr : scene.find(ids.front());
    if (node == nullptr) return {};
    const svgscene::Rect box = svgscene::path_bounds(svgscene::shape_path(*node));
    if (box.empty()) return {};
    const std::string rest = without_leading_rotation(node->attr("transform"));
    const svgscene::Mat3 m = svgscene::parse_transform(rest);
    const svgscene::Point centre = m.apply({box.x0 + (box.x1 - box.x0) * 0.5, box.y0 + (box.y1 - box.y0) * 0.5});
    std::string transform = rest;
    if (angle != 0) {
      transform = "rotate(" + svgscene::format_number(angle) + " " + svgscene::format_number(centre.x) + " " +
                  svgscene::format_number(centre.y) + ")";
      if (!rest.empty()) transform += " " + rest;
    }
    svgscene::Transaction tx = scene.begin("transform");
    if (transform.empty()) {
      tx.set_attr(node->id, "transform", std::nullopt);
    } else {
      tx.set_attr(node->id, "transform", transform);
    }
    if (!scene.commit_selecting(tx, !tx.changes.changes.empty(), ids)) return {};
    return session_.existingNids(ids);
  });
}

std::vector<std::string> VectorTransform::resetTransform(const std::vector<std::string>& nids) {
  if (master() == nullptr) return {};
  closePreview();
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    svgscene::Scene& scene = *master();
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(scene, nids);
    if (ids.empty()) return {};
    svgscene::Transaction tx = scene.begin("Reset Transformation");
    for (const std::uint64_t id : wexo_with_area_partners(scene, ids)) {
      const svgscene::Node* node = scene.find(id);
      if (node != nullptr && !node->attr("transform").empty()) tx.set_attr(id, "transform", std::nullopt);
    }
    if (!scene.commit_selecting(tx, !tx.changes.changes.empty(), ids)) return {};
    return session_.existingNids(ids);
  });
}

void VectorTransform::setScaleStrokes(bool on) { svgscene::set_scale_strokes(on); }
bool VectorTransform::scaleStrokes() { return svgscene::scale_strokes(); }
void VectorTransform::setTransformPatternTiles(bool on) { svgscene::set_transform_patterns(on); }
bool VectorTransform::transformPatternTiles() { return svgscene::transform_patterns(); }

}  // namespace skiabridge
