#pragma once

// Image ▸ Apply Image: canvas-sized source channels blended into a pixel
// layer or into one targeted mask or channel plane, inside the selection by
// its coverage, as one History step "Apply Image". A 16-bit layer with
// consistent twins is blended on its 16-bit samples and its 8-bit planes are
// made from them, so the result keeps 16-bit precision.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/edit_target.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

// One source channel at canvas size, rows back to back: exactly one of the
// two pointers is set (8-bit values or host-order 16-bit values).
struct ApplyImageSource {
  const std::uint8_t* values8 = nullptr;
  const std::uint16_t* values16 = nullptr;
};

// The blending code of the channel arithmetic (−1 the source itself), its
// parameters, and the opacity in percent (1…100).
struct ApplyImageSettings {
  int op = -1;
  bool invert = false;
  int opacity = 100;
  int scale = 1000;
  int offset = 0;
  int percent = 50;
};

// Blends into the colour planes of pixel layer `layer_id`: as many sources
// as planes (source i into plane i), one source into every plane, or three
// sources mixed to gray into a one-plane layer.
bool apply_image_to_layer(DivuzDocument& document, History& history, std::uint64_t layer_id,
                          const std::vector<ApplyImageSource>& sources, const ApplyImageSettings& settings,
                          std::string* error);

// Blends one source (or three mixed to gray) into `plane`, which covers
// `rect` (document pixels) and is edited as `target` of `layer_id` (0 for a
// document alpha channel).
bool apply_image_to_plane(DivuzDocument& document, History& history, std::uint64_t layer_id, EditTarget target,
                          Plane8& plane, const IRect& rect, const std::vector<ApplyImageSource>& sources,
                          const ApplyImageSettings& settings, std::string* error);

// What apply_image_to_layer would leave in the layer, without touching the
// document: 8-bit planes of `area` (document pixels) and a copy of the
// layer's transparency over it when it has one.
bool apply_image_preview(const DivuzDocument& document, std::uint64_t layer_id,
                         const std::vector<ApplyImageSource>& sources, const ApplyImageSettings& settings,
                         IRect& area, std::vector<Plane8>& planes, std::optional<Plane8>& alpha,
                         std::string* error);

// (77·R + 151·G + 28·B + 128) >> 8, on 8-bit or 16-bit values alike.
template <typename T>
inline T apply_image_gray_mix(T r, T g, T b) {
  return static_cast<T>((77u * r + 151u * g + 28u * b + 128u) >> 8);
}

}  // namespace photodoc
