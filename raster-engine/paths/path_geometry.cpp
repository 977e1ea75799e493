/*
 * Converts SVG path text to subpaths made of knots and back, and uses both directions to turn
 * named path records into numbered resources and the reverse. When reading, the drawn pieces are
 * gathered as cubics in a PathGeometryState, and each pair of neighbouring cubics is then folded
 * into a knot with an incoming and an outgoing handle. When writing, handles that lie on their
 * anchors are recognised as straight lines again. Records and resources that yield no geometry are
 * left out, and numbering runs only over those kept.
 */
#include "raster-engine/paths/path_geometry.h"

#include <cmath>

#include "platform/numbers.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"

namespace photodoc {

namespace {

using svgscene::Point;

constexpr double kSamePoint = 1e-9;

bool near(double a, double b) { return std::abs(a - b) < kSamePoint; }

// Smooth means both handles have length and run on in the same direction, with a sine of at most
// 1e-4 between them. The dot product is needed because a handle that doubles back also has a zero
// cross product. With arms (10, 0) and (10, 1) the cross product is 10 against a limit near 0.01,
// so that knot is a corner.
bool smooth_knot(const PathKnot& k) {
  const double ax = k.anchor_x - k.in_x, ay = k.anchor_y - k.in_y;
  const double bx = k.out_x - k.anchor_x, by = k.out_y - k.anchor_y;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (la < 1e-6 || lb < 1e-6) return false;
  return ax * bx + ay * by > 0 && std::abs(ax * by - ay * bx) <= 1e-4 * la * lb;
}

Subpath knots_of(const PathGeometryState::Open& open) {
  Subpath out;
  out.closed = open.closed;
  const auto& segs = open.segments;
  const std::size_t n = segs.size();
  // In a closed subpath the last segment ends on the start, so three segments make three knots;
  // left open, they make four. The first knot of a closed one takes its incoming handle from the
  // last segment.
  const std::size_t anchors = (open.closed && n > 0) ? n : n + 1;
  out.knots.reserve(anchors);
  for (std::size_t k = 0; k < anchors; ++k) {
    PathKnot knot;
    const Point anchor = k == 0 ? open.start : segs[k - 1].end;
    knot.anchor_x = anchor.x;
    knot.anchor_y = anchor.y;
    Point in = anchor;
    if (k == 0) {
      if (open.closed && n > 0) in = segs[n - 1].c2;
    } else {
      in = segs[k - 1].c2;
    }
    const Point out_point = k < n ? segs[k].c1 : anchor;
    knot.in_x = in.x;
    knot.in_y = in.y;
    knot.out_x = out_point.x;
    knot.out_y = out_point.y;
    knot.smooth = smooth_knot(knot);
    out.knots.push_back(knot);
  }
  return out;
}

void append_pair(std::string& out, double x, double y) {
  out += format_path_number(x);
  out += ',';
  out += format_path_number(y);
}

}  // namespace

void path_cubic_to(PathGeometryState& state, Point c1, Point c2, Point end) {
  // Drawing that follows a close without a new move opens another subpath at the current point,
  // which the close set back to the start.
  if (!state.has_current) {
    state.subpaths.push_back({state.current, {}, false});
    state.has_current = true;
  }
  state.subpaths.back().segments.push_back({c1, c2, end});
  state.current = end;
}

std::vector<Subpath> parse_path_geometry(std::string_view text) {
  // The one SVG path reader resolves relative, shorthand and implicit
  // commands; here its segments become cubics.
  const svgscene::PathData path = svgscene::parse_path_data(text);
  PathGeometryState state;
  for (const svgscene::PathSegment& seg : path.segments) {
    const Point p0 = state.current;
    switch (seg.kind) {
      case svgscene::SegmentKind::move:
        state.current = seg.p0;
        state.subpaths.push_back({seg.p0, {}, false});
        state.has_current = true;
        break;
      case svgscene::SegmentKind::line:
        path_cubic_to(state, p0, seg.p0, seg.p0);
        break;
      case svgscene::SegmentKind::quad: {
        const Point q = seg.p0, end = seg.p1;
        // Raises the quadratic to an equal cubic by moving both ends two thirds of the way to the
        // control point: (0,0), (3,3), (6,0) gives controls (2,2) and (4,2).
        path_cubic_to(state, {p0.x + 2.0 / 3.0 * (q.x - p0.x), p0.y + 2.0 / 3.0 * (q.y - p0.y)},
                      {end.x + 2.0 / 3.0 * (q.x - end.x), end.y + 2.0 / 3.0 * (q.y - end.y)}, end);
        break;
      }
      case svgscene::SegmentKind::cubic:
        path_cubic_to(state, seg.p0, seg.p1, seg.p2);
        break;
      case svgscene::SegmentKind::arc: {
        // A degenerate arc is a straight piece with its controls on its ends.
        if (seg.rx == 0 || seg.ry == 0 || (seg.p0.x == p0.x && seg.p0.y == p0.y)) {
          path_cubic_to(state, p0, seg.p0, seg.p0);
          break;
        }
        for (const svgscene::Cubic& c : svgscene::arc_to_cubics(p0, seg)) path_cubic_to(state, c.c1, c.c2, c.end);
        // Continues from the arc's stated end, so rounding in its cubic pieces does not carry into
        // the next segment.
        state.current = seg.p0;
        break;
      }
      case svgscene::SegmentKind::close:
        if (state.has_current) {
          PathGeometryState::Open& open = state.subpaths.back();
          open.closed = true;
          // The closing line is added only when the pen is away from the start, which avoids a
          // piece of zero length. Clearing has_current makes a repeated close do nothing.
          if (!open.segments.empty() && (!near(p0.x, open.start.x) || !near(p0.y, open.start.y))) {
            open.segments.push_back({p0, open.start, open.start});
          }
          state.current = open.start;
          state.has_current = false;
        }
        break;
    }
  }
  std::vector<Subpath> out;
  out.reserve(state.subpaths.size());
  for (const PathGeometryState::Open& open : state.subpaths) {
    // Moves with nothing drawn after them are dropped when the text parsed well; otherwise they
    // stay as subpaths of one knot.
    if (path.ok && open.segments.empty()) continue;
    out.push_back(knots_of(open));
  }
  return out;
}

std::string path_geometry_data(const std::vector<Subpath>& subpaths) {
  std::string out;
  for (const Subpath& sub : subpaths) {
    const std::size_t n = sub.knots.size();
    if (n == 0) continue;
    out += 'M';
    append_pair(out, sub.knots[0].anchor_x, sub.knots[0].anchor_y);
    const std::size_t segments = sub.closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const PathKnot& a = sub.knots[i];
      const PathKnot& b = sub.knots[(i + 1) % n];
      const bool straight =
          near(a.out_x, a.anchor_x) && near(a.out_y, a.anchor_y) && near(b.in_x, b.anchor_x) && near(b.in_y, b.anchor_y);
      // The close command draws this last straight side itself, so a triangle is written as M, two
      // L and z. A curved last side must be written out.
      if (sub.closed && i == n - 1 && straight) break;
      if (straight) {
        out += 'L';
      } else {
        out += 'C';
        append_pair(out, a.out_x, a.out_y);
        out += ' ';
        append_pair(out, b.in_x, b.in_y);
        out += ' ';
      }
      append_pair(out, b.anchor_x, b.anchor_y);
    }
    if (sub.closed) out += 'z';
  }
  return out;
}

