#include "vector-engine/commands/vector_eraser.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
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
  std::vector<Target> targets;
  std::vector<std::uint64_t> locked;
  for (const LayerInfo& layer : list_layers(scene)) {
    if (layer.locked) locked.push_back(layer.id);
  }
  collect_drawn_shapes(scene.root, "black", locked, targets);

  // The cuts are computed on the worker pool, then written on this thread.
  struct Job {
    std::uint64_t id = 0;
    PathData path;
    PathData area;
    bool evenodd = false;
    double size = 0;
    EraseOutcome cut;
  };
  std::vector<Job> jobs;
  for (const Target& target : targets) {
    if (!target.filled) continue;
    const Node* element = scene.find(target.id);
    if (element == nullptr) continue;
    PathData path = element_geometry(scene, *element);
    if (path.segments.empty()) continue;
    const Mat3 world = world_transform(scene, target.id);
    const Rect box = path_bounds(transform_path(path, world));
    if (!boxes_meet(box, area_box) || !spine_reaches(spine, box, reach)) continue;
    const std::optional<Mat3> into = renderer::inverse_of(world);
    if (!into) continue;
    jobs.push_back({target.id, std::move(path), transform_path(area, *into), is_evenodd(*element),
                    radius / length_scale(world), {}});
  }
  platform::parallel_for(0, static_cast<int>(jobs.size()), [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      Job& job = jobs[static_cast<std::size_t>(i)];
      job.cut = erase_stroke_apply(job.path, job.area, job.evenodd, job.size);
    }
  });

  Transaction tx = scene.begin("Erase");
  std::vector<std::uint64_t> erased;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> renames;  // old node id, new
  for (const Job& job : jobs) {
    const EraseOutcome& cut = job.cut;
    const Node* element = scene.find(job.id);
    if (element == nullptr) continue;
    if (cut.kind == EraseOutcome::erased) {
      erased.push_back(job.id);
      tx.remove(job.id);
      ++result.erased;
      continue;
    }
    if (cut.kind != EraseOutcome::changed) continue;
    const std::string d = write_path_data_coords(cut.rest);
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
  if (result.changed.empty() && erased.empty()) {
    tx.rollback();
    return result;
  }
  // The selection keeps what is still there, rewritten shapes by their new ids.
  std::vector<std::uint64_t> selection;
  for (std::uint64_t id : tx.initial_selection) {
    const auto renamed = std::find_if(renames.begin(), renames.end(), [&](const auto& r) { return r.first == id; });
    const std::uint64_t now = renamed != renames.end() ? renamed->second : id;
    if (scene.find(now) != nullptr) selection.push_back(now);
  }
  tx.set_selection(selection);
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
