/*
 * Keeps the rasters the preview develops from and derives framed versions on request. Adopting a
 * picture replaces the preview and scope rasters; framing then picks the preview or a smaller drag
 * raster and takes it through lens, straighten and crop. Single-entry caches spare the lens and
 * straighten steps when picture and setting are unchanged.
 */
#include "SkiaBridge/camera-raw/camera_raw_preview_sources.h"

#include <algorithm>
#include <cmath>

namespace skiabridge {

namespace raw = korvi::raw;

raw::HeskImageRef CameraRawStraightenCache::get(const raw::HeskImageRef& image, float deg) {
  // Small angles return before the cache is touched, so its last turned picture survives.
  if (!image || std::abs(deg) < 0.05f) return image;
  if (image != base || deg != degrees) {
    base = image;
    degrees = deg;
    turned = raw::HeskApplyStraighten(image, deg);
    // Storing the source after a failure also keeps the same request from being tried again.
    if (!turned) turned = image;
  }
  return turned;
}

raw::HeskImageRef CameraRawLensCache::get(const raw::HeskImageRef& image, const raw::HeskLensCorrection* lens,
                                          std::uint64_t lensKey) {
  if (!image || !lens) return image;
  // Only the counter is compared, not the correction's contents, so a new correction needs a new
  // `lensKey`.
  if (image != base || lensKey != key) {
    base = image;
    key = lensKey;
    corrected = raw::HeskApplyLensCorrection(image, *lens);
    if (!corrected) corrected = image;
  }
  return corrected;
}

raw::HeskImageRef CameraRawScaleCache::get(const raw::HeskImageRef& image, int longEdge) {
  if (!image) return image;
  if (image != base || longEdge != edge) {
    base = image;
    edge = longEdge;
    scaled = raw::HeskScaleToLongEdge(image, longEdge);
    if (!scaled) scaled = image;
  }
  return scaled;
}

void CameraRawPreviewSources::adopt(const raw::HeskImageRef& image, bool isFull) {
  raw::HeskImageRef preview = image;
  // Done before the lock is taken, so shrinking a large raster does not hold up other threads.
  if (preview && std::max(preview->width(), preview->height()) > kCameraRawPreviewLongEdge)
    preview = raw::HeskScaleToLongEdge(preview, kCameraRawPreviewLongEdge);
  std::lock_guard<std::mutex> hold(lock);
  // A quick raster leaves an earlier full one in place.
  if (isFull) full = image;
  if (image) adoptedWidth = image->width(), adoptedHeight = image->height();
  source = preview;
  scopeSource = preview ? raw::HeskScaleToLongEdge(preview, kCameraRawScopeSourceEdge) : nullptr;
  // It was scaled from the previous preview, so the next drag must make it anew.
  dragSource = nullptr;
}

CameraRawPreviewSources::Framed CameraRawPreviewSources::framed(bool interactive, float straighten, bool uncropped,
                                                                const std::array<float, 4>& crop) {
  Framed out;
  std::lock_guard<std::mutex> hold(lock);
  raw::HeskImageRef src = source;
  if (src && full)
    out.toFull = double(std::max(src->width(), src->height())) /
                 double(std::max(std::max(full->width(), full->height()), 1));
  if (interactive && src) {
    // Read once, since another thread may change it while this frame is prepared.
    const int edge = dragEdge.load();
    const int before = std::max(src->width(), src->height());
    if (before <= edge) {
      // The preview is no larger than it is shown.
    } else if (dragSource && std::max(dragSource->width(), dragSource->height()) == edge) {
      src = dragSource;
    } else {
      dragSource = raw::HeskScaleToLongEdge(src, edge);
      if (dragSource) src = dragSource;
    }
    // A 4096 preview of an 8192 original starts at 0.5; dragging at 1024 makes it 0.125. Measured
    // before the crop, which does not change the scale.
    out.toFull *= double(std::max(src->width(), src->height())) / double(std::max(before, 1));
  }
  raw::HeskImageRef scope = scopeSource;
  // Only the develop queue touches the preview's and the scope's caches.
  src = lensSource.get(src, lens.get(), lensKey);
  scope = lensScope.get(scope, lens.get(), lensKey);
  src = straightenSource.get(src, straighten);
  scope = straightenScope.get(scope, straighten);
  if (!uncropped) {
    src = raw::HeskApplyCrop(src, crop[0], crop[1], crop[2], crop[3]);
    scope = raw::HeskApplyCrop(scope, crop[0], crop[1], crop[2], crop[3]);
  }
  out.source = std::move(src);
  out.scope = std::move(scope);
  out.hostLUT = hostLUT;
  out.hostLUTSize = hostLUTSize;
  return out;
}

}  // namespace skiabridge
