#pragma once

// The per-layer steps of the conversions to Bitmap and Indexed Color, run by
// the mode conversion driver on the one layer of a flat document. They read
// their settings from the options and the process-wide dither settings, set
// the document's colour table where the conversion makes one, and leave the
// 16-bit twins to the driver. A failure may leave the layer or the table
// partly changed: the driver restores the document.

#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/modes/convert_options.h"

namespace photodoc::mode_ops {

// Grey to black (0) and white (255) by `options.bitmap_method`, resampled
// first when the output resolution differs from the input one;
// `resolution` receives the output resolution.
bool gray_layer_to_bitmap(const DivuzDocument& doc, PixelLayer& layer, const ConvertOptions& options,
                          double* resolution, std::string* error);

// The grey plane becomes the index plane of a grey-ramp table.
bool gray_layer_to_indexed(DivuzDocument& doc, PixelLayer& layer, std::string* error);

// R, G, B to indices into a table made by `options.indexed_palette`.
bool rgb_layer_to_indexed(DivuzDocument& doc, PixelLayer& layer, const ConvertOptions& options, std::string* error);

}  // namespace photodoc::mode_ops
