/*
 * Translates path segments and matrices into Cairo's form. One walker, emit_segments, tracks the
 * current point and the subpath start and reduces every segment to move, line, curve or close,
 * which it hands to a sink. One sink calls a live context, the other packs the same operations
 * into an array, so both routes yield the same geometry.
 */
#include "vector-engine/geometry/cairo_conversion.h"

#include "vector-engine/geometry/path_ops.h"

namespace svgscene {

namespace {

// Walks the segments as Cairo's four operations. A degenerate arc (a zero
// radius, or ending where it starts) is a straight line, so that its round
// caps still draw.
template <class Sink>
void emit_segments(const PathData& path, Sink& sink) {
  Point current;
  Point start;
  bool has_current = false;
  // Cairo treats a line_to without a current point as a move_to and would drop the segment, so a
  // path that draws before its first move gets a move to `start`.
  auto ensure_current = [&] {
    if (!has_current) {
      sink.move(start);
      current = start;
      has_current = true;
    }
  };
  for (const PathSegment& seg : path.segments) {
    switch (seg.kind) {
      case SegmentKind::move:
        sink.move(seg.p0);
        current = start = seg.p0;
        has_current = true;
        break;
      case SegmentKind::line:
        ensure_current();
        sink.line(seg.p0);
        current = seg.p0;
        break;
      case SegmentKind::quad: {
        ensure_current();
        // Each cubic handle lies two thirds of the way from its end to the quadratic's control:
        // from (0,0) by (3,3) to (6,0) the handles are (2,2) and (4,2).
        const Point c1{current.x + (seg.p0.x - current.x) * (2.0 / 3.0), current.y + (seg.p0.y - current.y) * (2.0 / 3.0)};
        const Point c2{seg.p1.x + (seg.p0.x - seg.p1.x) * (2.0 / 3.0), seg.p1.y + (seg.p0.y - seg.p1.y) * (2.0 / 3.0)};
        sink.curve(c1, c2, seg.p1);
        current = seg.p1;
        break;
      }
      case SegmentKind::cubic:
        ensure_current();
        sink.curve(seg.p0, seg.p1, seg.p2);
        current = seg.p2;
        break;
      case SegmentKind::arc: {
        ensure_current();
        const bool same = current.x == seg.p0.x && current.y == seg.p0.y;
        if (seg.rx == 0 || seg.ry == 0 || same) {
          sink.line(seg.p0);
        } else {
          for (const Cubic& c : arc_to_cubics(current, seg)) sink.curve(c.c1, c.c2, c.end);
        }
        current = seg.p0;
        break;
      }
      case SegmentKind::close:
        if (has_current) sink.close();
        current = start;
        break;
    }
  }
}

struct ContextSink {
  cairo_t* cr;
  void move(Point p) { cairo_move_to(cr, p.x, p.y); }
  void line(Point p) { cairo_line_to(cr, p.x, p.y); }
  void curve(Point a, Point b, Point c) { cairo_curve_to(cr, a.x, a.y, b.x, b.y, c.x, c.y); }
  void close() { cairo_close_path(cr); }
};

struct DataSink {
  std::vector<cairo_path_data_t>& data;

  void header(cairo_path_data_type_t type, int points) {
    cairo_path_data_t h;
    h.header.type = type;
    // Cairo's length counts the header entry itself, so a curve has 4 and a close 1.
    h.header.length = points + 1;
    data.push_back(h);
  }
  void point(Point p) {
    cairo_path_data_t d;
    d.point.x = p.x;
    d.point.y = p.y;
    data.push_back(d);
  }
  void move(Point p) {
    header(CAIRO_PATH_MOVE_TO, 1);
    point(p);
  }
  void line(Point p) {
    header(CAIRO_PATH_LINE_TO, 1);
    point(p);
  }
  void curve(Point a, Point b, Point c) {
    header(CAIRO_PATH_CURVE_TO, 3);
    point(a);
    point(b);
    point(c);
  }
  void close() { header(CAIRO_PATH_CLOSE_PATH, 0); }
};

}  // namespace

cairo_matrix_t to_cairo_matrix(const Mat3& m) {
  cairo_matrix_t out;
  cairo_matrix_init(&out, m.a, m.b, m.c, m.d, m.e, m.f);
  return out;
}

cairo_path_t CairoPath::view() const {
  cairo_path_t p;
  p.status = CAIRO_STATUS_SUCCESS;
  // The view borrows the vector: it holds only while this object lives with `data` unchanged, and
  // must not go to cairo_path_destroy, which would free that memory.
  p.data = const_cast<cairo_path_data_t*>(data.data());
  p.num_data = static_cast<int>(data.size());
  return p;
}

CairoPath to_cairo_path(const PathData& path, cairo_fill_rule_t fill) {
  CairoPath out;
  out.fill = fill;
  // Four entries fit one curve; an arc that becomes several cubics makes the vector grow.
  out.data.reserve(path.segments.size() * 4);
  DataSink sink{out.data};
  emit_segments(path, sink);
  return out;
}

void append_cairo_path(cairo_t* cr, const PathData& path) {
  ContextSink sink{cr};
  emit_segments(path, sink);
}

}  // namespace svgscene
