/*
 * Computes crop frames for the develop view: which handle is hit, what a drag gives, and how a
 * frame is fitted, swapped or previewed while turning. Edges are fractions of the picture, and a
 * fraction of the width is not the same length as one of the height, so aspects are worked out
 * with the frame's pixel size. Results are worked out in double and pass through edges_of, which
 * narrows them to the stored floats.
 */
#include "Brenlow/camera-raw/HeskCropGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brenlow {

namespace {

// The least width and height of a dragged or swapped crop, as a fraction of the frame.
constexpr double kSmallest = 0.05;

// Clamps each edge by itself, which takes up rounding overshoot but restores neither the order of
// the edges nor an aspect. Callers settle those first.
HeskCropEdges edges_of(double l, double t, double r, double b) {
  return {float(std::clamp(l, 0.0, 1.0)), float(std::clamp(t, 0.0, 1.0)), float(std::clamp(r, 0.0, 1.0)),
          float(std::clamp(b, 0.0, 1.0))};
}

}  // namespace

int HeskCropHandleAt(QPointF p, const QRectF& r) {
  constexpr double kNear = 12;
  const auto near = [](double a, double b) { return std::abs(a - b) <= kNear; };
  const double mx = (r.left() + r.right()) / 2, my = (r.top() + r.bottom()) / 2;
  const bool left = near(p.x(), r.left()), right = near(p.x(), r.right());
  const bool top = near(p.y(), r.top()), bottom = near(p.y(), r.bottom());
  // In a frame 24 points wide or less a point can be near both sides, and the order of the tests
  // decides: left wins at the top, right at the bottom.
  if (left && top) return 0;
  if (top && near(p.x(), mx)) return 1;
  if (right) {
    if (top) return 2;
    if (near(p.y(), my)) return 3;
    if (bottom) return 4;
  }
  if (near(p.x(), mx) && bottom) return 5;
  if (left) {
    if (bottom) return 6;
    if (near(p.y(), my)) return 7;
  }
  if (p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom()) return 8;
  return 9;
}

HeskCropEdges HeskCropDrag(int h, const HeskCropEdges& s, double px, double py, double dx, double dy, double aspect,
                           double W, double H) {
  px = std::clamp(px, 0.0, 1.0);
  py = std::clamp(py, 0.0, 1.0);
  const double L0 = s[0], T0 = s[1], R0 = s[2], B0 = s[3];
  if (h == 8) {
    const double w = R0 - L0, ht = B0 - T0;
    // The offset is limited, not the edges, so the size survives at the border: edges 0.6 to 0.9
    // moved by 0.3 stop at 0.7 to 1.
    const double l = std::min(std::max(L0 + dx, 0.0), 1 - w), t = std::min(std::max(T0 + dy, 0.0), 1 - ht);
    return edges_of(l, t, l + w, t + ht);
  }
  if (h < 0 || h > 7) return s;
  if (aspect > 0 && W > 0 && H > 0) {
    // For 1.5 on a 3000 x 2000 frame this is 1: equal fractions of width and height already give
    // 3:2.
    const double e = aspect * H / W;  // the aspect in frame fractions
    if (h == 0 || h == 2 || h == 4 || h == 6) {
      const bool leftCorner = h == 0 || h == 6, topCorner = h == 0 || h == 2;
      const double ax = leftCorner ? R0 : L0, ay = topCorner ? B0 : T0;
      const double roomX = leftCorner ? ax : 1 - ax, roomY = topCorner ? ay : 1 - ay;
      double w = std::abs(px - ax), ht = std::abs(py - ay);
      // The side the pointer pulled further sets the size and the other follows: with e = 1, a
      // pull of 0.4 by 0.1 gives 0.4 by 0.4.
      if (w / e >= ht)
        ht = w / e;
      else
        w = ht * e;
      // Each limit shrinks both sides together, so the aspect holds when the frame's border is
      // reached.
      if (w > roomX) w = roomX, ht = w / e;
      if (ht > roomY) ht = roomY, w = ht * e;
      w = std::max(w, kSmallest);
      ht = std::max(ht, kSmallest);
      // Raising one side to the minimum can break the aspect, so the other grows to match: with e
      // = 2, 0.06 by 0.03 becomes 0.06 by 0.05, then 0.1 by 0.05.
      const double fw = std::max(w, e * ht), fh = std::max(w / e, ht);
      const double l = leftCorner ? ax - fw : ax, t = topCorner ? ay - fh : ay;
      return edges_of(l, t, l + fw, t + fh);
    }
    if (h == 1 || h == 5) {
      const double fixed = h == 1 ? B0 : T0;
      double ht = std::max(std::abs(py - fixed), kSmallest);
      const double c = (L0 + R0) / 2;
      double w = ht * e;
      // The width grows evenly about the centre line, so the nearer border limits it: a centre at
      // 0.3 allows 0.6 at most.
      if (w > 2 * std::min(c, 1 - c)) w = 2 * std::min(c, 1 - c), ht = w / e;
      const double room = h == 1 ? fixed : 1 - fixed;
      if (ht > room) ht = room, w = ht * e;
      const double t = h == 1 ? fixed - ht : fixed;
      return edges_of(c - w / 2, t, c + w / 2, t + ht);
    }
    const double fixed = h == 7 ? R0 : L0;
    double w = std::max(std::abs(px - fixed), kSmallest);
    const double c = (T0 + B0) / 2;
    double ht = w / e;
    if (ht > 2 * std::min(c, 1 - c)) ht = 2 * std::min(c, 1 - c), w = ht * e;
    const double room = h == 7 ? fixed : 1 - fixed;
    if (w > room) w = room, ht = w / e;
    const double l = h == 7 ? fixed - w : fixed;
    return edges_of(l, c - ht / 2, l + w, c + ht / 2);
  }
  double l = L0, t = T0, r = R0, b = B0;
  if (h == 0 || h == 6 || h == 7) l = px;
  if (h == 2 || h == 3 || h == 4) r = px;
  if (h == 0 || h == 1 || h == 2) t = py;
  if (h == 4 || h == 5 || h == 6) b = py;
  // With the right edge at 0.5, a left edge dragged to 0.9 stops at 0.45.
  l = std::max(std::min(l, r - kSmallest), 0.0);
  t = std::max(std::min(t, b - kSmallest), 0.0);
  r = std::min(std::max(r, l + kSmallest), 1.0);
  b = std::min(std::max(b, t + kSmallest), 1.0);
  return edges_of(l, t, r, b);
}

