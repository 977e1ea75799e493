#pragma once

// A saved channel of a document (Quick Mask among them): a canvas-sized plane.

#include <cstdint>
#include <string>

#include "raster-engine/document/plane8.h"

namespace photodoc {

struct AlphaChannel {
  std::string name;
  Plane8 plane;
  std::uint32_t overlayRGBA = 0;
  std::uint8_t overlayOpacity = 0;
  bool quick_mask = false;
};

}  // namespace photodoc
