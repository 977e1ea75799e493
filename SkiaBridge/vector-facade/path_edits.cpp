// Join, Smooth and Add Anchor Points, and the path-effect and distortion
// commands of the vector facade.

#include "SkiaBridge/vector-facade/path_edits.h"

#include <cmath>
#include <utility>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/commands/path_effect_commands.h"
#include "vector-engine/commands/round_corners.h"
#include "vector-engine/effects/path_smoothing.h"
#include "vector-engine/geometry/anchor_edits.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_commands.h"
#include "vector-engine/geometry/path_cutting.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/objects/distortions.h"
#include "vector-engine/objects/subdivide.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

using svgscene::Mat3;
using svgscene::Node;
using svgscene::PathData;
using svgscene::PathSegment;
using svgscene::Point;
using svgscene::SegmentKind;

namespace {

// One end point per segment; a closing segment ends at its subpath's start.
std::vector<Point> segment_ends(const PathData& path) {
  // The answer runs parallel to path.segments, and joinPaths indexes both with the same number.
  // For M 10 10, L 50 10, Z it is (10,10), (50,10), (10,10).
  std::vector<Point> ends;
  ends.reserve(path.segments.size());
  Point start;
  for (const PathSegment& segment : path.segments) {
    if (segment.kind == SegmentKind::close) {
      ends.push_back(start);
      continue;
    }
    const Point end = svgscene::segment_end(segment);
    // Only a move changes the subpath start, so a later close returns to the latest move and not
    // to the path's first point.
    if (segment.kind == SegmentKind::move) start = end;
    ends.push_back(end);
  }
  return ends;
}

// The distance is left squared: callers only compare two of them or test for zero, so no root is
// needed.
double squared(Point a, Point b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

void append_line(PathData& out, Point p) { out.line_to(p); }

// Letter, then each number followed by one blank.
std::string write_joined(const PathData& path) {
  std::string text;
  auto num = [&](double v) {
    text += svgscene::format_number(v);
    text += ' ';
  };
  // The end point sits in a different slot for each kind: p0 for a move, line or arc, p1 for a
  // quad, p2 for a cubic. The slots before it are the controls, which is also the order path data
  // wants.
  for (const PathSegment& s : path.segments) {
    switch (s.kind) {
      case SegmentKind::move:
        text += 'M';
        num(s.p0.x), num(s.p0.y);
        break;
      case SegmentKind::line:
        text += 'L';
        num(s.p0.x), num(s.p0.y);
        break;
      case SegmentKind::quad:
        text += 'Q';
        num(s.p0.x), num(s.p0.y), num(s.p1.x), num(s.p1.y);
        break;
      case SegmentKind::cubic:
        text += 'C';
        num(s.p0.x), num(s.p0.y), num(s.p1.x), num(s.p1.y), num(s.p2.x), num(s.p2.y);
        break;
      case SegmentKind::arc:
        text += 'A';
        num(s.rx), num(s.ry), num(s.rotation);
        // The two arc flags must be a plain 1 or 0 in path data, so they are written as such and
        // not as formatted numbers.
        text += s.large_arc ? "1 " : "0 ";
        text += s.sweep ? "1 " : "0 ";
        num(s.p0.x), num(s.p0.y);
        break;
      case SegmentKind::close:
        text += "Z ";
        break;
    }
  }
  return text;
}

// The nids are looked up in the scene after the edit. A failed edit gives the empty list, so
// callers cannot tell a refusal from an edit that left no nids.
std::vector<std::string> ids_answer(svgscene::Scene& scene, bool ok, const std::vector<std::uint64_t>& ids) {
  return ok ? nids_array(scene, ids) : std::vector<std::string>{};
}

}  // namespace

// The matrix maps x to a*x + c*y + e and y to b*x + d*y + f. A scale of 2 with a shift of 10 in x
// has determinant 4 and inverts to a scale of 0.5 with a shift of -5.
bool wexo_invert_mat(const Mat3& m, Mat3* out) {
  const double det = m.a * m.d - m.c * m.b;
  // Too flat a matrix is refused and *out is left as it was, so callers must test the result. For
  // a uniform scale the limit lies near 1e-6, as the determinant is its square.
  if (std::abs(det) < 1e-12) return false;
  const double a = m.d / det, b = -m.b / det, c = -m.c / det, d = m.a / det;
  *out = {a, b, c, d, -a * m.e - c * m.f, -b * m.e - d * m.f};
  return true;
}

Point wexo_path_end_point(const PathData& path) {
  // An empty path answers a default Point, which also keeps back() off an empty list. A path
  // ending in a close answers its subpath's start, not the last point drawn.
  if (path.segments.empty()) return {};
  return segment_ends(path).back();
}

svgscene::Scene* VectorPathEdits::master() const { return session_.masterScene(); }

// Extends one path by the other's outline, with a straight line across the gap, then removes the
// other, all in one transaction. Refusals before the commit leave the scene as it was.
std::vector<std::string> VectorPathEdits::joinPaths(const std::vector<std::string>& nids) {
  if (master() == nullptr) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    // Exactly two different nodes are needed: with the same node twice, the path would be appended
    // to itself and then removed.
    if (ids.size() != 2 || ids[0] == ids[1]) return {};
    // Paint order decides which path stays: the lower one.
    std::vector<const Node*> ordered;
    // A walk with an explicit stack that visits a parent before its children. Children are pushed
    // last to first, so they are popped in document order, which is paint order. It stops as soon
    // as both nodes are found.
    std::vector<const Node*> stack{&master()->root};
    while (!stack.empty() && ordered.size() < 2) {
      const Node* node = stack.back();
      stack.pop_back();
      if (node->id == ids[0] || node->id == ids[1]) ordered.push_back(node);
      for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(&*it);
    }
    if (ordered.size() != 2) return {};
    const Node& first = *ordered[0];
    const Node& second = *ordered[1];
    // Only real path elements are joined, because the result is written to "d"; shape_path could
    // outline other shapes, but they have no such attribute to keep it in.
    if (svgscene::local_name(first.tag) != "path" || svgscene::local_name(second.tag) != "path") return {};
    PathData a = svgscene::shape_path(first);
    PathData b = svgscene::shape_path(second);
    if (a.segments.empty() || b.segments.empty()) return {};
    Mat3 into;
    // The joined data is drawn under the first path's transform, so the second must be brought
    // into that space: its own local space to world, then back through the first's inverse. If the
    // first is shifted by 100 and the second is not, x = 120 becomes 20. A first path with no
    // inverse refuses the join.
    if (!wexo_invert_mat(svgscene::world_transform(*master(), first.id), &into)) return {};
    b.transform(into * svgscene::world_transform(*master(), second.id));

    const Point end = wexo_path_end_point(a);
    const std::vector<Point> ends = segment_ends(b);
    // The second path is entered at whichever end lies nearer. If the first ends at (10,0) and the
    // second runs from (100,0) to (20,0), 100 is less than 8100 and it is walked backwards. A tie,
    // as with a single closed subpath, keeps its direction.
    const bool backwards = squared(end, ends.back()) < squared(end, ends.front());
    PathData joined = a;
    if (!backwards) {
      // This line takes the place of the second path's opening move, so the loop starts at segment
      // 1. Copying the move would start a new subpath and leave the two unconnected.
      append_line(joined, ends.front());
      for (std::size_t i = 1; i < b.segments.size(); ++i) {
        const PathSegment& s = b.segments[i];
        // Curves can be copied whole: their points are already in the first path's space, and each
        // starts where the segment before it left the pen.
        if (s.kind == SegmentKind::quad || s.kind == SegmentKind::cubic) {
          joined.segments.push_back(s);
        } else if (s.kind != SegmentKind::close) {
          append_line(joined, ends[i]);
        }
      }
    } else {
      // Walked from its far end, each curve with its controls swapped, so
      // that the reversed path keeps its curves.
      std::size_t last = b.segments.size();
      while (last > 0 && b.segments[last - 1].kind == SegmentKind::close) --last;
      // A path of nothing but closes has no point to start the backward walk from.
      if (last == 0) return {};
      // Trailing closes were passed over, so the pen starts at the last drawn point and not at the
      // subpath's start.
      Point pen = ends[last - 1];
      append_line(joined, pen);
      // Segment 0 is never replayed; its end point is reached as the target of segment 1. Stopping
      // at 1 also keeps ends[i - 1] in range and the unsigned index from wrapping. With a single
      // segment left, only the connecting line is added.
      for (std::size_t i = last - 1; i >= 1; --i) {
        const PathSegment& s = b.segments[i];
        if (s.kind == SegmentKind::close) continue;
        // Bridges the gap a skipped close leaves. For M A, L B, Z, M C, L D the walk goes D, C, A;
        // the close is skipped, and the line to B is needed before the segment from B back to A
        // can be replayed.
        if (squared(pen, ends[i]) > 0) append_line(joined, ends[i]);
        const Point to = ends[i - 1];
        if (s.kind == SegmentKind::cubic) {
          joined.cubic_to(s.p1, s.p0, to);
        } else if (s.kind == SegmentKind::quad) {
          // A quad has a single control, which serves both directions, so only the end point
          // changes.
          joined.segments.push_back({SegmentKind::quad, s.p0, to, {}});
        } else if (s.kind == SegmentKind::arc) {
          PathSegment arc = s;
          arc.p0 = to;
          // The same arc run from its other end turns the other way, so the sweep flips. Radii,
          // rotation and the large-arc flag do not depend on direction and are kept.
          arc.sweep = !s.sweep;
          joined.segments.push_back(arc);
        } else {
          append_line(joined, to);
        }
        pen = to;
      }
    }
    // The text is built and checked before the transaction begins, so empty data refuses the join
    // without touching either path.
    const std::string text = svgscene::normalize_path_data(write_joined(joined));
    if (text.empty()) return {};
    // The references first and second point into the scene's tree, which the transaction edits.
    // The ids are taken now, and the kept node is looked up afresh after the commit.
    const std::uint64_t kept = first.id;
    const std::uint64_t gone = second.id;
    svgscene::Transaction tx = master()->begin("Join paths");
    tx.set_attr(kept, "d", text);
    tx.remove(gone);
    tx.set_selection({kept});
    // A transaction that recorded nothing is dropped uncommitted, so no empty step is made.
    if (tx.changes.changes.empty()) return {};
    master()->commit(tx);
    const Node* node = master()->find(kept);
    const std::string nid = node != nullptr ? node->attr(kNidAttr) : std::string();
    if (nid.empty()) return {};
    return {nid};
  });
}

