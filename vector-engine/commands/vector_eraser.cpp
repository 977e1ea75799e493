#include "vector-engine/commands/vector_eraser.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/worker_pool.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/commands/path_edit_drivers.h"
#include "vector-engine/commands/path_effect_commands.h"
#include "vector-engine/effects/eraser_geometry.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/style_declarations.h"

namespace svgscene {

namespace {

// The eraser's width base: the default width is max(10 × base, 20).
constexpr double kWidthBase = 1.5;

struct Target {
  std::uint64_t id;
  bool filled;
};

bool is_drawn_container(std::string_view local) {
  return local == "svg" || local == "g" || local == "a" || local == "switch";
}

bool is_shape(std::string_view local) {
  return local == "path" || local == "rect" || local == "circle" || local == "ellipse" || local == "polygon" ||
         local == "polyline" || local == "line";
}

// Drawn shapes in document order with whether their fill, own or inherited
// (black when nobody sets one), paints. Hidden elements and the layers in
// `locked` are passed over with all they hold.
void collect_drawn_shapes(const Node& node, const std::string& inherited_fill, const std::vector<std::uint64_t>& locked,
                          std::vector<Target>& out) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    if (trim(own_presentation_value(child, "display")) == "none") continue;
    if (std::find(locked.begin(), locked.end(), child.id) != locked.end()) continue;
    const std::string_view local = local_name(child.tag);
    std::string fill = own_presentation_value(child, "fill");
    if (fill.empty()) fill = inherited_fill;
    if (is_shape(local)) {
      out.push_back({child.id, is_visible_paint(fill)});
    } else if (is_drawn_container(local)) {
      collect_drawn_shapes(child, fill, locked, out);
    }
  }
}

bool boxes_meet(const Rect& a, const Rect& b) {
  return !a.empty() && !b.empty() && a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

double point_box_distance(Point p, const Rect& box) {
  const double dx = std::max({box.x0 - p.x, 0.0, p.x - box.x1});
  const double dy = std::max({box.y0 - p.y, 0.0, p.y - box.y1});
  return std::hypot(dx, dy);
}

double point_segment_distance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - a.x - dx * t, p.y - a.y - dy * t);
}

bool segments_cross(Point a, Point b, Point c, Point d) {
  auto side = [](Point o, Point p, Point q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); };
  const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// Whether the stroke's polyline passes within `reach` of the box: the area a
// round stroke sweeps lies within its half width of its centre line, so a
// box farther away cannot meet it.
bool spine_reaches(const std::vector<Polyline>& spine, const Rect& box, double reach) {
  if (box.empty()) return false;
  const Point corners[4] = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}};
  for (const Polyline& line : spine) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (point_box_distance(line[i], box) <= reach) return true;
      if (i == 0) continue;
      const Point a = line[i - 1], b = line[i];
      for (int k = 0; k < 4; ++k) {
        if (point_segment_distance(corners[k], a, b) <= reach) return true;
        if (segments_cross(a, b, corners[k], corners[(k + 1) % 4])) return true;
      }
    }
  }
  return false;
}

}  // namespace