HeskCropEdges HeskCropFit(const HeskCropEdges& c, double a, double W, double H) {
  // Written as negated tests so that NaN is turned away too.
  if (!(a > 0) || !(W > 0) || !(H > 0)) return c;
  const double pw = (c[2] - c[0]) * W, ph = (c[3] - c[1]) * H;
  if (!(pw > 0) || !(ph > 0)) return c;
  // The side that is too long gets cut: a 3000 x 2000 crop fitted to 1 becomes 2000 x 2000.
  const double w = a < pw / ph ? a * ph : pw, h = a < pw / ph ? ph : pw / a;
  const double cx = (c[0] + c[2]) / 2.0, cy = (c[1] + c[3]) / 2.0;
  return edges_of(cx - w / W / 2, cy - h / H / 2, cx + w / W / 2, cy + h / H / 2);
}

double HeskCropPresetAspect(int preset, const HeskCropEdges& c, double cameraAspect, double W, double H) {
  static constexpr double kRatios[9] = {0, 0, 0, 1, 1.25, 1.4, 1.5, 4.0 / 3, 16.0 / 9};
  if (preset < 0 || preset > 8 || preset == 2) return 0;
  // Without a frame size there is no orientation to follow, so fixed ratios come back unturned and
  // the others as free.
  if (!(W > 0) || !(H > 0)) return preset >= 3 ? kRatios[preset] : 0;
  if (preset == 0) {
    double a = cameraAspect > 0 ? cameraAspect : W / H;
    // Only a landscape camera aspect on a portrait frame is turned, 1.5 becoming about 0.67.
    if (a > 1 && H > W) a = 1 / a;
    return a;
  }
  if (preset == 1) return W / H;
  const bool portrait = (c[3] - c[1]) * H > (c[2] - c[0]) * W;
  return portrait ? 1 / kRatios[preset] : kRatios[preset];
}

std::optional<HeskCropEdges> HeskCropSwap(const HeskCropEdges& c, double aspect, double W, double H) {
  if (!(W > 0) || !(H > 0)) return std::nullopt;
  const double pw = (c[2] - c[0]) * W, ph = (c[3] - c[1]) * H;
  if (pw < 1 || ph < 1) return std::nullopt;
  // Exchanged, and shrunk (never grown) to fit the frame.
  double w = ph, h = pw;
  // A 3000 x 1000 crop in a 3000 x 2000 frame turns to 1000 x 3000, and the factor 2/3 brings it
  // to about 667 x 2000.
  const double fit = std::min({1.0, W / w, H / h});
  w *= fit, h *= fit;
  const double cx = (c[0] + c[2]) / 2.0, cy = (c[1] + c[3]) / 2.0;
  // The centre gives way where the turned crop would stick out of the frame.
  double l = std::clamp(cx - w / W / 2, 0.0, 1 - w / W), t = std::clamp(cy - h / H / 2, 0.0, 1 - h / H);
  HeskCropEdges out = edges_of(l, t, l + w / W, t + h / H);
  out = HeskCropFit(out, aspect > 0 ? 1 / aspect : w / h, W, H);
  if (out[2] - out[0] < kSmallest || out[3] - out[1] < kSmallest) return std::nullopt;
  return out;
}

std::optional<QTransform> HeskCropRotationPreview(const QRectF& picture, float startDeg, float deltaDeg) {
  const double W = picture.width(), H = picture.height();
  if (!(std::fabs(deltaDeg) >= 0.01f) || !(W > 1) || !(H > 1)) return std::nullopt;
  // How much a W × H picture turned by `deg` must grow to cover W × H.
  auto cover = [W, H](double deg) {
    const double t = std::fabs(deg) * std::numbers::pi / 180.0;
    return std::max((W * std::cos(t) + H * std::sin(t)) / W, (W * std::sin(t) + H * std::cos(t)) / H);
  };
  const double relative = cover(double(startDeg) + deltaDeg) / cover(startDeg);
  // Turning back towards level makes the relative scale less than 1, which would bare the corners
  // of the turned rectangle. For a square from 10 to 0 degrees it is about 0.86, and covering the
  // 10 degree turn needs about 1.16.
  const double s = std::max(relative, cover(deltaDeg));
  const QPointF c = picture.center();
  // Qt applies the leftmost transform first: the centre moves to the origin, the turn and scale
  // happen there, and it moves back.
  return QTransform::fromTranslate(-c.x(), -c.y()) * QTransform().rotate(deltaDeg).scale(s, s) *
         QTransform::fromTranslate(c.x(), c.y());
}

}  // namespace brenlow
