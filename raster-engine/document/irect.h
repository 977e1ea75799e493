#pragma once

// Integer pixel rectangle, rows first; bottom and right are exclusive.

#include <algorithm>
#include <cstdint>

namespace photodoc {

struct IRect {
  std::int32_t top = 0;
  std::int32_t left = 0;
  std::int32_t bottom = 0;
  std::int32_t right = 0;

  bool empty() const { return top >= bottom || left >= right; }
  std::int32_t height() const { return bottom - top; }
  std::int32_t width() const { return right - left; }
  bool contains(const IRect& r) const {
    return r.top >= top && r.bottom <= bottom && r.left >= left && r.right <= right;
  }
  bool operator==(const IRect&) const = default;
};

// The smallest rectangle holding both; an empty side contributes nothing.
inline IRect unite(const IRect& a, const IRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
          std::max(a.right, b.right)};
}

// `r` cut to {0, 0, rows, cols}; may come out empty.
inline IRect clip_to(const IRect& r, std::int32_t rows, std::int32_t cols) {
  return {std::max(r.top, 0), std::max(r.left, 0), std::min(r.bottom, rows), std::min(r.right, cols)};
}

}  // namespace photodoc
