/*
 * Writes basic shapes and parsed paths as compact path text. The public overloads for nodes differ
 * only in passing a frame or null; outline_text handles lines itself and leaves the rest to
 * shape_text, which chooses a writer by tag name. Lengths hides the two ways of reading an
 * attribute, so the writers are the same for both. Shape coordinates go through the exact number
 * format, while ellipse handles and point_text use the three-decimal one.
 */
#include "vector-engine/geometry/shape_path_text.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_text.h"

namespace svgscene {

namespace {

std::string n(double v) { return format_plain_number(v); }

std::string pt(double x, double y) { return n(x) + "," + n(y); }

// Geometry attributes as plain leading numbers, or as lengths in a frame.
struct Lengths {
  // Only a reference and a pointer are held, so a Lengths must not outlive the node and frame it
  // was made from.
  const Node& node;
  const LengthFrame* frame;
  // Without a frame the axis plays no part; with one it is passed on to length_attr. Both ways
  // have 0 as the fallback.
  double operator()(std::string_view name, LengthAxis axis) const {
    return frame ? length_attr(node, name, axis, *frame, 0) : node.num_attr(name, 0);
  }
};

std::string points_path(const Node& node, bool closed) {
  const std::vector<Point> points = parse_points(node.attr("points"));
  std::string out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    out += i == 0 ? 'M' : 'L';
    out += pt(points[i].x, points[i].y);
  }
  // The test for empty text keeps a polygon without points from becoming a lone "Z".
  if (closed && !out.empty()) out += 'Z';
  return out;
}

std::string rect_path(const Lengths& length) {
  const double x = length("x", LengthAxis::x);
  const double y = length("y", LengthAxis::y);
  const double w = length("width", LengthAxis::x);
  const double h = length("height", LengthAxis::y);
  double rx = length("rx", LengthAxis::x);
  double ry = length("ry", LengthAxis::y);
  // Written as a negated comparison so that a NaN size also gives an empty outline.
  if (!(w > 0) || !(h > 0)) return {};
  // A radius is borrowed before the clamping: with width 10, height 40 and only rx = 8, ry becomes
  // 8 and stays so, while rx drops to 5. Clamping first would hand the reduced 5 to ry.
  if (ry <= 0 && rx > 0) ry = rx;
  if (rx <= 0 && ry > 0) rx = ry;
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  const double x2 = x + w;
  const double y2 = y + h;
  if (rx > 0 && ry > 0) {
    const std::string arc = "A" + n(rx) + "," + n(ry) + " 0 0 1 ";
    // Runs clockwise on screen from just right of the top left corner, which is why each arc has
    // sweep 1. With a radius of half the side, the straight piece between two arcs is still
    // written, with zero length.
    return "M" + pt(x + rx, y) + "L" + pt(x2 - rx, y) + arc + pt(x2, y + ry) + "L" + pt(x2, y2 - ry) + arc +
           pt(x2 - rx, y2) + "L" + pt(x + rx, y2) + arc + pt(x, y2 - ry) + "L" + pt(x, y + ry) + arc + pt(x + rx, y) +
           "Z";
  }
  return "M" + pt(x, y) + "L" + pt(x2, y) + "L" + pt(x2, y2) + "L" + pt(x, y2) + "Z";
}

std::string ellipse_text(double cx, double cy, double rx, double ry) {
  if (!(rx > 0) || !(ry > 0)) return {};
  // The handle length of a cubic that approximates a quarter circle, as a share of the radius.
  // With cx = 50 and rx = 40 the handles lie 22.091 from the centre, at 27.909 and 72.091.
  const double k = 0.5522847498307936;
  // Capitals are the centre and the extreme points, in exact text; the small letters are handle
  // coordinates, rounded to three decimals. Rounding therefore bends the curve slightly but does
  // not move the points it passes through.
  const std::string L = n(cx - rx), R = n(cx + rx), X = n(cx), Y = n(cy), T = n(cy - ry), B = n(cy + ry);
  const std::string l = format_path_number3(cx - k * rx), r = format_path_number3(cx + k * rx),
                    t = format_path_number3(cy - k * ry), b = format_path_number3(cy + k * ry);
  auto p = [](const std::string& u, const std::string& v) { return u + "," + v; };
  // Four quarter curves, from the leftmost point over the top, the right and the bottom. The end
  // reuses the same strings as the start, so the ring meets itself exactly.
  return "M" + p(L, Y) + "C" + p(L, t) + " " + p(l, T) + " " + p(X, T) + "C" + p(r, T) + " " + p(R, t) + " " + p(R, Y) +
         "C" + p(R, b) + " " + p(r, B) + " " + p(X, B) + "C" + p(l, B) + " " + p(L, b) + " " + p(L, Y) + "Z";
}

}  // namespace

