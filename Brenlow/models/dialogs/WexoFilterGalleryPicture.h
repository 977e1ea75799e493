#pragma once

// A rendered Filter Gallery picture: `height` rows of `width` pixels, 4
// bytes each (R, G, B, A, 8 bits, straight alpha), rows packed top down.

#include <cstdint>
#include <optional>
#include <vector>

namespace brenlow {

struct WexoFilterGalleryPicture {
  std::vector<std::uint8_t> rgba;
  int width = 0;
  int height = 0;

  bool operator==(const WexoFilterGalleryPicture&) const = default;

  // The picture when it can become an image (both sides at least 1 and at
  // least width x height x 4 bytes, extra bytes cut off); else none.
  static std::optional<WexoFilterGalleryPicture> makeImage(std::vector<std::uint8_t> rgba, int width, int height);
};

}  // namespace brenlow
