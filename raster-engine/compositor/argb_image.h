#pragma once

// A premultiplied ARGB32 image placed in document space: previews, layer
// style renders and filter outputs that the compositor lands on layers.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "raster-engine/compositor/argb32.h"
#include "raster-engine/document/irect.h"

namespace photodoc {

struct ArgbImage {
  IRect rect;                  // where pixel (0, 0) lies and how far the image reaches
  std::vector<Argb32> pixels;  // rect.height() rows of rect.width() words

  bool empty() const { return rect.empty() || pixels.empty(); }
  const Argb32* row(std::int32_t y) const {
    return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rect.width());
  }
  Argb32* row(std::int32_t y) {
    return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rect.width());
  }
  // A transparent image over `r`; false (and empty) for an empty rectangle or no memory.
  bool allocate(const IRect& r) {
    pixels.clear();
    rect = {};
    if (r.empty()) return false;
    try {
      pixels.assign(static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(r.height()), 0u);
    } catch (const std::bad_alloc&) {
      return false;
    }
    rect = r;
    return true;
  }
};

}  // namespace photodoc