std::string format_path_number3(double value) {
  // Infinity, NaN and text that cannot be read back are written as "0", which keeps the path data
  // readable as numbers.
  if (!std::isfinite(value)) return "0";
  double rounded = 0;
  if (!platform::parse_double(platform::format_fixed(value, 3), &rounded)) return "0";
  return format_plain_number(rounded);
}

std::string point_text(Point point) { return format_path_number3(point.x) + "," + format_path_number3(point.y); }

namespace {

std::string shape_text(const Node& node, const LengthFrame* frame) {
  if (node.type != NodeType::element) return {};
  const Lengths length{node, frame};
  const std::string_view tag = local_name(node.tag);
  // The stored text is handed back without parsing, so it need not be in the compact form the
  // other branches produce.
  if (tag == "path") return node.attr("d");
  if (tag == "polyline") return points_path(node, false);
  if (tag == "polygon") return points_path(node, true);
  if (tag == "rect") return rect_path(length);
  if (tag == "circle") {
    const double r = length("r", LengthAxis::other);
    return ellipse_text(length("cx", LengthAxis::x), length("cy", LengthAxis::y), r, r);
  }
  if (tag == "ellipse") {
    return ellipse_text(length("cx", LengthAxis::x), length("cy", LengthAxis::y), length("rx", LengthAxis::x),
                        length("ry", LengthAxis::y));
  }
  return {};
}

std::string outline_text(const Node& node, const LengthFrame* frame) {
  if (node.type != NodeType::element) return {};
  if (local_name(node.tag) == "line") {
    const Lengths length{node, frame};
    const double x1 = length("x1", LengthAxis::x), y1 = length("y1", LengthAxis::y);
    const double x2 = length("x2", LengthAxis::x), y2 = length("y2", LengthAxis::y);
    // The ends are compared exactly, after units are resolved when there is a frame; a line of any
    // other length, however short, is written.
    if (x1 == x2 && y1 == y2) return {};
    return "M" + pt(x1, y1) + "L" + pt(x2, y2);
  }
  return shape_text(node, frame);
}

}  // namespace

std::string shape_to_path_data(const Node& node) { return shape_text(node, nullptr); }
std::string shape_to_path_data(const Node& node, const LengthFrame& frame) { return shape_text(node, &frame); }
std::string outline_path_data(const Node& node) { return outline_text(node, nullptr); }
std::string outline_path_data(const Node& node, const LengthFrame& frame) { return outline_text(node, &frame); }

std::string path_data_text(const PathData& path) {
  std::string out;
  for (const PathSegment& s : path.segments) {
    switch (s.kind) {
      // The end point sits in a different field by kind: p0 for move, line and arc, p1 for a
      // quadratic and p2 for a cubic, with the control points before it.
      case SegmentKind::move: out += "M" + pt(s.p0.x, s.p0.y); break;
      case SegmentKind::line: out += "L" + pt(s.p0.x, s.p0.y); break;
      case SegmentKind::quad: out += "Q" + pt(s.p0.x, s.p0.y) + " " + pt(s.p1.x, s.p1.y); break;
      case SegmentKind::cubic:
        out += "C" + pt(s.p0.x, s.p0.y) + " " + pt(s.p1.x, s.p1.y) + " " + pt(s.p2.x, s.p2.y);
        break;
      case SegmentKind::arc:
        // An arc of radius 5 to (10, 0) with sweep set and no rotation comes out as "A5,5 0 0 1
        // 10,0".
        out += "A" + pt(s.rx, s.ry) + " " + n(s.rotation) + " " + (s.large_arc ? "1 " : "0 ") + (s.sweep ? "1 " : "0 ") +
               pt(s.p0.x, s.p0.y);
        break;
      case SegmentKind::close: out += "Z"; break;
    }
  }
  return out;
}

}  // namespace svgscene
