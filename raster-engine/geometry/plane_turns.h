#pragma once

// Plane- and layer-level turns, rotations and flips. Angles are whole tenths
// of a degree (900 a quarter turn clockwise, -900 counter-clockwise, 1800 a
// half turn). Turns and rotations replace the planes they change by new ones;
// flips and the half turn work in place. Layer-wide steps stop at the first
// failing plane; planes already replaced stay replaced (the calling
// operation restores them).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/geometry/plane_resampling.h"
#include "raster-engine/history/layer_bounds_change.h"
#include "raster-engine/history/pixel_tx.h"

namespace photodoc::geometry_ops {

// tenths 900, -900 or 1800. An empty plane succeeds untouched. Sentences:
// "rotate: allocation failed", "rotate: bad plane".
bool turn_plane8(Plane8& plane, std::int32_t tenths, std::string* error = nullptr);
bool turn_plane16(Plane16& plane, std::int32_t tenths, std::string* error = nullptr);
// The quarter turn (900 or -900) of a plane with data into `out`, the plane
// left as it is; `out` untouched on failure.
bool quarter_turned8(const Plane8& plane, std::int32_t tenths, Plane8& out, std::string* error = nullptr);
bool quarter_turned16(const Plane16& plane, std::int32_t tenths, Plane16& out, std::string* error = nullptr);
// Every colour plane and alpha, and the twins when they are consistent.
bool turn_layer_planes(PixelLayer& layer, std::int32_t tenths, std::string* error = nullptr);

// Rotates onto the rotated bounding size. sampling 0 nearest, 1 bilinear,
// 2 bicubic; outside -1 repeats the edge, else the value given to pixels
// outside the source (for twins pass the 8-bit value x 257). Sentences:
// "rotate size: empty plane", "rotated plane wider than 30720 px",
// "rotate: allocation failed", "rotate: bad plane".
bool rotate_plane8_arbitrary(Plane8& plane, std::int32_t tenths, int sampling, int outside,
                             std::string* error = nullptr);
bool rotate_plane16_arbitrary(Plane16& plane, std::int32_t tenths, int sampling, int outside,
                              std::string* error = nullptr);
// The same rotation of `source` into `out`, the source left as it is;
// `out` untouched on failure.
bool rotate_plane8_from(const Plane8& source, std::int32_t tenths, int sampling, int outside, Plane8& out,
                        std::string* error = nullptr);
bool rotate_plane16_from(const Plane16& source, std::int32_t tenths, int sampling, int outside, Plane16& out,
                         std::string* error = nullptr);
// 0 nothing; 900, -900, 1800 a turn; anything else an arbitrary rotation.
bool rotate_plane8_by(Plane8& plane, std::int32_t tenths, int sampling, int outside, std::string* error = nullptr);
bool rotate_plane16_by(Plane16& plane, std::int32_t tenths, int sampling, int outside,
                       std::string* error = nullptr);
// Colour plane i takes fill[i] outside (edge repeat when the layer has
// alpha); alpha takes 0. Consistent twins are rotated and their proxies
// rebuilt from them. A missing fill value counts as 0.
bool rotate_layer_planes(PixelLayer& layer, std::int32_t tenths, int sampling, const std::vector<std::uint8_t>& fill,
                         std::string* error = nullptr);

// Mirrors in place, left-right when horizontal, else top-bottom.
void flip_plane8(Plane8& plane, bool horizontal);
void flip_layer_planes(PixelLayer& layer, bool horizontal);

// A rectangle mirrored about the nearest integer to 2*cx (horizontal) or
// 2*cy, halves away from zero.
IRect mirror_rect(double cx, double cy, const IRect& rect, bool horizontal);
// A rows x cols rectangle centred on `rect`'s centre turned about (cx, cy).
IRect place_turned_rect(double cx, double cy, double cosine, double sine, const IRect& rect, std::int32_t rows,
                        std::int32_t cols);

// Resamples a twin to rows x cols, turns it by `tenths` (0 none), then flips
// it in place when asked.
bool resample_turn_twin(Plane16& twin, std::int32_t rows, std::int32_t cols, SamplingKinds kinds,
                        std::int32_t tenths, int sampling, bool flip_horizontal, bool flip_vertical, int outside,
                        std::string* error = nullptr);

// Puts a layer back when its transform failed after recording began: the
// bounds change is finished and recorded, the mask copy recorded when the
// mask was transformed, then the step rolls back. Copies `message` into
// `error`; always false.
bool undo_partial_layer_transform(PixelTx& tx, PixelLayer& layer, std::unique_ptr<LayerBoundsChange> bounds,
                                  std::optional<LayerMask> saved_mask, bool mask_transformed,
                                  const std::string& message, std::string* error);
// The same for a transform of the layer's mask alone.
bool undo_partial_mask_transform(PixelTx& tx, const Layer& layer, std::optional<LayerMask> saved_mask,
                                 const std::string& message, std::string* error);

}  // namespace photodoc::geometry_ops
