/*
 * Makes small pictures of layers and masks and keeps them in a map until the layer's content epoch
 * changes. A request sweeps out entries of deleted layers, takes the current epoch, and returns
 * the cached entry if the epochs agree. Otherwise it draws anew: masks by the engine, layers by
 * the engine with a smart object rendering as fallback, and shape layers with a further pass on
 * top. Reading the epoch of a shape layer may itself raise it, because that is when its drawing
 * inputs are compared with those last seen.
 */
#include "SkiaBridge/raster-facade/layer_thumbnails.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/layers/layer_thumbnails.h"

namespace skiabridge {

namespace {

std::int32_t thumb_side(double requested) {
  const double side = std::max(requested, 1.0);
  return side >= 32767 ? 32767 : static_cast<std::int32_t>(side);
}

}  // namespace

LayerThumbnails::LayerThumbnails(RasterSession& session) : session_(session) {}

// The signature check must come first: it may raise the layer's epoch, and the sum has to include
// that. Asking for the epoch is therefore not a pure read.
std::uint64_t LayerThumbnails::contentEpochForLayer(std::uint64_t layerId) {
  noteShapeThumbSignature(layerId);
  return session_.globalContentEpoch() + session_.layerContentEpoch(layerId);
}

// Compares what a shape layer is drawn from (fill, paths, masks, effects, blending ranges) with
// the signature stored at the last look, and raises the layer's epoch if they differ.
void LayerThumbnails::noteShapeThumbSignature(std::uint64_t layerId) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return;
  const photodoc::Layer* layer = doc->layers.find(layerId);
  if (layer == nullptr || !layer->shapeFill) {
    // A layer without a shape fill loses its signature, so if it gains one again that counts as a
    // first sight.
    shapeThumbSig_.erase(layerId);
    return;
  }
  // The paths text is compared once here and turned into a number, so signatures need not hold the
  // text. The number is shared: editing one path changes the signature of every shape layer, and
  // each is redrawn when next asked for.
  if (doc->paths_svg != shapeThumbPathsSVG_) {
    shapeThumbPathsSVG_ = doc->paths_svg;
    ++shapeThumbPathsGen_;
  }
  WexoShapeThumbSignature now;
  now.fill = *layer->shapeFill;
  now.pathsGeneration = shapeThumbPathsGen_;
  // A missing path id and an empty one compare as equal.
  now.vectorMaskPathId = layer->vectorMaskPathId.value_or("");
  now.vectorMaskEnabled = layer->vectorMaskEnabled;
  now.maskEnabled = layer->mask && layer->mask->enabled;
  now.effects = photodoc::layer_effects_of(*layer);
  now.blendIf = layer->blend_if;
  auto it = shapeThumbSig_.find(layerId);
  // A first sight is recorded without raising the epoch, as there is no earlier state to differ
  // from.
  if (it == shapeThumbSig_.end()) {
    shapeThumbSig_.emplace(layerId, std::move(now));
  } else if (!(it->second == now)) {
    it->second = std::move(now);
    session_.raiseLayerContentEpoch(layerId);
  }
}

// Sweeps at most once per structure epoch, so repeated requests on an unchanged layer list cost
// one comparison.
void LayerThumbnails::dropThumbnailsOfGoneLayers() {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (thumbCacheStructureEpoch_ == session_.structureEpoch()) return;
  thumbCacheStructureEpoch_ = session_.structureEpoch();
  if (!doc) return;
  // The test looks at the layer alone, so its pictures of all sizes go together with its mask's.
  std::erase_if(thumbCache_, [&](const auto& item) { return doc->layers.find(item.first.layer) == nullptr; });
  std::erase_if(shapeThumbSig_, [&](const auto& item) { return doc->layers.find(item.first) == nullptr; });
}

