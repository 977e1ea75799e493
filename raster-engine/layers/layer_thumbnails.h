#pragma once

// Small straight-RGBA pictures of a pixel layer and of a layer mask for the
// panels. At most 2 x 2 point samples per output pixel, so the cost follows
// the thumbnail's size, not the layer's. They only read the document.

#include <cstdint>
#include <vector>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

// The source area fitted into max_width x max_height without enlarging it:
// each side the scaled side rounded half away from zero, at least 1.
void thumbnail_size(const IRect& area, std::int32_t max_width, std::int32_t max_height, std::int32_t* width,
                    std::int32_t* height);

// The 1, 2 or 4 source offsets (rows or columns) that output index `i` of
// `out` samples from a source extent of `source`; returns how many.
std::int32_t thumbnail_samples(std::int32_t i, std::int32_t out, std::int32_t source, std::int32_t offsets[2]);

// A pixel layer over the canvas (`canvas_area`) or over its own bounds;
// samples outside the layer are transparent. `out` becomes width x height
// x 4 bytes, rows top down. False, outputs untouched, for no such pixel
// layer, no colour planes, a maximum of 0 or less, or an empty area.
bool layer_thumbnail(const DivuzDocument& document, std::uint64_t layer_id, std::int32_t max_width,
                     std::int32_t max_height, std::vector<std::uint8_t>& out, std::int32_t* out_width,
                     std::int32_t* out_height, bool canvas_area);

namespace layer_ops {

// The layer's mask over the whole canvas as opaque grey, whether enabled or
// not. False, outputs untouched, without a mask with data.
bool mask_thumbnail(const DivuzDocument& document, std::uint64_t layer_id, std::int32_t max_width,
                    std::int32_t max_height, std::vector<std::uint8_t>& out, std::int32_t* out_width,
                    std::int32_t* out_height);

}  // namespace layer_ops

}  // namespace photodoc