std::string format_path_number(double value) {
  // NaN becomes 0, and empty text from the formatter becomes "0", so a coordinate is not left
  // blank.
  if (std::isnan(value)) value = 0;
  std::string text = platform::format_trimmed(value, 5);
  return text.empty() ? std::string("0") : text;
}

std::vector<PathResource> records_to_path_resources(const std::vector<PathRecord>& records) {
  std::vector<PathResource> out;
  std::uint32_t next_id = 2000;
  for (const PathRecord& record : records) {
    if (record.data.empty()) continue;
    // Ids run from 2000 to 2998, so at most 999 paths are converted and the cast to 16 bits loses
    // nothing. The id advances only after a path is kept, which leaves no gaps.
    if (next_id > 2998) break;
    PathResource resource;
    resource.resource_id = static_cast<std::uint16_t>(next_id);
    resource.name = record.name.empty() ? record.id : record.name;
    resource.subpaths = parse_path_geometry(record.data);
    if (resource.subpaths.empty()) continue;
    out.push_back(std::move(resource));
    ++next_id;
  }
  return out;
}

std::vector<PathRecord> path_resources_to_records(const std::vector<PathResource>& resources,
                                                  const std::string& clipping_path_name) {
  std::vector<PathRecord> out;
  int n = 1;
  for (const PathResource& resource : resources) {
    PathRecord record;
    record.id = "path-" + std::to_string(n);
    record.name = resource.name.empty() ? record.id : resource.name;
    // Compares the resource's own name, not the generated one, so an unnamed resource is not
    // marked as clipping. If several share the clipping name, they are all marked.
    record.kind = (!clipping_path_name.empty() && resource.name == clipping_path_name) ? "clipping" : "saved";
    record.data = path_geometry_data(resource.subpaths);
    if (record.data.empty()) continue;
    out.push_back(std::move(record));
    ++n;
  }
  return out;
}

}  // namespace photodoc