// Renders the visible part of the placement at the document's resolution and then picks the
// nearest earlier pixel for each thumbnail pixel. The document is not tested for null here; the
// caller must have done so.
bool LayerThumbnails::makeSmartObjectThumbnail(std::uint64_t layerId, std::int32_t maxWidth, std::int32_t maxHeight,
                                               WexoThumbCacheEntry& entry) const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  const photodoc::Layer* layer = doc->layers.find(layerId);
  if (layer == nullptr || layer->kind() != photodoc::kSmartObjectLayer) return false;
  const auto& smart = static_cast<const photodoc::SmartObjectLayer&>(*layer);
  const photodoc::IRect canvas{0, 0, doc->height, doc->width};
  photodoc::IRect area = smart.placement_bounds;
  // The placement may reach past the canvas; what lies outside is cut off, and a smart object
  // wholly outside gets no thumbnail.
  area = {std::max(area.top, 0), std::max(area.left, 0), std::min(area.bottom, canvas.bottom),
          std::min(area.right, canvas.right)};
  if (area.empty()) return false;
  std::vector<std::uint8_t> premultiplied;
  photodoc::IRect got;
  if (!photodoc::smart_object::rasterize(smart, doc->dpi > 0 ? doc->dpi : 72, area, &premultiplied, &got) ||
      got.empty() || premultiplied.size() < static_cast<std::size_t>(got.width()) * got.height() * 4)
    return false;
  std::int32_t w = 0, h = 0;
  photodoc::thumbnail_size(area, maxWidth, maxHeight, &w, &h);
  // Starts transparent, because the renderer may return a smaller rectangle than asked for and
  // pixels outside it are skipped below.
  entry.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
  for (std::int32_t y = 0; y < h; ++y) {
    // The product is taken in 64 bits, since row times height can pass 32 bits in a large
    // document. With a height of 30000 and 100 rows, row 99 reads 29700 below the top.
    const std::int32_t row = area.top + static_cast<std::int32_t>(static_cast<std::int64_t>(y) * area.height() / h);
    for (std::int32_t x = 0; x < w; ++x) {
      const std::int32_t col = area.left + static_cast<std::int32_t>(static_cast<std::int64_t>(x) * area.width() / w);
      if (row < got.top || row >= got.bottom || col < got.left || col >= got.right) continue;
      const std::uint8_t* p =
          premultiplied.data() + (static_cast<std::size_t>(row - got.top) * got.width() + (col - got.left)) * 4;
      std::uint8_t* o = entry.rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4;
      // Divides the colour by alpha with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
      // The limit of 255 covers a colour above its alpha, and zero alpha gives black instead of a
      // division by zero.
      const std::uint32_t a = p[3];
      for (int k = 0; k < 3; ++k)
        o[k] = a ? static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (p[k] * 255 + a / 2) / a)) : 0;
      o[3] = p[3];
    }
  }
  entry.width = w;
  entry.height = h;
  return true;
}

// Draws a shape layer over the picture already in `entry`. On entry, entry.ok tells whether there
// is such a picture.
bool LayerThumbnails::makeShapeThumbnail(std::uint64_t layerId, std::int32_t maxWidth, std::int32_t maxHeight,
                                         WexoThumbCacheEntry& entry) const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  const photodoc::Layer* layer = doc->layers.find(layerId);
  if (layer == nullptr || !layer->shapeFill) return false;
  // Without one, a transparent picture in the document's proportions is the base: 4000 by 2000
  // into 100 by 100 gives a scale of 0.025 and 100 by 50. The lower limits of 1 avoid a division
  // by zero and empty sides.
  if (!entry.ok) {
    const double s = std::min(static_cast<double>(maxHeight) / std::max(doc->height, 1),
                              static_cast<double>(maxWidth) / std::max(doc->width, 1));
    entry.width = std::max(1, static_cast<std::int32_t>(std::round(s * std::max(doc->width, 1))));
    entry.height = std::max(1, static_cast<std::int32_t>(std::round(s * std::max(doc->height, 1))));
    entry.rgba.assign(static_cast<std::size_t>(entry.width) * entry.height * 4, 0);
  }
  std::vector<std::uint8_t> drawn;
  // The drawing replaces the base only if its length matches, since width and height stay as they
  // are.
  if (photodoc::layer_thumb_entry(*doc, layerId, entry.rgba.data(), entry.width, entry.height, &drawn) &&
      drawn.size() == entry.rgba.size()) {
    entry.rgba = std::move(drawn);
    return true;
  }
  // Without the compositor's drawing, the picture over its fill colour.
  const std::uint32_t fill = *layer->shapeFill;
  const std::uint8_t fills[3] = {static_cast<std::uint8_t>(fill >> 16), static_cast<std::uint8_t>(fill >> 8),
                                 static_cast<std::uint8_t>(fill)};
  // The result is opaque: a channel of 200 at alpha 128 over a fill of 100 gives (25600 + 12700 +
  // 127) / 255 = 150.
  for (std::size_t i = 0; i + 3 < entry.rgba.size(); i += 4) {
    const std::uint32_t a = entry.rgba[i + 3];
    for (int k = 0; k < 3; ++k)
      entry.rgba[i + k] = static_cast<std::uint8_t>((entry.rgba[i + k] * a + (255 - a) * fills[k] + 127) / 255);
    entry.rgba[i + 3] = 255;
  }
  return true;
}

