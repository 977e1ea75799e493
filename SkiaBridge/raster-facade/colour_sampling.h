#pragma once

// What colour lies under a document point: the composite as the canvas
// shows it (the bound compositor, previews included, in Grayscale and RGB
// documents) or the visible layers composited as a flatten composites them
// (wexo_compositor_composite, layer effects included), averaged over a
// square and read out in every colour model. Reaches the document only
// through its session. Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "SkiaBridge/values/WexoDivuzSample.h"
#include "raster-engine/document/irect.h"
#include "raster-engine/document/plane8.h"

namespace skiabridge {

class RasterSession;

class ColourSampling {
 public:
  explicit ColourSampling(RasterSession& session) : session_(session) {}
  ColourSampling(const ColourSampling&) = delete;
  ColourSampling& operator=(const ColourSampling&) = delete;

  WexoDivuzSample sampleColorAt(std::int64_t x, std::int64_t y) const { return sampleAt(x, y, 0, false); }
  WexoDivuzSample sampleCompositeAt(std::int64_t x, std::int64_t y, std::int64_t radius) const {
    return sampleAt(x, y, radius, false);
  }
  WexoDivuzSample sampleSourceAt(std::int64_t x, std::int64_t y, std::int64_t radius) const {
    return sampleAt(x, y, radius, true);
  }
  // The square of side 2·radius + 1 (radius clamped to 0…64) cut to the
  // image; `valid` 0 outside the image or where nothing is covered.
  WexoDivuzSample sampleAt(std::int64_t x, std::int64_t y, std::int64_t radius, bool source) const;
  // Un-premultiplied channel planes (1, 3 or 4 by mode) and an alpha plane
  // of `rect`; `source` skips the bound compositor.
  bool compositeSampleRect(const photodoc::IRect& rect, std::vector<photodoc::Plane8>& colour, photodoc::Plane8& alpha,
                           bool source) const;

  static WexoDivuzSample sampleFromRGB(std::uint32_t rgb);
  static std::uint32_t rgbFromLab(double L, double a, double b);

 private:
  bool drawnByCompositor(const photodoc::IRect& rect, std::vector<photodoc::Plane8>& colour,
                         photodoc::Plane8& alpha) const;

  RasterSession& session_;
};

}  // namespace skiabridge
