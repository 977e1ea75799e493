#pragma once

// Rectangle intersection as the compositor and the layer records use it.

#include <algorithm>

#include "raster-engine/document/irect.h"

namespace photodoc {

// The common part of `a` and `b`; the all-zero rectangle when they do not
// overlap, so every empty result compares equal.
inline IRect intersect(const IRect& a, const IRect& b) {
  const IRect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                std::min(a.right, b.right)};
  return r.empty() ? IRect{} : r;
}

}  // namespace photodoc
