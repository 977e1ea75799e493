#pragma once

// The conversions of one pixel layer's colour planes from one mode's planes
// to another's, as the mode conversion driver runs them. Each returns true,
// or false with one sentence; a failure may leave the layer partly changed
// (the driver restores the whole document). Those with a `deep` flag take
// the 16-bit path when the document is 16-bit and the layer's twins are in
// order, converting the twins and rewriting the proxies from them (deep
// true); otherwise they convert the 8-bit planes only (deep false) and the
// twins are the driver's to rebuild. Main thread; rows may run in bands on
// the worker pool.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/color_table.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/modes/convert_options.h"

namespace photodoc::mode_ops {

// Frees `out`, then appends 3 planes when `count` is 3, else 4, of rows x
// cols filled with `fill`; plane k carries channel number count - k. False
// (out empty) when an allocation fails.
bool make_planes(std::int32_t rows, std::int32_t cols, std::int32_t count, std::uint8_t fill,
                 std::vector<Plane8>& out);
bool make_deep_planes(std::int32_t rows, std::int32_t cols, std::int32_t count, std::uint16_t fill,
                      std::vector<Plane16>& out);

// Grey from R, G, B as (30 R + 59 G + 11 B + 50) / 100, in 8 and 16 bits.
bool rgb_to_gray_deep(const DivuzDocument& doc, PixelLayer& layer, bool* deep, std::string* error);
bool indexed_to_gray(const ColorTable& color_table, PixelLayer& layer, std::string* error);
// Through the document's CMYK profile.
bool cmyk_to_gray_new(const DivuzDocument& doc, PixelLayer& layer, bool* deep, std::string* error);
bool lab_to_gray(PixelLayer& layer, std::string* error);
// Each side divided by `ratio` (1..16); `resolution` receives the
// document's resolution / ratio, at least 1.
bool bitmap_to_gray(const DivuzDocument& doc, PixelLayer& layer, std::int32_t ratio, double* resolution,
                    std::string* error);

bool gray_to_rgb(const DivuzDocument& doc, PixelLayer& layer, bool* deep, std::string* error);
bool indexed_to_rgb(const ColorTable& color_table, PixelLayer& layer, std::string* error);
bool cmyk_to_rgb_new(const DivuzDocument& doc, PixelLayer& layer, bool* deep, std::string* error);
bool lab_to_rgb(PixelLayer& layer, std::string* error);

// Through the separation of `setup`; a document profile that is RGB and not
// sRGB is linearised first.
bool rgb_to_cmyk_new(const DivuzDocument& doc, PixelLayer& layer, const SeparationSetup& setup, bool* deep,
                     std::string* error);

bool gray_to_lab(PixelLayer& layer, std::string* error);
// In place; allocates nothing. Needs three planes (the driver checks).
void rgb_to_lab(PixelLayer& layer);
bool cmyk_to_lab_new(const DivuzDocument& doc, PixelLayer& layer, std::string* error);

}  // namespace photodoc::mode_ops
