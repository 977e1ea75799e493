/*
 * Puts arrow and circle markers on path, line, polyline and polygon elements and resizes them.
 * set_marker writes a marker definition into "defs" for each target and points the target's
 * "marker-start", "marker-mid" or "marker-end" at it, or clears that attribute when no spec is
 * given. set_marker_scale follows those references back and changes the size of the definitions.
 * The two share a percentage stored on the element itself, so a marker set later without a scale
 * takes the size chosen earlier. Both filter their ids through marker_targets and refuse before
 * opening a transaction when none is left.
 */
#include "vector-engine/commands/markers.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"
#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/attribute_labels.h"
#include "vector-engine/scene/number_text.h"

namespace svgscene {

namespace {

constexpr const char* kNoTarget = "no eligible element (need path/line/polyline/polygon)";
constexpr const char* kScaleAttr = "data-wexo-marker-scale";

// Values other than 0 and 1 mean the end. The name goes into both the attribute and the marker's
// id.
const char* position_name(std::int32_t position) {
  return position == 0 ? "start" : position == 1 ? "mid" : "end";
}

// NaN is caught first because std::clamp would hand it back unchanged. 5 becomes 10 and 5000
// becomes 1000.
double clamp_percent(double p) { return std::isnan(p) ? 100 : std::clamp(p, 10.0, 1000.0); }

// The element's stored percentage: a positive leading number, held to
// 10..1000; 100 otherwise.
double stored_percent(const Node& node) {
  double value = 0;
  if (!parse_leading_number(node.attr(kScaleAttr), &value) || !(value > 0)) return 100;
  return clamp_percent(value);
}

// Sizes are multiples of the stroke width: at 150 percent an arrow is 6 by 4.2, so on a stroke of
// 2 it measures 12 by 8.4. The arrow's base of 4 by 2.8 has the proportions of its 10 by 7 view
// box. The reference point is the circle's centre or the arrow's tip, so that this point lies on
// the vertex.
Node marker_element(const std::string& id, std::int32_t kind, std::int32_t position, double p,
                    const std::string& colour) {
  const bool circle = kind == 1;
  Node marker = make_container_element(
      "marker", {{"id", id},
                 {"markerUnits", "strokeWidth"},
                 {"orient", "auto"},
                 {"viewBox", circle ? "0 0 10 10" : "0 0 10 7"},
                 {"markerWidth", format_marker_number((circle ? 3 : 4) * p / 100)},
                 {"markerHeight", format_marker_number((circle ? 3 : 2.8) * p / 100)},
                 {"refY", circle ? "5" : "3.5"},
                 {"refX", circle ? "5" : position == 0 ? "0" : "10"}});
  if (circle) {
    marker.children.push_back(make_element("circle", {{"cx", "5"}, {"cy", "5"}, {"r", "4"}, {"fill", colour}}));
  } else {
    // "orient" "auto" turns the marker along the path's direction, so the start arrow is drawn
    // mirrored to point away from the line.
    marker.children.push_back(make_element(
        "path", {{"d", position == 0 ? "M10,0 L0,3.5 L10,7 Z" : "M0,0 L10,3.5 L0,7 Z"}, {"fill", colour}}));
  }
  return marker;
}

// The marker id in "url(#id)"; empty when the value is not of that form.
std::string marker_ref(const std::string& value) {
  if (value.rfind("url(", 0) != 0) return {};
  const std::size_t hash = value.find('#');
  if (hash == std::string::npos) return {};
  const std::size_t close = value.find(')', hash);
  if (close == std::string::npos) return {};
  // In "url(#m1)" the hash is at 4 and the bracket at 7, which leaves the two characters "m1".
  return value.substr(hash + 1, close - hash - 1);
}

}  // namespace

// Writes sizes and the stored percentage alike, so that set_marker_scale can compare percentages
// as text.
std::string format_marker_number(double value) { return platform::format_trimmed(value, 3); }

Node make_bare_element(const std::string& tag) { return make_element(tag, {}); }

// Keeps the given order and drops unknown ids and other elements, so a mixed selection still works
// for the part that fits.
std::vector<std::uint64_t> marker_targets(const Scene& scene, const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (node == nullptr || node->type != NodeType::element) continue;
    if (node->kind == ElementKind::path || node->kind == ElementKind::line || node->kind == ElementKind::polyline ||
        node->kind == ElementKind::polygon) {
      out.push_back(id);
    }
  }
  return out;
}

