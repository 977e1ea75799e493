/*
 * Carries the steps shared by commands that compute new path geometry from selected shapes.
 * geometry_targets flattens the selection into single shapes, and geometry_jobs reads their
 * outlines and runs the caller's geometry function on the worker pool. replace_path_geometry then
 * writes the results over the shapes, while add_derived_paths inserts them as new paths after
 * their sources. The jobs hold raw pointers into the scene, so all geometry has to be finished
 * before the transaction makes its first edit.
 */
#include "vector-engine/commands/path_edit_drivers.h"

#include <array>
#include <unordered_set>

#include "platform/worker_pool.h"
#include "vector-engine/effects/document_order.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/geometry/svg_lengths.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/style_declarations.h"
#include "vector-engine/text/char_styles.h"

namespace svgscene {

namespace {

// Attributes dropped when a shape is rewritten as a path. data-wexo-nid is listed too, so the new
// path does not carry the old element's value.
constexpr std::array<std::string_view, 16> kShapeGeometryAttrs{"x",  "y",  "width", "height", "rx", "ry",
                                                               "cx", "cy", "r",     "x1",     "y1", "x2",
                                                               "y2", "points", "d", "data-wexo-nid"};

bool is_shape_tag(std::string_view local) {
  return local == "path" || local == "rect" || local == "circle" || local == "ellipse" || local == "line" ||
         local == "polyline" || local == "polygon";
}

// Percentages and font-relative lengths of shapes resolve against the
// document's viewport, as the renderer sees top-level shapes.
LengthFrame document_frame(const Scene& scene) {
  LengthFrame frame{100, 100, 16};
  const Node* svg = scene.svg_root();
  if (svg == nullptr) return frame;
  const std::vector<Point> box = parse_points(svg->attr("viewBox"));
  // The viewBox is read as two points, so "0 0 800 600" gives (0,0) and (800,600), the second
  // being width and height. A malformed box or one without area falls through to the width and
  // height attributes.
  if (box.size() == 2 && box[1].x > 0 && box[1].y > 0) {
    frame.width = box[1].x;
    frame.height = box[1].y;
    return frame;
  }
  frame.width = svg->num_attr("width", 100);
  frame.height = svg->num_attr("height", 100);
  return frame;
}

std::vector<std::pair<std::string, std::string>> path_attrs_of(const Node& element, const std::string& d) {
  std::vector<std::pair<std::string, std::string>> attrs;
  for (const Attr& attr : element.attrs) {
    // The old "d" is filtered out here along with the other geometry, so the one added at the end
    // is the only one.
    if (!is_shape_geometry_attr(local_name(attr.qname))) attrs.emplace_back(attr.qname, attr.value);
  }
  attrs.emplace_back("d", d);
  return attrs;
}

// One target of a driver: its geometry in, its path data text out. The
// geometry of all targets is computed on the worker pool while the scene
// stays untouched; the scene is then edited on the calling thread.
struct GeometryJob {
  std::uint64_t id = 0;
  // Valid only until the scene is edited; the drivers look the element up again by id after that.
  const Node* element = nullptr;
  PathData path;
  PathData result;
  std::string d;
};

// The geometry function runs on several threads at once, so it must not change shared state. Bands
// write only to their own jobs, which is why no lock is needed.
void run_geometry(std::vector<GeometryJob>& jobs, const PathGeometry& geometry) {
  platform::parallel_for(0, static_cast<int>(jobs.size()), [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      GeometryJob& job = jobs[static_cast<std::size_t>(i)];
      // Leaves both result and d empty, which the drivers take as a skipped shape.
      if (job.path.segments.empty()) continue;
      job.result = geometry(job.path, *job.element);
      job.d = write_path_data_coords(job.result);
    }
  });
}

}  // namespace

void collect_shape_elements(const Node& node, std::vector<std::uint64_t>& out_ids) {
  if (node.type != NodeType::element) return;
  const std::string_view local = local_name(node.tag);
  if (is_shape_tag(local)) {
    out_ids.push_back(node.id);
  } else if (local == "g" || local == "a") {
    for (const Node& child : node.children) collect_shape_elements(child, out_ids);
  }
}

std::vector<std::uint64_t> geometry_targets(const Scene& scene, const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> found;
  for (std::uint64_t id : sort_by_child_order(scene, ids)) {
    if (const Node* node = scene.find(id)) collect_shape_elements(*node, found);
  }
  std::vector<std::uint64_t> targets;
  std::unordered_set<std::uint64_t> seen;
  for (std::uint64_t id : found) {
    // A shape can be found twice when it is selected together with its group: for a group and a
    // rect inside it, the rect is kept once, at its first position.
    if (seen.insert(id).second) targets.push_back(id);
  }
  return targets;
}

bool is_shape_geometry_attr(std::string_view local_name) {
  for (std::string_view name : kShapeGeometryAttrs) {
    if (name == local_name) return true;
  }
  return false;
}

std::string own_presentation_value(const Node& element, std::string_view name) {
  std::string value = style_property(&element, std::string(name).c_str());
  // Without this, "evenodd !important" would not compare equal to "evenodd" in is_evenodd.
  strip_important(value);
  return value;
}

bool is_evenodd(const Node& element) { return trim_lower(own_presentation_value(element, "fill-rule")) == "evenodd"; }

