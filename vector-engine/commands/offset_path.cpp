/*
 * Reads the outlines of the selected shapes, computes a new outline at the given distance and
 * inserts the results as paths beside their sources. Work runs in three passes: jobs are filled
 * from the scene on the calling thread, the worker pool turns job paths into path data without
 * touching the scene, and one transaction then writes the results. The job's text is the link
 * between the passes: when it stays empty, the shape counts as skipped.
 */
#include "vector-engine/commands/offset_path.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "platform/worker_pool.h"
#include "vector-engine/commands/path_edit_drivers.h"
#include "vector-engine/effects/path_refit.h"
#include "vector-engine/effects/stroke_outline.h"
#include "vector-engine/geometry/path_text.h"

namespace svgscene {

namespace {

// Copied from the source in this order, as the source states them.
constexpr std::array<std::string_view, 9> kCopiedPresentation{
    "fill",           "fill-opacity",     "stroke",          "stroke-width", "stroke-opacity",
    "stroke-dasharray", "stroke-linecap", "stroke-linejoin", "opacity"};

bool is_named_join(std::string_view join) { return join == "round" || join == "bevel" || join == "miter"; }

}  // namespace

OffsetPathResult offset_path(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view join,
                             const IdSource& id_source, double distance) {
  OffsetPathResult result;
  if (distance == 0) return result;
  const std::vector<std::uint64_t> targets = geometry_targets(scene, ids);
  if (targets.empty()) return result;
  // Offsets are computed on the worker pool, then written on this thread.
  struct Job {
    std::uint64_t id = 0;
    PathData path;
    bool evenodd = false;
    std::string d;
  };
  std::vector<Job> jobs;
  for (std::uint64_t id : targets) {
    const Node* element = scene.find(id);
    if (element == nullptr || element->type != NodeType::element) continue;
    PathData path = element_geometry(scene, *element);
    // The transform is applied before offsetting so that the distance is not scaled by it: under
    // scale(2), a distance of 5 applied first would end up as 10.
    if (const Mat3 m = element->transform(); !m.is_identity() && !path.segments.empty()) path.transform(m);
    jobs.push_back({id, std::move(path), is_evenodd(*element), {}});
  }
  // With an infinite or NaN distance no job gets any path data, so the shapes all end up in the
  // skipped count.
  if (std::isfinite(distance)) {
    platform::parallel_for(0, static_cast<int>(jobs.size()), [&](int first, int last) {
      for (int i = first; i < last; ++i) {
        Job& job = jobs[static_cast<std::size_t>(i)];
        if (job.path.segments.empty()) continue;
        const PathData offset = offset_by_stroke(job.path, join, job.evenodd, distance, 4);
        if (!offset.segments.empty()) job.d = refit_path_data(write_path_data_coords(offset), 0.1);
      }
    });
  }
  Transaction tx = scene.begin("Offset Path");
  std::vector<std::pair<std::uint64_t, Node>> made;
  for (const Job& job : jobs) {
    const std::uint64_t id = job.id;
    const Node* element = scene.find(id);
    if (element == nullptr) continue;
    const std::string& d = job.d;
    if (d.empty()) {
      ++result.skipped;
      continue;
    }
    // The fill rule is fixed here and therefore absent from kCopiedPresentation; copying the
    // source's as well would give the path the attribute twice.
    std::vector<std::pair<std::string, std::string>> attrs{
        {"d", d}, {"id", id_source ? id_source() : std::string()}, {"fill-rule", "evenodd"}};
    for (std::string_view name : kCopiedPresentation) {
      // A named join replaces the source's own stroke-linejoin, while other join texts leave the
      // source's value to be copied.
      if (name == "stroke-linejoin" && is_named_join(join)) {
        attrs.emplace_back(name, join);
        continue;
      }
      std::string value = own_presentation_value(*element, name);
      if (!value.empty()) attrs.emplace_back(name, std::move(value));
    }
    if (!scene.find_parent_index(id, nullptr, nullptr)) continue;
    made.emplace_back(id, make_element("path", attrs));
  }
  // Each new path goes right after its element, those of one parent together.
  for (const std::uint64_t created : tx.insert_after_each(std::move(made))) {
    if (created == 0) continue;
    result.ids.push_back(created);
    ++result.created;
  }
  result.ok = scene.commit_selecting(tx, result.created > 0, result.ids);
  return result;
}

}  // namespace svgscene
