#pragma once

// The raster facade's layer and mask thumbnails: straight sRGB RGBA, cached
// by (layer, mask, size) against the layer's content epoch; empty on
// failure, and a failure is not retried until the epoch moves. Sizes below
// 1 count as 1, fractions are cut. A shape layer's epoch also rises when
// what its picture is drawn from changes. Reaches the document only through
// its session. Main thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "SkiaBridge/values/WexoShapeThumbSignature.h"
#include "SkiaBridge/values/WexoThumbCacheEntry.h"

namespace photodoc {
struct RgbaBitmap;
}

namespace skiabridge {

class RasterSession;

class LayerThumbnails {
 public:
  explicit LayerThumbnails(RasterSession& session);
  LayerThumbnails(const LayerThumbnails&) = delete;
  LayerThumbnails& operator=(const LayerThumbnails&) = delete;

  photodoc::RgbaBitmap layerThumbnail(std::uint64_t layerId, double maxWidth, double maxHeight);
  photodoc::RgbaBitmap layerMaskThumbnail(std::uint64_t layerId, double maxWidth, double maxHeight);
  std::vector<std::uint8_t> layerThumbnailRGBA(std::uint64_t layerId, double maxWidth, double maxHeight,
                                               std::int32_t* outWidth, std::int32_t* outHeight);
  std::vector<std::uint8_t> layerMaskThumbnailRGBA(std::uint64_t layerId, double maxWidth, double maxHeight,
                                                   std::int32_t* outWidth, std::int32_t* outHeight);
  // The global epoch plus the layer's own, after the shape-layer check.
  std::uint64_t contentEpochForLayer(std::uint64_t layerId);
  // Cached entries, failed ones included.
  std::size_t cacheSize() const { return thumbCache_.size(); }

  // Another document was adopted: nothing cached for the old one is kept.
  void documentAdopted();

 private:
  struct ThumbKey {
    std::uint64_t layer = 0;
    bool mask = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    auto operator<=>(const ThumbKey&) const = default;
  };

  const WexoThumbCacheEntry* thumbEntryForLayer(std::uint64_t layerId, bool mask, double maxWidth, double maxHeight);
  std::vector<std::uint8_t> thumbnailRGBA(std::uint64_t layerId, bool mask, double maxWidth, double maxHeight,
                                          std::int32_t* outWidth, std::int32_t* outHeight);
  bool makeShapeThumbnail(std::uint64_t layerId, std::int32_t maxWidth, std::int32_t maxHeight,
                          WexoThumbCacheEntry& entry) const;
  bool makeSmartObjectThumbnail(std::uint64_t layerId, std::int32_t maxWidth, std::int32_t maxHeight,
                                WexoThumbCacheEntry& entry) const;
  void noteShapeThumbSignature(std::uint64_t layerId);
  void dropThumbnailsOfGoneLayers();

  RasterSession& session_;
  std::map<ThumbKey, WexoThumbCacheEntry> thumbCache_;
  // The structure epoch the cache was last swept of gone layers at.
  std::uint64_t thumbCacheStructureEpoch_ = 0;
  std::unordered_map<std::uint64_t, WexoShapeThumbSignature> shapeThumbSig_;
  // The paths text last seen, and a generation that rises when it changes.
  std::string shapeThumbPathsSVG_;
  std::uint64_t shapeThumbPathsGen_ = 0;
};

}  // namespace skiabridge