PathData element_geometry(const Scene& scene, const Node& element) {
  // Path data has no percentages or units to resolve, so the document frame is worked out only for
  // the other shapes.
  if (local_name(element.tag) == "path") return parse_path_data(element.attr("d"));
  return shape_path(element, document_frame(scene));
}

// The jobs of the targets that are elements, run: each outline in the
// element's own coordinates, or through its transform when `placed`.
std::vector<GeometryJob> geometry_jobs(Scene& scene, const std::vector<std::uint64_t>& targets,
                                       const PathGeometry& geometry, bool placed) {
  std::vector<GeometryJob> jobs;
  for (std::uint64_t id : targets) {
    const Node* element = scene.find(id);
    if (element == nullptr || element->type != NodeType::element) continue;
    PathData path = element_geometry(scene, *element);
    // Applied only for paths that become new elements. A shape edited in place keeps its transform
    // attribute, so applying it here as well would transform it twice.
    if (placed) {
      if (const Mat3 m = element->transform(); !m.is_identity() && !path.segments.empty()) path.transform(m);
    }
    jobs.push_back({id, element, std::move(path), {}, {}});
  }
  run_geometry(jobs, geometry);
  return jobs;
}

std::uint64_t replace_with_path(Scene&, Transaction& tx, const Node& element, const std::string& d) {
  // In the element's place, so that no sibling moves.
  return tx.replace(element.id, make_element("path", path_attrs_of(element, d)));
}

PathEditResult replace_path_geometry(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& label,
                                     const PathGeometry& geometry) {
  PathEditResult result;
  const std::vector<std::uint64_t> targets = geometry_targets(scene, ids);
  if (targets.empty()) return result;
  const std::vector<GeometryJob> jobs = geometry_jobs(scene, targets, geometry, false);
  Transaction tx = scene.begin(label);
  for (const GeometryJob& job : jobs) {
    const std::uint64_t id = job.id;
    // Looked up again because earlier edits in this loop may have moved nodes, leaving job.element
    // stale.
    const Node* element = scene.find(id);
    if (element == nullptr) continue;
    const std::string& d = job.d;
    // A shape without a result stays as it is and keeps its id in the list, so it remains selected
    // beside the changed ones.
    if (job.result.segments.empty() || d.empty()) {
      result.ids.push_back(id);
      ++result.skipped;
      continue;
    }
    // A path keeps its node and id and only gets new data; other shapes become a new path element,
    // whose id takes the old one's place in the result.
    if (local_name(element->tag) == "path") {
      tx.set_attr(id, "d", d);
      result.ids.push_back(id);
      ++result.changed;
      continue;
    }
    const std::uint64_t replaced = replace_with_path(scene, tx, *element, d);
    // A failed replacement keeps the old id and counts neither as changed nor as skipped.
    if (replaced == 0) {
      result.ids.push_back(id);
      continue;
    }
    result.ids.push_back(replaced);
    ++result.changed;
  }
  // If nothing changed, the ids gathered from skipped shapes are dropped, so the caller gets an
  // empty list.
  if (result.changed == 0) result.ids.clear();
  result.ok = scene.commit_selecting(tx, result.changed > 0, result.ids);
  return result;
}

PathEditResult add_derived_paths(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& label,
                                 const PathGeometry& geometry, const DerivedAttributes& attributes,
                                 const IdSource& id_source) {
  PathEditResult result;
  const std::vector<std::uint64_t> targets = geometry_targets(scene, ids);
  if (targets.empty()) return result;
  const std::vector<GeometryJob> jobs = geometry_jobs(scene, targets, geometry, true);
  // The attributes are read before the first insert moves nodes in memory.
  std::vector<std::vector<std::pair<std::string, std::string>>> derived(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    // The callback is asked only for shapes that gave a path; the other entries stay empty,
    // keeping `derived` in step with `jobs` by index.
    if (!jobs[i].result.segments.empty() && !jobs[i].d.empty()) derived[i] = attributes(*jobs[i].element);
  }
  Transaction tx = scene.begin(label);
  // Each new path goes right after its element, those of one parent together.
  std::vector<std::pair<std::uint64_t, Node>> made;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const GeometryJob& job = jobs[i];
    if (job.result.segments.empty() || job.d.empty()) {
      ++result.skipped;
      continue;
    }
    // A node without a parent has no place for a sibling. Checking this before id_source is called
    // avoids using up an id for a path that is not made.
    if (!scene.find_parent_index(job.id, nullptr, nullptr)) continue;
    std::vector<std::pair<std::string, std::string>> attrs{{"d", job.d},
                                                           {"id", id_source ? id_source() : std::string()}};
    for (auto& pair : derived[i]) attrs.push_back(std::move(pair));
    attrs.emplace_back("style", "pointer-events:inherit");
    made.emplace_back(job.id, make_element("path", attrs));
  }
  for (const std::uint64_t created : tx.insert_after_each(std::move(made))) {
    // Zero stands for a path that was not inserted, so it must reach neither the selection nor the
    // count.
    if (created == 0) continue;
    result.ids.push_back(created);
    ++result.changed;
  }
  result.ok = scene.commit_selecting(tx, !result.ids.empty(), result.ids);
  return result;
}

}  // namespace svgscene
