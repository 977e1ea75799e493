#pragma once

// A colour filter: a per-pixel colour transform run as a CPU kernel over rows
// of premultiplied pixels (looks, display lattices, adjustment layers, Blend If
// on this layer, HSL curves).

#include <memory>

#include "raster-engine/compositor/argb32.h"

namespace photodoc {

class ColorFilter {
 public:
  virtual ~ColorFilter() = default;

  // Filters `count` premultiplied pixels of four floats (R, G, B, A, 0…1) in
  // place. Must be callable from several worker threads at once.
  virtual void filter_rgba(float* pixels, int count) const = 0;

  // The same over premultiplied ARGB32 words; by default through floats.
  virtual void filter_argb32(Argb32* pixels, int count) const;
};

using ColorFilterRef = std::shared_ptr<const ColorFilter>;

// Applies `first`, then `second`; either may be null.
ColorFilterRef compose_filters(ColorFilterRef first, ColorFilterRef second);

}  // namespace photodoc
