#pragma once

#include <cstdint>

namespace skiabridge {

// What a save can lose of a document, counted once per question.
struct WexoDivuzDocumentFeatures {
  std::int64_t layerCount = 0;
  std::int64_t layerMaskCount = 0;   // layers with a pixel mask
  std::int64_t vectorMaskCount = 0;  // layers with a vector mask
  // Of those, the ones a PSD draws into their layer mask: shape layers and
  // layers with no layer mask of their own.
  std::int64_t drawnVectorMaskCount = 0;
  std::int64_t styledLayerCount = 0; // layers with an effect or filter effect on
  std::int64_t alphaChannelCount = 0;
  std::int64_t pathCount = 0;
  // Unless the bottom root layer is a pixel Background.
  bool hasTransparency = false;
  int mode = 3;
};

}  // namespace skiabridge
