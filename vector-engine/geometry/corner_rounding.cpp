/*
 * Replaces path corners by quadratics in two ways. For selected anchors, every corner is first
 * measured on the command list as parsed and kept as a record; the records are then applied from
 * the end of the list to its start, so that an insertion never shifts the place of one still to
 * come. For whole polygons, the commands are gathered into point lists and the text is written
 * directly. In both, the corner becomes the control point, and the cut distance is limited by the
 * radius and by half the distance to each neighbouring point.
 */
#include "vector-engine/geometry/corner_rounding.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_commands.h"

namespace svgscene {

namespace {

// One corner to fillet, found on the list as parsed and applied afterwards.
struct CornerRecord {
  int corner = 0;          // command ending at the corner (the M for a closing start)
  int insertion = 0;       // where the new quadratic goes
  int move = -1;           // M that moves to p2, or −1
  bool closing_start = false;  // corner at the M of a subpath closed by a real line
  // Tells apply to move the handles beside the corner along with the cut points, instead of
  // rewriting the incoming command as a line.
  bool curved = false;
  Point p1;                // new end of the incoming segment
  Point p2;                // new start of the outgoing segment
  Point control;           // the corner
  Point offset1;           // p1 − corner (curved corners)
  Point offset2;           // p2 − corner (curved corners)
};

Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point plus(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point scaled(Point a, double k) { return {a.x * k, a.y * k}; }

bool is_drawing(char cmd) { return cmd == 'C' || cmd == 'L' || cmd == 'Q'; }

// The end point is the last pair of arguments in M, L, Q and C alike; a command without a pair,
// such as Z, is left alone.
void set_end(PathCmd& c, Point p) {
  const std::size_t n = c.args.size();
  if (n < 2) return;
  c.args[n - 2] = p.x;
  c.args[n - 1] = p.y;
}

void shift_control(PathCmd& c, std::size_t at, Point offset) {
  if (c.args.size() < at + 2) return;
  c.args[at] += offset.x;
  c.args[at + 1] += offset.y;
}

// Lines on both sides: cut back by min(half of either side, radius).
bool straight_corner(Point prev, Point corner, Point next, double radius, CornerRecord& rec) {
  const double a = distance(prev, corner);
  const double b = distance(next, corner);
  // A side of almost no length gives no direction to cut along, and the divisions below would blow
  // up.
  if (a < kSamePoint || b < kSamePoint) return false;
  // From (0,0) by the corner (10,0) to (10,4) with radius 3, the sides are 10 and 4, so d = min(5,
  // 2, 3) = 2 and the cuts land on (8,0) and (10,2). The half limit keeps the cuts at both ends of
  // a line from crossing.
  const double d = std::min({a / 2, b / 2, radius});
  rec.p1 = plus(corner, scaled(minus(prev, corner), d / a));
  rec.p2 = plus(corner, scaled(minus(next, corner), d / b));
  rec.control = corner;
  return true;
}

// A curve on either side: the cut points lie on the tangents at the corner.
bool curved_corner(const PathCmds& cmds, int i, double radius, CornerRecord& rec) {
  const PathCmd& in = cmds[i];
  const PathCmd& out = cmds[i + 1];
  const Point corner = command_end(in);
  const Point prev = command_start(cmds, static_cast<std::size_t>(i));
  const Point next = command_end(out);
  // The curve arrives along the line from its last control point: the second one of a C, the only
  // one of a Q. A line arrives from its start.
  Point in_tangent = in.cmd == 'C' ? Point{in.args[2], in.args[3]} : in.cmd == 'Q' ? Point{in.args[0], in.args[1]} : prev;
  // A handle collapsed onto the corner has no direction, so the chord to the segment's other end
  // stands in for it; the outgoing side does the same.
  if (near_point(in_tangent, corner, kSamePoint)) in_tangent = prev;
  Point out_tangent = out.cmd == 'L' ? next : Point{out.args[0], out.args[1]};
  if (near_point(out_tangent, corner, kSamePoint)) out_tangent = next;
  const double d_in = distance(in_tangent, corner);
  const double d_out = distance(out_tangent, corner);
  const double d_prev = distance(prev, corner);
  const double d_next = distance(next, corner);
  if (d_in < kSamePoint || d_out < kSamePoint || d_prev < kSamePoint || d_next < kSamePoint) return false;
  // The limit uses the straight distances to the neighbouring anchors, not the handle lengths, so
  // a short handle does not shrink the cut.
  const double d = std::min({d_prev / 2, d_next / 2, radius});
  if (!(d > kSamePoint)) return false;
  rec.curved = true;
  rec.p1 = plus(corner, scaled(minus(in_tangent, corner), d / d_in));
  rec.p2 = plus(corner, scaled(minus(out_tangent, corner), d / d_out));
  rec.control = corner;
  rec.offset1 = minus(rec.p1, corner);
  rec.offset2 = minus(rec.p2, corner);
  return true;
}

// The corner at anchor i (not an M), when it can be rounded.
bool anchor_corner(const PathCmds& cmds, int i, double radius, CornerRecord& rec) {
  const int n = static_cast<int>(cmds.size());
  if (i < 1 || i + 1 >= n || cmds[i].cmd == 'M') return false;
  rec.corner = i;
  rec.insertion = i + 1;
  // At least one side is a curve here; two lines, or a line before a Z, go on to the straight case
  // below.
  if (is_drawing(cmds[i].cmd) && is_drawing(cmds[i + 1].cmd) && (cmds[i].cmd != 'L' || cmds[i + 1].cmd != 'L')) {
    return curved_corner(cmds, i, radius, rec);
  }
  if (cmds[i].cmd != 'L' || cmds[i - 1].cmd == 'Z') return false;
  const Point corner = command_end(cmds[i]);
  Point next;
  if (cmds[i + 1].cmd == 'L') {
    next = command_end(cmds[i + 1]);
  } else if (cmds[i + 1].cmd == 'Z') {
    int m = i;
    while (m >= 0 && cmds[m].cmd != 'M') --m;
    if (m < 0) return false;
    const Point move_point = command_end(cmds[m]);
    // In "M0,0 L10,0 L10,10 L0,0 Z" the last L already ends at the M, so the outgoing side is the
    // first line, and the M must move to p2 for the subpath to stay joined.
    if (near_point(corner, move_point, kSamePoint)) {
      if (m + 1 >= n || cmds[m + 1].cmd != 'L') return false;
      next = command_end(cmds[m + 1]);
      rec.move = m;
    } else {
      // Otherwise the close draws a real line, and the corner's outgoing side runs to the M.
      next = move_point;
    }
  } else {
    return false;
  }
  return straight_corner(command_end(cmds[i - 1]), corner, next, radius, rec);
}

// The corner at the M at index i: the closing line arrives there.
bool move_corner(const PathCmds& cmds, int i, double radius, CornerRecord& rec) {
  const int n = static_cast<int>(cmds.size());
  int z = i + 1;
  while (z < n && cmds[z].cmd != 'Z' && cmds[z].cmd != 'M') ++z;
  // The M is a corner only in a subpath that reaches a Z and draws something before it; an open
  // subpath's first anchor is refused here.
  if (z >= n || cmds[z].cmd != 'Z' || z <= i + 1) return false;
  const int k = z - 1;
  const Point move_point = command_end(cmds[i]);
  const Point e = command_end(cmds[k]);
  // The last command already returns to the M, so the corner belongs to that command. The record
  // then names k as its corner, not i, which lets the caller spot a corner selected under both
  // indices.
  if (near_point(e, move_point, kSamePoint)) {
    return cmds[k].cmd == 'L' && anchor_corner(cmds, k, radius, rec);
  }
  if (cmds[i + 1].cmd != 'L') return false;
  rec.corner = i;
  // The new line and quadratic go just before the Z. The quadratic ends at the moved M, so the
  // close no longer has any distance to cover.
  rec.insertion = z;
  rec.closing_start = true;
  return straight_corner(e, move_point, command_end(cmds[i + 1]), radius, rec);
}

void apply(PathCmds& cmds, const CornerRecord& r) {
  const PathCmd quad{'Q', {r.control.x, r.control.y, r.p2.x, r.p2.y}};
  if (r.closing_start) {
    cmds[r.corner] = {'M', {r.p2.x, r.p2.y}};
    cmds.insert(cmds.begin() + r.insertion, {PathCmd{'L', {r.p1.x, r.p1.y}}, quad});
    return;
  }
  if (r.curved) {
    PathCmd& in = cmds[r.corner];
    set_end(in, r.p1);
    // The handle moves by the same offset as the end point, so the curve keeps its direction at
    // the cut. The second control point of a C starts at argument 2, that of a Q at 0; a line gets
    // a zero shift.
    shift_control(in, in.cmd == 'C' ? 2 : 0, in.cmd == 'L' ? Point{} : r.offset1);
    PathCmd& out = cmds[r.corner + 1];
    // The outgoing curve now starts at p2, so its first control point follows. An outgoing line
    // needs no change, as it starts wherever the quadratic ends.
    if (out.cmd == 'C' || out.cmd == 'Q') shift_control(out, 0, r.offset2);
  } else {
    cmds[r.corner] = {'L', {r.p1.x, r.p1.y}};
    if (r.move >= 0) cmds[r.move] = {'M', {r.p2.x, r.p2.y}};
  }
  // Inserted last, because the indices used above count positions before the insertion.
  cmds.insert(cmds.begin() + r.insertion, quad);
}

// x "," y with both numbers as "%.3f" writes them.
void append_fixed3(std::string& out, Point p) {
  out += platform::format_fixed(p.x, 3);
  out += ',';
  out += platform::format_fixed(p.y, 3);
}

void append_shortest(std::string& out, Point p) {
  out += format_number(p.x);
  out += ',';
  out += format_number(p.y);
}

struct Polygon {
  std::vector<Point> points;
  bool closed = false;
};

void append_unchanged(std::string& out, const Polygon& poly) {
  for (std::size_t k = 0; k < poly.points.size(); ++k) {
    out += k == 0 ? 'M' : 'L';
    append_shortest(out, poly.points[k]);
  }
  if (poly.closed) out += 'Z';
}

void append_rounded(std::string& out, const std::vector<Point>& v, double radius) {
  const std::size_t n = v.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Point vertex = v[k];
    const Point prev = v[(k + n - 1) % n];
    const Point next = v[(k + 1) % n];
    double a = distance(prev, vertex);
    double b = distance(next, vertex);
    // A neighbour equal to the vertex would divide by zero. With the length taken as 1, the cut
    // point on that side falls on the vertex itself.
    if (a == 0) a = 1;
    if (b == 0) b = 1;
    const double r = std::min({a / 2, b / 2, radius});
    out += k == 0 ? 'M' : 'L';
    // Each corner writes the cut before it and a quadratic to the cut after it, and the next L
    // draws what is left of the side. For the square (0,0), (10,0), (10,10), (0,10) and radius 2,
    // the first corner runs from (0,2) to (2,0).
    append_fixed3(out, plus(vertex, scaled(minus(prev, vertex), r / a)));
    out += 'Q';
    append_fixed3(out, vertex);
    out += ' ';
    append_fixed3(out, plus(vertex, scaled(minus(next, vertex), r / b)));
  }
  out += 'Z';
}

}  // namespace

std::string fillet_corners(const std::string& d, const std::vector<int>& indices, std::vector<int>* new_anchors,
                           double radius) {
  if (new_anchors != nullptr) new_anchors->clear();
  PathCmds cmds = parse_path_cmds(d);
  if (!(radius > 0) || cmds.empty() || indices.empty()) return {};
  const int n = static_cast<int>(cmds.size());
  std::vector<bool> visited(cmds.size(), false);
  std::vector<CornerRecord> records;
  std::vector<int> selected;
  for (int i : indices) {
    if (i < 0 || i >= n) continue;
    // Kept even if the corner turns out not to be roundable, so the anchor stays selected in the
    // result; repeats are removed at the end.
    selected.push_back(i);
    if (visited[i]) continue;
    visited[i] = true;
    CornerRecord rec;
    const bool found = cmds[i].cmd == 'M' ? move_corner(cmds, i, radius, rec) : anchor_corner(cmds, i, radius, rec);
    // A corner reached from its M and from its own index is rounded once.
    if (!found || (rec.corner != i && visited[rec.corner])) continue;
    visited[rec.corner] = true;
    records.push_back(rec);
  }
  if (records.empty()) return {};

  std::stable_sort(records.begin(), records.end(), [](const CornerRecord& a, const CornerRecord& b) {
    if (a.insertion != b.insertion) return a.insertion > b.insertion;
    // The last anchor's corner and the closing corner can share an insertion point. The closing
    // pair goes in first, so the other quadratic, inserted at the same place later, ends up before
    // it as the path order needs.
    return a.closing_start && !b.closing_start;
  });
  std::vector<int> anchors = selected;
  for (const CornerRecord& r : records) {
    apply(cmds, r);
    const int shift = r.closing_start ? 2 : 1;
    for (int& a : anchors) {
      // Anchors added by earlier records are moved as well. Rounding index 1 of "M0,0 L10,0
      // L10,10" inserts at 2, so a selected anchor 2 becomes 3 and the new curve's ends are 1 and
      // 2.
      if (a >= r.insertion) a += shift;
    }
    if (r.closing_start) {
      anchors.push_back(r.insertion);
      anchors.push_back(r.insertion + 1);
    } else {
      anchors.push_back(r.corner);
      anchors.push_back(r.insertion);
    }
  }
  if (new_anchors != nullptr) {
    std::sort(anchors.begin(), anchors.end());
    anchors.erase(std::unique(anchors.begin(), anchors.end()), anchors.end());
    for (int a : anchors) {
      if (a >= 0 && a < static_cast<int>(cmds.size())) new_anchors->push_back(a);
    }
  }
  return write_path_cmds(cmds);
}

std::string round_polygon_corners(const std::string& d, double radius) {
  if (!(radius > 0)) return {};
  const PathCmds cmds = parse_path_cmds(d);
  if (cmds.empty()) return {};
  std::vector<Polygon> polygons;
  for (const PathCmd& c : cmds) {
    if (c.cmd == 'M') {
      polygons.push_back({{command_end(c)}, false});
    } else if (c.cmd == 'L') {
      if (polygons.empty()) polygons.emplace_back();
      polygons.back().points.push_back(command_end(c));
    } else if (c.cmd == 'Z') {
      if (!polygons.empty()) polygons.back().closed = true;
    } else {
      // One curve anywhere refuses the whole path, even if other subpaths are plain polygons.
      return {};
    }
  }
  std::string out;
  bool rounded = false;
  for (const Polygon& poly : polygons) {
    std::vector<Point> v = poly.points;
    // A repeated start point would count as an extra vertex with a side of no length. Only the
    // copy loses it; a subpath written back unchanged still has it.
    if (poly.closed && v.size() > 2 && near_point(v.back(), v.front(), 1e-9)) v.pop_back();
    if (poly.closed && v.size() > 2) {
      append_rounded(out, v, radius);
      rounded = true;
    } else {
      append_unchanged(out, poly);
    }
  }
  // Without a rounded subpath the rewritten text is dropped, so reformatted numbers alone do not
  // count as a change.
  return rounded ? out : std::string();
}

}  // namespace svgscene
