#pragma once

// Points, boxes and the SVG affine matrix. Angles are in degrees.

namespace svgscene {

struct Point {
  double x = 0;
  double y = 0;
};

double distance(Point p, Point q);

// True when both coordinates differ by at most `tolerance`.
bool near_point(Point p, Point q, double tolerance);

// a + (b − a)·t.
inline Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Smallest and largest x and y. Empty when x0 > x1 or y0 > y1; operations
// produce the empty value {1, 1, 0, 0}.
struct Rect {
  double x0 = 1;
  double y0 = 1;
  double x1 = 0;
  double y1 = 0;

  bool empty() const { return x0 > x1 || y0 > y1; }
  // Grow to include the point; an empty box becomes the point.
  void add_point(double x, double y);
  void add(Point p) { add_point(p.x, p.y); }
  // An empty `other` changes nothing; an empty box becomes `other`.
  void unite(const Rect& other);
};

// x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Mat3 {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double e = 0;
  double f = 0;

  static Mat3 translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
  static Mat3 scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Mat3 rotate(double deg);
  static Mat3 rotate_about(double deg, double cx, double cy);
  static Mat3 skew_x(double deg);
  static Mat3 skew_y(double deg);

  bool is_identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
  Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
};

// The matrix that applies `n` first and then `m`.
Mat3 operator*(const Mat3& m, const Mat3& n);

// sqrt |a·d − b·c|, or 1 for a singular matrix: how a matrix scales lengths
// on average, as stroke widths are scaled.
double length_scale(const Mat3& m);

}  // namespace svgscene