bool VectorPathEdits::smoothPaths(const std::vector<std::string>& nids) {
  if (master() == nullptr) return false;
  return wexo_guarded<bool>(false, [&] {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return false;
    svgscene::Transaction tx = master()->begin("Smooth");
    bool set = false;
    for (const std::uint64_t id : ids) {
      const Node* node = master()->find(id);
      // Other elements in the selection are skipped and do not fail the command; one path with new
      // data is enough for it to succeed.
      if (node == nullptr || svgscene::local_name(node->tag) != "path") continue;
      const std::string d = node->attr("d");
      if (d.empty()) continue;
      const std::string smooth = svgscene::smooth_paths(d);
      if (smooth.empty()) continue;
      // The call stands left of the || on purpose: the other way round, the first change would
      // short-circuit the rest and leave the later paths unsmoothed.
      set = tx.set_attr(id, "d", smooth) || set;
    }
    if (!set || tx.changes.changes.empty()) return false;
    // Selects all resolved nodes, including those that were skipped above.
    tx.set_selection(ids);
    master()->commit(tx);
    return true;
  });
}

bool VectorPathEdits::addAnchorPoints(const std::vector<std::string>& nids) {
  if (master() == nullptr) return false;
  return wexo_guarded<bool>(false, [&] {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return false;
    svgscene::Transaction tx = master()->begin("Add Anchor Points");
    bool set = false;
    for (const std::uint64_t id : ids) {
      const Node* node = master()->find(id);
      if (node == nullptr || svgscene::local_name(node->tag) != "path") continue;
      // The same normal form is parsed for the indices and handed on for splitting. Indices taken
      // from the raw "d" could point at other segments once it is normalized.
      const std::string normal = svgscene::normalize_path_data(node->attr("d"));
      if (normal.empty()) continue;
      const PathData path = svgscene::parse_path_data(normal);
      std::vector<int> indices;
      // Segment 0 has no point before it and so no middle. Only lines and cubics are listed: a
      // normal form of M, L, L, Z gives 1 and 2, and the closing side gets no anchor.
      for (std::size_t i = 1; i < path.segments.size(); ++i) {
        const SegmentKind kind = path.segments[i].kind;
        if (kind == SegmentKind::line || kind == SegmentKind::cubic) indices.push_back(static_cast<int>(i));
      }
      if (indices.empty()) continue;
      const std::string split = svgscene::add_midpoint_anchors(normal, indices);
      // Unchanged data is not written, so a path that gained nothing does not count as a change.
      if (split.empty() || split == normal) continue;
      set = tx.set_attr(id, "d", split) || set;
    }
    if (!set || tx.changes.changes.empty()) return false;
    // The selection is left alone here, unlike in smoothPaths.
    master()->commit(tx);
    return true;
  });
}