EraseStrokeResult erase_stroke(Scene& scene, const std::vector<Point>& points, double width) {
  EraseStrokeResult result;
  const ErasePlan plan = erase_stroke_plan(width, kWidthBase);
  const double radius = plan.width / 2;
  const PathData area = erase_stroke_paths(points, radius);
  if (area.segments.empty()) return result;
  const Rect area_box = path_bounds(area);
  constexpr double kSpineTolerance = 0.01;
  std::vector<Polyline> spine = flatten(smooth_stroke_path(points, radius), kSpineTolerance);
  if (spine.empty()) spine.push_back({points.front()});
  // Flattening error and rounding both ways.
  const double reach = radius * (1 + 1e-6) + kSpineTolerance + 1e-9;
  // Points along the centre line, inside the area by the radius: one inside a
  // shape by half that spares the cut its full overlap test.
  constexpr std::size_t kProbes = 256;
  std::vector<Point> probes;
  std::size_t spine_points = 0;
  for (const Polyline& line : spine) spine_points += line.size();
  const std::size_t probe_step = std::max<std::size_t>(1, (spine_points + kProbes - 1) / kProbes);
  std::size_t seen = 0;
  for (const Polyline& line : spine) {
    for (const Point& p : line) {
      if (seen++ % probe_step == 0) probes.push_back(p);
    }
  }
  std::vector<Target> targets;
  std::vector<std::uint64_t> locked;
  for (const LayerInfo& layer : list_layers(scene)) {
    if (layer.locked) locked.push_back(layer.id);
  }
  collect_drawn_shapes(scene.root, "black", locked, targets);

  // Reading each shape's geometry, the nearness tests and the cut, then the
  // refit's runs of every cut, then the path text are done on the worker
  // pool, an item at a time so that uneven ones spread; the scene is written
  // on this thread in document order.
  struct Job {
    std::uint64_t id = 0;
    const Node* element = nullptr;
    Mat3 world;
    Mat3 into;
    double size = 0;
    EraseCut cut;
    std::string d;
  };
  std::vector<Job> jobs;
  for (const Target& target : targets) {
    if (!target.filled) continue;
    const Node* element = scene.find(target.id);
    if (element == nullptr) continue;
    const Mat3 world = world_transform(scene, target.id);
    const std::optional<Mat3> into = renderer::inverse_of(world);
    if (!into) continue;
    jobs.push_back({target.id, element, world, *into, radius / length_scale(world), {}, {}});
  }
  auto cut = [&](Job& job) {
    const PathData path = element_geometry(scene, *job.element);
    if (path.segments.empty()) return;
    const Rect box = path_bounds(transform_path(path, job.world));
    if (!boxes_meet(box, area_box) || !spine_reaches(spine, box, reach)) return;
    std::vector<Point> local_probes;
    local_probes.reserve(probes.size());
    for (const Point& p : probes) local_probes.push_back(job.into.apply(p));
    job.cut = erase_stroke_cut(path, transform_path(area, job.into), is_evenodd(*job.element), job.size, local_probes);
  };
  auto finish = [](Job& job) {
    erase_stroke_finish(job.cut);
    if (job.cut.outcome.kind == EraseOutcome::changed) job.d = write_path_data_coords(job.cut.outcome.rest);
  };
  // Each lane cuts shapes while any are left, then fits the refit runs the
  // cuts have queued, longest first, and the lane that fits a cut's last run
  // writes its text: a long run starts as soon as its cut is done. A lane
  // waits only while another is cutting, so lanes run one after another
  // when the pool runs them serially.
  struct Run {
    std::size_t length;
    std::size_t job;
    std::size_t index;
    bool operator<(const Run& other) const { return length < other.length; }
  };
  std::mutex mutex;
  std::condition_variable queued;
  std::size_t next_job = 0;
  int cutting = 0;
  std::priority_queue<Run> runs;
  std::vector<std::size_t> runs_left(jobs.size(), 0);
  const int lanes = std::max(1, platform::band_budget());
  platform::parallel_bands(lanes, platform::bands_of_length(lanes, 1), [&](int, int) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      if (next_job < jobs.size()) {
        const std::size_t j = next_job++;
        ++cutting;
        lock.unlock();
        cut(jobs[j]);
        const std::vector<RefitPlan::Run>& planned = jobs[j].cut.refit.runs;
        if (planned.empty()) finish(jobs[j]);
        lock.lock();
        --cutting;
        runs_left[j] = planned.size();
        for (std::size_t r = 0; r < planned.size(); ++r) runs.push({planned[r].segments.size(), j, r});
        queued.notify_all();
        continue;
      }
      if (!runs.empty()) {
        const Run run = runs.top();
        runs.pop();
        lock.unlock();
        fit_refit_run(jobs[run.job].cut.refit, run.index);
        lock.lock();
        if (--runs_left[run.job] == 0) {
          lock.unlock();
          finish(jobs[run.job]);
          lock.lock();
        }
        continue;
      }
      if (cutting == 0) return;
      queued.wait(lock);
    }
  });

  Transaction tx = scene.begin("Erase");
  std::vector<std::uint64_t> erased;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> renames;  // old node id, new
  for (const Job& job : jobs) {
    const EraseOutcome& cut = job.cut.outcome;
    const Node* element = scene.find(job.id);
    if (element == nullptr) continue;
    if (cut.kind == EraseOutcome::erased) {
      erased.push_back(job.id);
      continue;
    }
    if (cut.kind != EraseOutcome::changed) continue;
    const std::string& d = job.d;
    std::uint64_t id = job.id;
    if (local_name(element->tag) == "path") {
      tx.set_attr(id, "d", d);
    } else {
      id = replace_with_path(scene, tx, *element, d);
      if (id == 0) continue;
      renames.emplace_back(job.id, id);
    }
    tx.set_attr(id, "fill-rule", "evenodd");
    remove_style_property(tx, id, "fill-rule");
    result.changed.push_back(id);
  }
  // The erased shapes leave together, so that none moves its siblings.
  tx.remove_each(erased);
  result.erased = static_cast<int>(erased.size());
  if (result.changed.empty() && erased.empty()) {
    tx.rollback();
    return result;
  }
  // The selection keeps what is still there, rewritten shapes by their new ids.
  const std::unordered_map<std::uint64_t, std::uint64_t> renamed(renames.begin(), renames.end());
  std::vector<std::uint64_t> selection;
  for (std::uint64_t id : tx.initial_selection) {
    const auto it = renamed.find(id);
    const std::uint64_t now = it != renamed.end() ? it->second : id;
    if (scene.find(now) != nullptr) selection.push_back(now);
  }
  tx.set_selection(selection);
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
