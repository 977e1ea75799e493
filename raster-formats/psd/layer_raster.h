#pragma once

// The pixels of one layer as the layered writers see them: pointers into
// the layer's own planes, or into planes a raster provider rendered and
// keeps in `owned`.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/layer.h"
#include "raster-engine/document/layer_mask.h"
#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"
#include "raster-formats/psd/type_layer_blocks.h"

namespace phototiff {

struct LayerRaster {
  photodoc::IRect rect;  // document coordinates
  std::vector<const photodoc::Plane8*> planes;  // one per colour channel, rect-sized
  const photodoc::Plane8* alpha = nullptr;      // null: opaque
  // Planes a provider rendered; a deque, so pointers into it stay valid as it grows.
  std::deque<photodoc::Plane8> owned;
  bool skip = false;  // leave the layer out of the file
  std::vector<const photodoc::Plane16*> deep_planes;  // 16-bit twins, or empty
  const photodoc::Plane16* deep_alpha = nullptr;
  // Why a provider refused the layer; the writer's sentence when set.
  std::string refusal;
  // The mask to write in place of the layer's own.
  std::optional<photodoc::LayerMask> mask;
  // A type layer's text, for its record's type blocks.
  std::optional<PsdTypeText> type_text;
};

// Fills the raster of a layer; false refuses the layer and fails the write.
using RasterProvider = std::function<bool(const photodoc::Layer& layer, LayerRaster& raster)>;

// Points the raster at a pixel layer's planes (twins too when complete);
// any other layer gets an empty raster. Always true; copies nothing.
bool layer_raster_of(const photodoc::Layer& layer, LayerRaster& raster);

}  // namespace phototiff
