#pragma once

// Comparing rendered text with other renderers' pictures: where the glyphs'
// ink lies, and how much of it two pictures share.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <cstdint>
#include <vector>

#include "vector-engine/geometry/mat3.h"

namespace svgscene::testing {

inline int ink_alpha(cairo_surface_t* s, int x, int y) {
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return static_cast<int>(reinterpret_cast<const std::uint32_t*>(row)[x] >> 24);
}

// The alpha-weighted centres of the pieces of ink (pixels above a quarter
// alpha, joined through their four neighbours), pieces of fewer than four
// pixels left out, ordered by x then y.
inline std::vector<Point> ink_blobs(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s);
  const int h = cairo_image_surface_get_height(s);
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(w) * h, 0);
  std::vector<Point> out;
  std::vector<std::pair<int, int>> stack;
  for (int y0 = 0; y0 < h; ++y0) {
    for (int x0 = 0; x0 < w; ++x0) {
      if (seen[y0 * w + x0] || ink_alpha(s, x0, y0) <= 64) continue;
      double sx = 0, sy = 0, sa = 0;
      int count = 0;
      stack.assign(1, {x0, y0});
      seen[y0 * w + x0] = 1;
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        const double a = ink_alpha(s, x, y);
        sx += a * (x + 0.5);
        sy += a * (y + 0.5);
        sa += a;
        ++count;
        const int nx[4] = {x - 1, x + 1, x, x};
        const int ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k) {
          if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h || seen[ny[k] * w + nx[k]]) continue;
          if (ink_alpha(s, nx[k], ny[k]) <= 64) continue;
          seen[ny[k] * w + nx[k]] = 1;
          stack.push_back({nx[k], ny[k]});
        }
      }
      if (count >= 4) out.push_back({sx / sa, sy / sa});
    }
  }
  std::sort(out.begin(), out.end(), [](const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return out;
}

// Shared ink over all ink: the sum over pixels of the smaller alpha divided
// by the sum of the larger. 1 for identical coverage.
inline double coverage_iou(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int w = std::min(cairo_image_surface_get_width(a), cairo_image_surface_get_width(b));
  const int h = std::min(cairo_image_surface_get_height(a), cairo_image_surface_get_height(b));
  double shared = 0, total = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int pa = ink_alpha(a, x, y), pb = ink_alpha(b, x, y);
      shared += std::min(pa, pb);
      total += std::max(pa, pb);
    }
  }
  return total > 0 ? shared / total : 1;
}

// Every piece of ink of one picture lies within `tolerance` of the nearest
// piece of the other, and the pictures have as many pieces.
inline void expect_same_glyph_places(cairo_surface_t* ours, cairo_surface_t* theirs, double tolerance) {
  const std::vector<Point> a = ink_blobs(ours);
  const std::vector<Point> b = ink_blobs(theirs);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 10u);
  double worst = 0;
  for (const Point& p : a) {
    double nearest = 1e9;
    Point match;
    for (const Point& q : b) {
      const double d = std::max(std::fabs(p.x - q.x), std::fabs(p.y - q.y));
      if (d < nearest) {
        nearest = d;
        match = q;
      }
    }
    worst = std::max(worst, nearest);
    EXPECT_LE(nearest, tolerance) << "ours at " << p.x << "," << p.y << ", theirs at " << match.x << "," << match.y;
  }
  std::cout << "largest glyph offset: " << worst << " px over " << a.size() << " pieces\n";
}

// The share of ours' pieces of ink that have a piece of theirs within
// `tolerance`: for pictures of much small text, where antialiasing joins or
// splits a few touching letters differently in each.
inline double matched_glyph_share(cairo_surface_t* ours, cairo_surface_t* theirs, double tolerance) {
  const std::vector<Point> a = ink_blobs(ours);
  const std::vector<Point> b = ink_blobs(theirs);
  if (a.empty()) return b.empty() ? 1 : 0;
  std::size_t matched = 0;
  for (const Point& p : a) {
    const bool near = std::any_of(b.begin(), b.end(), [&](const Point& q) {
      return std::max(std::fabs(p.x - q.x), std::fabs(p.y - q.y)) <= tolerance;
    });
    if (near) ++matched;
  }
  return static_cast<double>(matched) / static_cast<double>(a.size());
}

}  // namespace svgscene::testing
