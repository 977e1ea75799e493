#include "vector-engine/objects/compound_paths.h"

#include <array>
#include <optional>
#include <utility>

#include "vector-engine/commands/path_edit_drivers.h"
#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/effects/document_order.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"

namespace svgscene {

namespace {

using AttrPairs = std::vector<std::pair<std::string, std::string>>;

// Taken over from the bottom element by Make, in this order.
constexpr std::array<std::string_view, 9> kMadePaint{
    "fill",           "fill-opacity",     "stroke",          "stroke-width", "stroke-opacity",
    "stroke-dasharray", "stroke-linejoin", "stroke-linecap", "opacity"};

// Taken over from the compound path by each released path, in this order.
constexpr std::array<std::string_view, 11> kReleasedAttrs{
    "fill",            "fill-opacity",     "fill-rule",      "stroke",  "stroke-width", "stroke-opacity",
    "stroke-dasharray", "stroke-linejoin", "stroke-linecap", "opacity", "transform"};

bool is_separator(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ','; }

// Subpath texts as written: each from an 'M' or 'm' to the next one.
std::vector<std::string> split_subpaths(std::string_view d) {
  std::vector<std::string> parts;
  std::size_t p = 0;
  while (p < d.size() && is_separator(d[p])) ++p;
  while (p < d.size()) {
    if (d[p] != 'M' && d[p] != 'm') {
      ++p;
      continue;
    }
    std::size_t end = d.find_first_of("Mm", p + 1);
    if (end == std::string_view::npos) end = d.size();
    std::size_t last = end;
    while (last > p && is_separator(d[last - 1])) --last;
    parts.emplace_back(d.substr(p, last - p));
    p = end;
  }
  return parts;
}

// Subpaths as absolute path data, one per move: how data with relative
// moves is split without each part losing the point it starts from.
std::vector<std::string> absolute_subpaths(std::string_view d) {
  const PathData path = parse_path_data(d);
  std::vector<std::string> parts;
  PathData part;
  auto flush = [&] {
    if (!part.segments.empty()) parts.push_back(write_path_data_coords(part));
    part.segments.clear();
  };
  for (const PathSegment& s : path.segments) {
    if (s.kind == SegmentKind::move) flush();
    part.segments.push_back(s);
  }
  flush();
  return parts;
}

bool has_relative_command(std::string_view d) {
  for (char c : d) {
    if (c >= 'a' && c <= 'z' && c != 'e') return true;
  }
  return false;
}

}  // namespace

CompoundResult compound_make(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view new_id) {
  CompoundResult result;
  const std::vector<std::uint64_t> kept = element_ids(scene, ids);
  if (kept.size() < 2) {
    result.error = "need >=2 selected elements";
    return result;
  }
  const std::vector<std::uint64_t> ordered = sort_by_child_order(scene, kept);
  if (scene.find(ordered.front()) == nullptr) {
    result.error = "bottom gone";
    return result;
  }
  // Outlines in document order; the first that has one is the bottom element,
  // and every outline is mapped into its parent's coordinates.
  std::vector<std::uint64_t> contributors;
  std::string joined;
  std::optional<Mat3> into_bottom_parent;
  std::uint64_t parent = 0;
  std::size_t index = 0;
  for (std::uint64_t id : ordered) {
    const Node* element = scene.find(id);
    if (element == nullptr) continue;
    PathData outline = element_geometry(scene, *element);
    if (outline.segments.empty() && local_name(element->tag) == "path") outline = parse_path_data(element->attr("d"));
    if (outline.segments.empty()) continue;
    const Mat3 world = world_transform(scene, id);
    if (contributors.empty()) {
      if (!scene.find_parent_index(id, &parent, &index)) {
        result.error = "bottom has no parent";
        return result;
      }
      into_bottom_parent = renderer::inverse_of(world_transform(scene, parent));
    }
    const Mat3 map = into_bottom_parent ? *into_bottom_parent * world : element->transform();
    if (!map.is_identity()) outline.transform(map);
    const std::string text = write_path_data_coords(outline);
    if (text.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += text;
    contributors.push_back(id);
  }
  if (joined.empty()) {
    result.error = "no path data";
    return result;
  }
  const Node& bottom = *scene.find(contributors.front());
  AttrPairs attrs{{"id", std::string(new_id)}, {"d", joined}, {"fill-rule", "evenodd"}};
  for (std::string_view name : kMadePaint) {
    if (std::string value = own_presentation_value(bottom, name); !value.empty()) attrs.emplace_back(name, value);
  }
  Transaction tx = scene.begin("Make compound path");
  // The path takes the bottom element's place and the others leave as one
  // batch, so that no sibling moves once per contributor.
  const std::uint64_t made = tx.replace(contributors.front(), make_container_element("path", attrs));
  tx.remove_each(std::vector<std::uint64_t>(contributors.begin() + 1, contributors.end()));
  tx.set_selection({made});
  scene.commit(tx);
  result.ok = true;
  result.node_id = made;
  return result;
}

ReleaseResult compound_release(Scene& scene, std::uint64_t id, const std::vector<std::string>& id_pool) {
  ReleaseResult result;
  const Node* path = scene.find(id);
  if (path == nullptr || path->type != NodeType::element || local_name(path->tag) != "path") {
    result.error = "not a <path>";
    return result;
  }
  const std::string d = path->attr("d");
  const std::vector<std::string> parts = has_relative_command(d) ? absolute_subpaths(d) : split_subpaths(d);
  if (parts.size() < 2) {
    result.error = "single subpath";
    return result;
  }
  if (parts.size() > id_pool.size()) {
    result.error = "not enough ids";
    return result;
  }
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!scene.find_parent_index(id, &parent, &index)) {
    result.error = "no parent";
    return result;
  }
  AttrPairs taken;
  for (std::string_view name : kReleasedAttrs) {
    std::string value = name == "transform" ? path->attr(name) : own_presentation_value(*path, name);
    if (!value.empty()) taken.emplace_back(name, std::move(value));
  }
  Transaction tx = scene.begin("Release compound path");
  // The parts go in together: a path of thousands of subpaths moves the
  // siblings after it once, not once a part.
  std::vector<std::pair<std::size_t, Node>> pieces;
  pieces.reserve(parts.size());
  for (std::size_t j = 0; j < parts.size(); ++j) {
    AttrPairs attrs{{"id", id_pool[j]}, {"d", parts[j]}};
    attrs.insert(attrs.end(), taken.begin(), taken.end());
    pieces.emplace_back(index + j, make_container_element("path", attrs));
  }
  result.node_ids = tx.insert_each(parent, std::move(pieces));
  tx.remove(id);
  tx.set_selection(result.node_ids);
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