MarkerResult set_marker(Scene& scene, const std::vector<std::uint64_t>& ids, std::int32_t position,
                        const std::optional<MarkerSpec>& spec) {
  MarkerResult result;
  const std::vector<std::uint64_t> targets = marker_targets(scene, ids);
  if (targets.empty()) {
    result.error = kNoTarget;
    return result;
  }
  const std::string attribute = std::string("marker-") + position_name(position);
  result.label = attr_undo_label(attribute);
  Transaction tx = scene.begin(result.label);
  // Made at the first id clash and then kept for the remaining targets.
  std::shared_ptr<IdAllocator> fresh;
  for (std::uint64_t target : targets) {
    const Node* node = scene.find(target);
    if (node == nullptr) continue;
    if (!spec) {
      // Clears the reference but leaves the definition in "defs"; elements that had no marker
      // there are not counted.
      if (!node->attr(attribute).empty()) {
        tx.set_attr(target, attribute, std::nullopt);
        ++result.removed;
      }
      continue;
    }
    std::string colour = spec->colour;
    if (colour.empty()) colour = node->attr("stroke");
    if (colour.empty()) colour = "#000000";
    // A negative scale means the element's stored percentage. The default of 100 is written only
    // over an existing attribute, so untouched elements stay free of it.
    const double p = spec->scale >= 0 ? clamp_percent(spec->scale) : stored_percent(*node);
    if (p != 100 || node->find_attr(kScaleAttr) != nullptr) tx.set_attr(target, kScaleAttr, format_marker_number(p));
    const std::string own_id = node->attr("id");
    // Built from kind, position and element, for example "wexo_marker_arrow_end_n42" for node 42
    // without an "id". Setting the same marker again thus meets its predecessor below and can
    // replace it instead of piling up definitions.
    std::string id = std::string("wexo_marker_") + (spec->kind == 1 ? "circle" : "arrow") + "_" +
                     position_name(position) + "_" + (own_id.empty() ? "n" + std::to_string(target) : own_id);
    if (const Node* taken = find_element_by_id(scene.root, id)) {
      // Only a marker that no other element shows may give way.
      if (local_name(taken->tag) == "marker" && !id_referenced_elsewhere(scene.root, id, {target})) {
        tx.remove(taken->id);
      } else {
        if (!fresh) fresh = make_id_allocator(scene);
        id = fresh->next();
      }
    }
    // Looked up again after ensure_defs, for the index at the end of its children.
    const std::uint64_t defs = ensure_defs(scene, tx);
    const Node* parent = defs != 0 ? scene.find(defs) : nullptr;
    if (parent == nullptr) continue;
    result.markers.push_back(
        tx.insert(defs, parent->children.size(), marker_element(id, spec->kind, position, p, colour)));
    tx.set_attr(target, attribute, "url(#" + id + ")");
    ++result.set;
  }
  // The selection shrinks to the eligible elements.
  tx.set_selection(targets);
  scene.commit(tx);
  result.ok = true;
  return result;
}

MarkerResult set_marker_scale(Scene& scene, const std::vector<std::uint64_t>& ids, double percent) {
  MarkerResult result;
  const std::vector<std::uint64_t> targets = marker_targets(scene, ids);
  if (targets.empty()) {
    result.error = kNoTarget;
    return result;
  }
  const double p = clamp_percent(percent);
  const std::string text = format_marker_number(p);
  result.label = "Marker Scale";
  Transaction tx = scene.begin(result.label);
  for (std::uint64_t target : targets) {
    const Node* node = scene.find(target);
    if (node == nullptr) continue;
    // Stored even when the element shows no marker yet, for a later set_marker to pick up.
    if (node->attr(kScaleAttr) != text) tx.set_attr(target, kScaleAttr, text);
    for (std::int32_t position = 0; position < 3; ++position) {
      const std::string ref = marker_ref(scene.find(target)->attr(std::string("marker-") + position_name(position)));
      if (ref.empty()) continue;
      const Node* marker = find_element_by_id(scene.root, ref);
      // A reference that leads nowhere or to something other than a marker is passed over.
      if (marker == nullptr || local_name(marker->tag) != "marker") continue;
      // The kind is not recorded, so a circle child tells it; a marker without one is sized as an
      // arrow.
      const bool circle = first_child_by_tag(*marker, "circle") != 0;
      const std::uint64_t marker_id = marker->id;
      // The factors must match those in marker_element, or rescaling would distort the shape. At
      // 250 percent an arrow becomes 10 by 7 and a circle 7.5 by 7.5.
      tx.set_attr(marker_id, "markerWidth", format_marker_number(p / 100 * (circle ? 3 : 4)));
      tx.set_attr(marker_id, "markerHeight", format_marker_number(p / 100 * (circle ? 3 : 2.8)));
      // A marker shown at two positions is listed and counted twice.
      result.markers.push_back(marker_id);
      ++result.set;
    }
  }
  tx.set_selection(targets);
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
