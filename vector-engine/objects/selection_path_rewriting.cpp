/*
 * Applies a caller's rewrite function to the outlines of the selected shapes, including those
 * inside groups. The work runs in three stages: outlines are collected into jobs, the jobs are
 * rewritten in parallel, and the results are put into the scene one after another. The jobs carry
 * all data between the stages, so the workers have no need to touch the scene. An empty "d" in a
 * job marks an element that stays as it is.
 */
#include "vector-engine/objects/selection_path_rewriting.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/worker_pool.h"
#include "vector-engine/effects/document_order.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_path_text.h"
#include "vector-engine/objects/element_frames.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

namespace {

bool is_target(std::string_view local) {
  static constexpr std::array<std::string_view, 7> kTargets = {"path", "rect", "circle", "ellipse",
                                                               "line", "polyline", "polygon"};
  return std::find(kTargets.begin(), kTargets.end(), local) != kTargets.end();
}

// These attributes describe the old shape or its identity and are left out of the new path. A rect
// with "x", "width", "fill" and "transform" becomes a path with "fill", "transform" and "d".
bool is_geometry_attr(std::string_view local) {
  static constexpr std::array<std::string_view, 16> kGeometry = {"x",  "y",  "r",     "rx",     "ry",     "cx",
                                                                 "cy", "x1", "y1",    "x2",     "y2",     "width",
                                                                 "height", "points", "d", "data-wexo-nid"};
  return std::find(kGeometry.begin(), kGeometry.end(), local) != kGeometry.end();
}

// The shape as a path: its other attributes in their order, then "d".
Node replacement_path(const Node& shape, const std::string& d) {
  Node path = make_element("path", {});
  for (const Attr& attr : shape.attrs) {
    if (!is_geometry_attr(local_name(attr.qname))) path.attrs.push_back(attr);
  }
  path.attrs.push_back(make_attr("d", d));
  return path;
}

}  // namespace

// Descends only into "g" and "a", so shapes inside other containers, such as "defs", are not
// collected. Appends in document order.
void collect_distort_targets(const Node& node, std::vector<std::uint64_t>& out) {
  if (node.type != NodeType::element) return;
  const std::string_view local = local_name(node.tag);
  if (is_target(local)) {
    out.push_back(node.id);
  } else if (local == "g" || local == "a") {
    for (const Node& child : node.children) collect_distort_targets(child, out);
  }
}

DistortResult rewrite_selection_paths(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& label,
                                      const PathRewrite& rewrite) {
  DistortResult result;
  std::vector<std::uint64_t> targets;
  for (std::uint64_t id : sort_by_child_order(scene, ids)) {
    if (const Node* node = scene.find(id)) collect_distort_targets(*node, targets);
  }
  {
    std::unordered_set<std::uint64_t> seen;
    // A group and an element inside it may both be selected, and a second rewrite of the same
    // element must not happen. The first occurrence stays, so 5, 6, 6 becomes 5, 6 with the order
    // kept.
    std::erase_if(targets, [&](std::uint64_t id) { return !seen.insert(id).second; });
  }
  if (targets.empty()) return result;

  // Outlines are read here, rewritten and written as text on the worker pool,
  // then put into the document on this thread.
  struct Job {
    std::uint64_t id = 0;
    bool is_path = false;
    PathData source;
    std::string d;
  };
  std::vector<Job> jobs;
  jobs.reserve(targets.size());
  for (std::uint64_t id : targets) {
    const Node* node = scene.find(id);
    if (node == nullptr || node->type != NodeType::element) continue;
    Job job{id, local_name(node->tag) == "path", {}, {}};
    job.source = job.is_path ? parse_path_data(node->attr("d")) : framed_shape_path(scene, *node);
    jobs.push_back(std::move(job));
  }
  // The rewrite function is called from several threads at once and must allow that. Each index
  // belongs to one range and writes only its own job, so no lock is needed and the order of
  // results does not depend on timing.
  platform::parallel_for(0, static_cast<int>(jobs.size()), [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      Job& job = jobs[static_cast<std::size_t>(i)];
      if (job.source.segments.empty()) continue;
      const PathData rewritten = rewrite(job.source);
      if (!rewritten.segments.empty()) job.d = path_data_text(rewritten);
      // Releases the parsed outline as soon as its text exists, so that a large selection does not
      // hold both for every element.
      job.source = {};
    }
  });

  Transaction tx = scene.begin(label);
  std::vector<std::uint64_t> selection;
  for (Job& job : jobs) {
    const std::uint64_t id = job.id;
    // Looked up again because earlier rounds of this loop may have replaced nodes in the tree.
    const Node* node = scene.find(id);
    if (node == nullptr) continue;
    if (job.d.empty()) {
      // An element without a result remains selected, though it counts as skipped.
      selection.push_back(id);
      ++result.skipped;
      continue;
    }
    if (job.is_path) {
      tx.set_attr(id, "d", job.d);
      selection.push_back(id);
      ++result.changed;
      continue;
    }
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!scene.find_parent_index(id, &parent, &index)) {
      selection.push_back(id);
      continue;
    }
    Node path = replacement_path(*node, job.d);
    const std::uint64_t inserted = tx.replace(id, std::move(path));
    // A replaced shape has a new node id, and the old one would no longer select anything.
    selection.push_back(inserted);
    ++result.changed;
  }
  if (result.changed > 0) {
    tx.set_selection(selection);
    scene.commit(tx);
    result.selection = std::move(selection);
    result.ok = true;
  } else {
    // With nothing changed no undo step is left behind; the result still reports the skipped
    // count, with an empty selection.
    tx.rollback();
  }
  return result;
}

}  // namespace svgscene