std::vector<std::string> VectorPathEdits::subdividePaths(const std::vector<std::string>& nids) {
  if (master() == nullptr) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return {};
    // The engine works on the scene directly and draws ids for new nodes from an allocator made on
    // its current state. The answer names the nodes it reports, not the ones passed in.
    const svgscene::SubdivideResult result =
        svgscene::subdivide_paths(*master(), ids, svgscene::id_source(svgscene::make_id_allocator(*master())));
    return ids_answer(*master(), result.ok, result.ids);
  });
}

bool VectorPathEdits::canSubdividePaths(const std::vector<std::string>& nids) const {
  if (master() == nullptr) return false;
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
  // A plain query, so it runs without the guard and draws no ids. An empty resolution is answered
  // here, without asking the engine.
  return !ids.empty() && svgscene::can_subdivide(*master(), ids);
}

std::vector<std::string> VectorPathEdits::roundCorners(const std::vector<std::string>& nids, double radius) {
  if (master() == nullptr) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return {};
    // The radius goes on unchecked; whether it can be applied is for round_corners to say through
    // ok, and a refusal becomes the empty list.
    const svgscene::PathEditResult result = svgscene::round_corners(*master(), ids, radius);
    return ids_answer(*master(), result.ok, result.ids);
  });
}

std::vector<std::string> VectorPathEdits::roughen(const std::vector<std::string>& nids, double segment_length,
                                                  double deviation, std::uint32_t seed) {
  if (master() == nullptr) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return {};
    const svgscene::PathEditResult result = svgscene::roughen_selection(
        *master(), ids, svgscene::id_source(svgscene::make_id_allocator(*master())), segment_length, deviation, seed);
    return ids_answer(*master(), result.ok, result.ids);
  });
}