// The returned pointer belongs to the cache. It lasts until the entry is swept, redrawn or
// cleared, so callers copy what they need before the next request.
const WexoThumbCacheEntry* LayerThumbnails::thumbEntryForLayer(std::uint64_t layerId, bool mask, double maxWidth,
                                                               double maxHeight) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return nullptr;
  dropThumbnailsOfGoneLayers();
  const std::uint64_t epoch = contentEpochForLayer(layerId);
  const ThumbKey key{layerId, mask, thumb_side(maxWidth), thumb_side(maxHeight)};
  auto found = thumbCache_.find(key);
  if (found != thumbCache_.end() && found->second.epoch == epoch) return found->second.ok ? &found->second : nullptr;

  WexoThumbCacheEntry entry;
  entry.epoch = epoch;
  bool made = false;
  if (mask) {
    made = photodoc::layer_ops::mask_thumbnail(*doc, layerId, key.width, key.height, entry.rgba, &entry.width,
                                               &entry.height);
  } else {
    made =
        photodoc::layer_thumbnail(*doc, layerId, key.width, key.height, entry.rgba, &entry.width, &entry.height, true);
    if (!made) made = makeSmartObjectThumbnail(layerId, key.width, key.height, entry);
    const photodoc::Layer* layer = doc->layers.find(layerId);
    if (layer != nullptr && layer->shapeFill) {
      // entry.ok serves here as a message to makeShapeThumbnail; its final value is set below.
      entry.ok = made;
      made = makeShapeThumbnail(layerId, key.width, key.height, entry);
    }
  }
  // Checks the makers' results once for all paths, so readers can rely on the size matching the
  // pixels.
  entry.ok = made && entry.width >= 1 && entry.height >= 1 &&
             entry.rgba.size() >= static_cast<std::size_t>(entry.width) * entry.height * 4;
  if (!entry.ok) {
    entry.rgba.clear();
    entry.rgba.shrink_to_fit();
  }
  // Failures are stored too, without pixels. A stale entry under the same key is overwritten, so
  // old epochs do not pile up.
  WexoThumbCacheEntry& stored = thumbCache_[key] = std::move(entry);
  return stored.ok ? &stored : nullptr;
}

// The sizes are zeroed first, so a failure leaves 0 by 0 beside the empty result. The pixels are
// copied and outlive the cache entry.
std::vector<std::uint8_t> LayerThumbnails::thumbnailRGBA(std::uint64_t layerId, bool mask, double maxWidth,
                                                         double maxHeight, std::int32_t* outWidth,
                                                         std::int32_t* outHeight) {
  if (outWidth) *outWidth = 0;
  if (outHeight) *outHeight = 0;
  const WexoThumbCacheEntry* entry = thumbEntryForLayer(layerId, mask, maxWidth, maxHeight);
  if (entry == nullptr) return {};
  if (outWidth) *outWidth = entry->width;
  if (outHeight) *outHeight = entry->height;
  return entry->rgba;
}

std::vector<std::uint8_t> LayerThumbnails::layerThumbnailRGBA(std::uint64_t layerId, double maxWidth, double maxHeight,
                                                              std::int32_t* outWidth, std::int32_t* outHeight) {
  return thumbnailRGBA(layerId, false, maxWidth, maxHeight, outWidth, outHeight);
}

std::vector<std::uint8_t> LayerThumbnails::layerMaskThumbnailRGBA(std::uint64_t layerId, double maxWidth,
                                                                  double maxHeight, std::int32_t* outWidth,
                                                                  std::int32_t* outHeight) {
  return thumbnailRGBA(layerId, true, maxWidth, maxHeight, outWidth, outHeight);
}

photodoc::RgbaBitmap LayerThumbnails::layerThumbnail(std::uint64_t layerId, double maxWidth, double maxHeight) {
  photodoc::RgbaBitmap image;
  image.pixels = layerThumbnailRGBA(layerId, maxWidth, maxHeight, &image.width, &image.height);
  return image;
}

photodoc::RgbaBitmap LayerThumbnails::layerMaskThumbnail(std::uint64_t layerId, double maxWidth, double maxHeight) {
  photodoc::RgbaBitmap image;
  image.pixels = layerMaskThumbnailRGBA(layerId, maxWidth, maxHeight, &image.width, &image.height);
  return image;
}

// The paths generation keeps counting; with all signatures gone, no older value is left to be
// compared with it.
void LayerThumbnails::documentAdopted() {
  thumbCache_.clear();
  shapeThumbSig_.clear();
  shapeThumbPathsSVG_.clear();
}

}  // namespace skiabridge
