/*
 * Turns absolute path commands into self-contained segments and back, and evaluates arcs through
 * their centre form. The conversion walks the list once, carrying the current point, the subpath
 * start and the previous drawn segment, which is what S and T need to find their implied control.
 * Because it emits one segment for each command, shorthand expansion can use the same index in
 * both lists. Text output goes from segment to command to letters and quantised numbers.
 */
#include "vector-engine/geometry/path_segments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vector-engine/geometry/number_format.h"

namespace svgscene {

namespace {

constexpr double kPi = std::numbers::pi;

// Only absolute letters are known here. The largest size_t marks any other letter, H and V
// included, and callers must test for it before using the count.
std::size_t argument_count(char cmd) {
  switch (cmd) {
    case 'M': case 'L': case 'T': return 2;
    case 'Q': case 'S': return 4;
    case 'C': return 6;
    case 'A': return 7;
    case 'Z': return 0;
    default: return static_cast<std::size_t>(-1);
  }
}

Point reflect(Point control, Point about) { return {2 * about.x - control.x, 2 * about.y - control.y}; }

void append_pair(std::string& out, double scale, Point p) {
  out += scaled_number_text(scale, p.x);
  out += ',';
  out += scaled_number_text(scale, p.y);
}

}  // namespace

// Segments are gathered in a local list and moved to `out` at the end, so a failure halfway leaves
// the caller's list as it was.
bool to_path_segments(const PathCmds& cmds, PathSegments& out) {
  PathSegments segs;
  segs.reserve(cmds.size());
  Point current;
  Point start;
  bool moved = false;
  bool previous_drawing = false;
  for (const PathCmd& c : cmds) {
    const std::size_t needed = argument_count(c.cmd);
    // Surplus numbers are accepted and ignored.
    if (needed == static_cast<std::size_t>(-1) || c.args.size() < needed) return false;
    const double* a = c.args.data();
    PathSegment s;
    switch (c.cmd) {
      case 'M':
        s.kind = SegmentKind::move;
        s.p0 = {a[0], a[1]};
        current = start = s.p0;
        moved = true;
        previous_drawing = false;
        segs.push_back(s);
        continue;
      case 'Z':
        s.kind = SegmentKind::close;
        // After a close, drawing may go on without a new M, starting from the subpath's first
        // point.
        current = start;
        previous_drawing = false;
        segs.push_back(s);
        continue;
      default:
        break;
    }
    if (!moved) return false;
    // Null after a move or close, so an S or T there uses the current point as its first control.
    // The pointer is used up before the push_back below, which could otherwise invalidate it.
    const PathSegment* previous = previous_drawing ? &segs.back() : nullptr;
    switch (c.cmd) {
      case 'L':
        s.kind = SegmentKind::line;
        s.p0 = {a[0], a[1]};
        break;
      case 'C':
        s.kind = SegmentKind::cubic;
        s.p0 = {a[0], a[1]};
        s.p1 = {a[2], a[3]};
        s.p2 = {a[4], a[5]};
        break;
      case 'Q':
        s.kind = SegmentKind::quad;
        s.p0 = {a[0], a[1]};
        s.p1 = {a[2], a[3]};
        break;
      case 'A':
        s.kind = SegmentKind::arc;
        s.rx = a[0];
        s.ry = a[1];
        s.rotation = a[2];
        s.large_arc = a[3] != 0;
        s.sweep = a[4] != 0;
        s.p0 = {a[5], a[6]};
        break;
      case 'S':
        s.kind = SegmentKind::cubic;
        // A cubic keeps its second control in p1, and that is the one mirrored.
        s.p0 = previous != nullptr && previous->kind == SegmentKind::cubic ? reflect(previous->p1, current) : current;
        s.p1 = {a[0], a[1]};
        s.p2 = {a[2], a[3]};
        break;
      case 'T':
        s.kind = SegmentKind::quad;
        // A quad's control is p0. After Q 5,10 10,0 a T gets the control (15, -10); this is stored
        // as resolved, so a following T can reflect it in turn.
        s.p0 = previous != nullptr && previous->kind == SegmentKind::quad ? reflect(previous->p0, current) : current;
        s.p1 = {a[0], a[1]};
        break;
      default:
        return false;
    }
    current = segment_end(s);
    previous_drawing = true;
    segs.push_back(s);
  }
  out = std::move(segs);
  return true;
}

// Converts end points to centre form by working in the ellipse's own axes around the chord's
// midpoint, then rotating back. The early returns leave `valid` false but have already filled in
// rotation and sweep.
ArcCenter arc_center(const PathSegment& arc, double x0, double y0) {
  ArcCenter c;
  c.rotation = arc.rotation;
  c.sweep = arc.sweep ? 1 : 0;
  const double x = arc.p0.x;
  const double y = arc.p0.y;
  if (arc.rx == 0 || arc.ry == 0) return c;
  if (std::fabs(x0 - x) < 1e-9 && std::fabs(y0 - y) < 1e-9) return c;
  const double phi = arc.rotation * kPi / 180.0;
  const double cos_phi = std::cos(phi);
  const double sin_phi = std::sin(phi);
  const double dx = (x0 - x) / 2;
  const double dy = (y0 - y) / 2;
  const double x1 = cos_phi * dx + sin_phi * dy;
  const double y1 = -sin_phi * dx + cos_phi * dy;
  double rx = std::fabs(arc.rx);
  double ry = std::fabs(arc.ry);
  // Above 1 the ellipse cannot span the chord. Ends 10 apart with both radii 2 give 25 / 4 = 6.25,
  // so the radii grow by 2.5 to 5.
  const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double rx2 = rx * rx;
  const double ry2 = ry * ry;
  const double den = rx2 * y1 * y1 + ry2 * x1 * x1;
  if (den == 0) return c;
  // Radii grown to fit put the centre on the chord's midpoint: k is 0, which
  // the square root of a difference of near-equal terms only approximates.
  double k = lambda > 1 ? 0.0 : std::sqrt(std::max((rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / den, 0.0));
  // Two ellipses pass through both ends; the sign of k picks the centre that matches the two
  // flags.
  if (arc.large_arc == arc.sweep) k = -k;
  const double cxp = k * rx * y1 / ry;
  const double cyp = -k * ry * x1 / rx;
  // Start and end as seen from the centre, scaled to the unit circle so that plain angles can be
  // taken between them.
  const double ux = (x1 - cxp) / rx;
  const double uy = (y1 - cyp) / ry;
  const double vx = (-x1 - cxp) / rx;
  const double vy = (-y1 - cyp) / ry;
  // atan2 gives the angles of the clamped-acos formulation without its loss
  // of precision near 0 and π; adding 0.0 turns a −0 into +0 so that a
  // half-turn reads +π as that formulation has it.
  double dtheta = std::atan2(ux * vy - uy * vx + 0.0, ux * vx + uy * vy);
  // atan2 gives the turn within half a circle either way. The sweep flag fixes its sign, so -π/2
  // with sweep set becomes 3π/2.
  if (!arc.sweep && dtheta > 0) dtheta -= 2 * kPi;
  if (arc.sweep && dtheta < 0) dtheta += 2 * kPi;
  c.cx = cos_phi * cxp - sin_phi * cyp + (x0 + x) / 2;
  c.cy = sin_phi * cxp + cos_phi * cyp + (y0 + y) / 2;
  c.rx = rx;
  c.ry = ry;
  c.phi = phi;
  c.theta1 = std::atan2(uy + 0.0, ux);
  c.dtheta = dtheta;
  // Extreme input can overflow on the way, so the result counts only when centre and angles are
  // finite.
  c.valid = std::isfinite(c.cx) && std::isfinite(c.cy) && std::isfinite(c.theta1) && std::isfinite(c.dtheta);
  return c;
}

// Takes the angle on the unrotated ellipse: theta1 gives the arc's start and theta1 + dtheta its
// end.
Point arc_point(const ArcCenter& arc, double theta) {
  const double cos_phi = std::cos(arc.phi);
  const double sin_phi = std::sin(arc.phi);
  const double ct = std::cos(theta);
  const double st = std::sin(theta);
  return {arc.cx + cos_phi * arc.rx * ct - sin_phi * arc.ry * st,
          arc.cy + sin_phi * arc.rx * ct + cos_phi * arc.ry * st};
}

PathCmd segment_command(const PathSegment& s) {
  switch (s.kind) {
    case SegmentKind::move: return {'M', {s.p0.x, s.p0.y}};
    case SegmentKind::line: return {'L', {s.p0.x, s.p0.y}};
    case SegmentKind::quad: return {'Q', {s.p0.x, s.p0.y, s.p1.x, s.p1.y}};
    case SegmentKind::cubic: return {'C', {s.p0.x, s.p0.y, s.p1.x, s.p1.y, s.p2.x, s.p2.y}};
    case SegmentKind::arc:
      return {'A', {s.rx, s.ry, s.rotation, s.large_arc ? 1.0 : 0.0, s.sweep ? 1.0 : 0.0, s.p0.x, s.p0.y}};
    case SegmentKind::close: break;
  }
  return {'Z', {}};
}

void expand_shorthands(PathCmds& cmds, const std::vector<int>& indices) {
  bool any = false;
  for (int i : indices) {
    if (i >= 0 && static_cast<std::size_t>(i) < cmds.size() && (cmds[i].cmd == 'S' || cmds[i].cmd == 'T')) any = true;
  }
  PathSegments segs;
  // The segments are built before any command is replaced, so each shorthand is resolved against
  // the original list. A repeated index does no harm, as the command is already a C or Q the
  // second time.
  if (!any || !to_path_segments(cmds, segs)) return;
  for (int i : indices) {
    if (i < 0 || static_cast<std::size_t>(i) >= cmds.size()) continue;
    if (cmds[i].cmd == 'S' || cmds[i].cmd == 'T') cmds[i] = segment_command(segs[i]);
  }
}

std::string segment_text(double scale, const PathSegment& s) {
  const PathCmd c = segment_command(s);
  std::string out(1, c.cmd);
  if (c.cmd == 'A') {
    const double* a = c.args.data();
    append_pair(out, scale, {a[0], a[1]});
    out += ' ';
    out += scaled_number_text(scale, a[2]);
    out += a[3] != 0 ? " 1," : " 0,";
    out += a[4] != 0 ? "1 " : "0 ";
    append_pair(out, scale, {a[5], a[6]});
    return out;
  }
  // Z has no arguments, so the loop does not run and the letter stands alone.
  for (std::size_t i = 0; i + 1 < c.args.size(); i += 2) {
    if (i > 0) out += ' ';
    append_pair(out, scale, {c.args[i], c.args[i + 1]});
  }
  return out;
}

std::string scaled_number_text(double scale, double v) {
  if (!(scale > 0) || !std::isfinite(scale)) return format_number(v);
  // With scale 100, 1.239 becomes 1.23 and -1.239 becomes -1.23.
  const double scaled = std::trunc(v * scale);
  if (!std::isfinite(scaled)) return format_number(v);
  return format_number(scaled / scale);
}

}  // namespace svgscene