double VectorPathEdits::roughenPointCount(const std::vector<std::string>& nids, double segment_length) const {
  if (master() == nullptr) return 0;
  // Unlike in roughen, an empty resolution is not caught here but passed on, and the count comes
  // back as a double.
  return svgscene::roughen_point_count(*master(), wexo_node_ids_for_nids(*master(), nids), segment_length);
}

double VectorPathEdits::longestOutline(const std::vector<std::string>& nids) const {
  if (master() == nullptr) return 0;
  return svgscene::longest_outline(*master(), wexo_node_ids_for_nids(*master(), nids));
}

std::vector<std::string> VectorPathEdits::trimPath(const std::vector<std::string>& nids, double start, double stop,
                                                   bool complement) {
  if (master() == nullptr) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return {};
    // Start, stop and complement are handed on as given, with no ordering or range check at this
    // level.
    const svgscene::PathEditResult result = svgscene::trim_selection(
        *master(), ids, svgscene::id_source(svgscene::make_id_allocator(*master())), start, stop, complement);
    return ids_answer(*master(), result.ok, result.ids);
  });
}

std::vector<std::string> VectorPathEdits::hatchFill(const std::vector<std::string>& nids, double angle,
                                                    double spacing, double line_width) {
  if (master() == nullptr) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return {};
    // Angle, spacing and line width are not checked here either; a refusal shows only as ok being
    // false.
    const svgscene::PathEditResult result = svgscene::hatch_selection(
        *master(), ids, svgscene::id_source(svgscene::make_id_allocator(*master())), angle, spacing, line_width);
    return ids_answer(*master(), result.ok, result.ids);
  });
}

