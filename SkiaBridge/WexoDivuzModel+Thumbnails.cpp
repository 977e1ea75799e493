// Layer and mask thumbnails, forwarded to the facade's LayerThumbnails job,
// and the reset of masks, channels and thumbnails on adoption.

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_thumbnails.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"

namespace skiabridge {

// Passes thumbnail requests to thumbnails_ and clears per-document state when a document is
// adopted. Each picture comes in two forms: plain RGBA bytes with the size written through
// pointers, or an RgbaBitmap. A layer's content epoch comes from the same job, so a caller can
// compare it with an earlier one to learn whether its picture is out of date.
std::uint64_t WexoDivuzModel::contentEpochForLayer(std::uint64_t layerId) {
  return thumbnails_->contentEpochForLayer(layerId);
}

// The bytes alone do not tell the shape of the picture, so read outWidth and outHeight with them.
// The limits are maximums, and the real size may be smaller.
std::vector<std::uint8_t> WexoDivuzModel::layerThumbnailRGBA(std::uint64_t layerId, double maxWidth, double maxHeight,
                                                             std::int32_t* outWidth, std::int32_t* outHeight) {
  return thumbnails_->layerThumbnailRGBA(layerId, maxWidth, maxHeight, outWidth, outHeight);
}

std::vector<std::uint8_t> WexoDivuzModel::layerMaskThumbnailRGBA(std::uint64_t layerId, double maxWidth,
                                                                 double maxHeight, std::int32_t* outWidth,
                                                                 std::int32_t* outHeight) {
  return thumbnails_->layerMaskThumbnailRGBA(layerId, maxWidth, maxHeight, outWidth, outHeight);
}

photodoc::RgbaBitmap WexoDivuzModel::layerThumbnail(std::uint64_t layerId, double maxWidth, double maxHeight) {
  return thumbnails_->layerThumbnail(layerId, maxWidth, maxHeight);
}

// The mask has its own thumbnail calls, so a layer's picture and its mask's are asked for
// separately.
photodoc::RgbaBitmap WexoDivuzModel::layerMaskThumbnail(std::uint64_t layerId, double maxWidth, double maxHeight) {
  return thumbnails_->layerMaskThumbnail(layerId, maxWidth, maxHeight);
}

std::size_t WexoDivuzModel::thumbnailCacheSize() const { return thumbnails_->cacheSize(); }

// adoptDocument calls this before it replaces doc_, so both jobs are told while the old document
// is still in place. They must drop what they hold for it here, since layer ids alone do not say
// which document they belong to.
void WexoDivuzModel::resetMasksAndChannels() {
  thumbnails_->documentAdopted();
  channels_->documentAdopted();
}

}  // namespace skiabridge
