/*
 * Checks a raw pixel buffer against its stated size and trims it to fit.
 */
#include "Brenlow/models/dialogs/WexoFilterGalleryPicture.h"

namespace brenlow {

std::optional<WexoFilterGalleryPicture> WexoFilterGalleryPicture::makeImage(std::vector<std::uint8_t> rgba, int width,
                                                                            int height) {
  if (width < 1 || height < 1) return std::nullopt;
  // Widened before multiplying, so large sides do not overflow int; 2 x 2 needs 16 bytes, so 20
  // are cut and 12 are refused.
  const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (rgba.size() < needed) return std::nullopt;
  rgba.resize(needed);
  return WexoFilterGalleryPicture{std::move(rgba), width, height};
}

}  // namespace brenlow