std::vector<std::string> VectorPathEdits::patternAlongPath(const std::vector<std::string>& nids, std::int32_t stamp,
                                                           double size, double spacing, double phase,
                                                           std::int32_t style) {
  if (master() == nullptr) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return {};
    // Unknown values fall back to 0 instead of failing: 3 stays 3, while 4 and -1 become 0.
    const int stamp_kind = stamp >= 1 && stamp <= 3 ? stamp : 0;
    // The same fallback with a shorter range: 2 stays 2 and 3 becomes 0.
    const int style_kind = style >= 1 && style <= 2 ? style : 0;
    const svgscene::PathEditResult result = svgscene::pattern_along_selection(
        *master(), ids, svgscene::id_source(svgscene::make_id_allocator(*master())), stamp_kind, size, spacing,
        phase, style_kind);
    return ids_answer(*master(), result.ok, result.ids);
  });
}

std::vector<std::string> VectorPathEdits::punkBloat(const std::vector<std::string>& nids, double amount) {
  if (master() == nullptr) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    // Negated so that NaN is refused along with amounts too small to matter; a plain "less than
    // 1e-9" would let NaN through. The sign is free, so -0.5 passes.
    if (ids.empty() || !(std::abs(amount) >= 1e-9)) return {};
    const svgscene::DistortResult result = svgscene::punk_bloat_selection(*master(), ids, amount);
    return ids_answer(*master(), result.ok, result.selection);
  });
}

std::vector<std::string> VectorPathEdits::twirl(const std::vector<std::string>& nids, double angle) {
  if (master() == nullptr) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    // The same test as in punkBloat: turns in both directions pass, zero and NaN do not.
    if (ids.empty() || !(std::abs(angle) >= 1e-9)) return {};
    const svgscene::DistortResult result = svgscene::twirl_selection(*master(), ids, angle);
    return ids_answer(*master(), result.ok, result.selection);
  });
}

std::vector<std::string> VectorPathEdits::zigZag(const std::vector<std::string>& nids, double size,
                                                 std::int32_t ridges, bool smooth) {
  if (master() == nullptr) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    // There is no abs here, so a negative size is refused, unlike a negative amount or angle in
    // the commands above. At least one ridge is needed.
    if (ids.empty() || !(size > 1e-9) || ridges <= 0) return {};
    const svgscene::DistortResult result = svgscene::zigzag_selection(*master(), ids, size, ridges, smooth);
    return ids_answer(*master(), result.ok, result.selection);
  });
}

std::vector<std::string> VectorPathEdits::tweak(const std::vector<std::string>& nids, double h, double v,
                                                bool anchors, bool in_ctrl, bool out_ctrl, std::uint32_t seed) {
  if (master() == nullptr) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    // Movement along one axis is enough: h = 0 with v = 5 goes on.
    const bool moves = std::abs(h) >= 1e-9 || std::abs(v) >= 1e-9;
    // With all three point kinds switched off there is nothing to move, so the call ends before
    // the engine is asked.
    if (ids.empty() || !moves || !(anchors || in_ctrl || out_ctrl)) return {};
    svgscene::TweakOptions options;
    options.h = h;
    options.v = v;
    options.anchors = anchors;
    options.in_ctrl = in_ctrl;
    options.out_ctrl = out_ctrl;
    options.seed = seed;
    const svgscene::DistortResult result = svgscene::tweak_selection(*master(), ids, options);
    return ids_answer(*master(), result.ok, result.selection);
  });
}

std::vector<std::string> VectorPathEdits::freeDistort(const std::vector<std::string>& nids, double dx0, double dy0,
                                                      double dx1, double dy1, double dx2, double dy2, double dx3,
                                                      double dy3) {
  if (master() == nullptr) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    // Four x and y offset pairs, flattened only for the test below. One offset of at least 1e-9 in
    // size lets the call go on; when all eight are smaller, the scene stays untouched.
    const double all[] = {dx0, dy0, dx1, dy1, dx2, dy2, dx3, dy3};
    bool moves = false;
    for (const double d : all) moves = moves || std::abs(d) >= 1e-9;
    if (ids.empty() || !moves) return {};
    // The order of the pairs must be kept, since position alone tells the engine which offset is
    // which.
    const svgscene::DistortResult result =
        svgscene::free_distort_selection(*master(), ids, {dx0, dy0, dx1, dy1, dx2, dy2, dx3, dy3});
    return ids_answer(*master(), result.ok, result.selection);
  });
}

}  // namespace skiabridge
