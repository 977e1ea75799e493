#pragma once

// One canvas preview of an OpenFX plug-in: the visible part of the active
// layer reduced to a pixel budget (made on the main thread), the plug-in's
// result over it (rendered on any thread), and the generation that tells
// whether a newer preview overtook it.

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "raster-engine/adjustments/surrogate_preview.h"

namespace skiabridge {

// 0 draft, 1 viewport.
using WexoOFXPreviewQuality = int;

struct WexoOFXPreviewJob {
  photodoc::pixel_ops::SurrogatePreviewJob proxy;
  std::uint64_t layerId = 0;
  std::uint64_t generation = 0;
  WexoOFXPreviewQuality quality = 0;
  std::int64_t budget = 0;
  std::vector<photodoc::Plane8> outputPlanes;
  std::optional<photodoc::Plane8> outputAlpha;
  // Set when a newer preview begins: the plug-in is told to abort.
  std::atomic<bool> superseded{false};

  std::int32_t proxyWidth() const { return proxy.planes.empty() ? 0 : proxy.planes[0].cols; }
  std::int32_t proxyHeight() const { return proxy.planes.empty() ? 0 : proxy.planes[0].rows; }
};

}  // namespace skiabridge
