#pragma once

// Painting colour into a pixel layer through a soft-edged region: the one
// painter behind Fill, Stroke, the Paint Bucket, the gradient and line tools
// and the dropping of moved pixels, and what prepares its inputs.

#include <cstdint>
#include <functional>
#include <vector>

#include "raster-colour/separation.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/edits/pattern.h"
#include "raster-engine/history/pixel_tx.h"

namespace photodoc {

// Writes the source of the document pixels of `block` (a few full-width rows
// of the painted area) into planes[k] for every plane of the layer, row r
// of the block at planes[k] + r * stride, and, when the source carries its
// own coverage, into `coverage` the same way (else null). Called from
// worker bands, concurrently, each with its own buffers.
using PaintRowsFill = std::function<void(const IRect& block, std::uint8_t* const* planes, std::ptrdiff_t stride,
                                         std::uint8_t* coverage)>;

// What to paint; borrowed pointers the caller keeps alive for the call. The
// first that is set counts: a solid colour (one byte per colour plane of the
// target, as plane_color_from_rgb writes it), a pattern tiled from the
// canvas origin, planes lying on the canvas at `planes_rect`, or rows made
// on demand over `planes_rect` (so a canvas-sized source is never held
// whole). With `rows_cover`, the rows' coverage takes the place of the
// call's `coverage`, which must then be null.
struct PaintSource {
  const std::uint8_t* color = nullptr;
  const Pattern* pattern = nullptr;
  const std::vector<Plane8>* planes = nullptr;
  IRect planes_rect;
  const PaintRowsFill* rows = nullptr;
  bool rows_cover = false;
};

// How the painted colour combines with the layer, per channel.
enum PaintMode : std::int32_t {
  kPaintNormal = 0,
  kPaintDarkenOnly = 1,
  kPaintLightenOnly = 2,
  kPaintColorOnly = 3,  // the source colour at the layer's luminance; RGB only
  kPaintMultiply = 4,
  kPaintScreen = 5,
};

// Paints `source` into the layer's 8-bit planes over `rect` (document
// pixels) under `coverage` (rect-sized; null: full) and `opacity` (0-255)
// in `mode`, inside the open step, which it neither opens nor closes. Only
// where the layer already has pixels; the layer is never grown, locks and
// visibility are the caller's. Returns the area painted (also when every
// pixel was skipped), empty when nothing could be: then nothing was touched.
IRect paint_mask_impl(const DivuzDocument& doc, PixelTx& tx, PixelLayer& layer, const IRect& rect,
                      const Plane8* coverage, const PaintSource& source, int opacity, int mode,
                      bool preserve_transparency);

// The selection's coverage over `rect` as a new rect-sized plane (255
// everywhere without a selection); `any` tells whether a pixel is selected.
// False for an empty rect or when the plane cannot be allocated.
bool selection_mask_for_rect(const Selection& sel, const IRect& rect, Plane8& out, bool* any);

// A packed 0xRRGGBB sRGB colour as plane bytes of `mode` (unused bytes 0).
// CMYK goes through `separation` (null: the built-in press), Lab through the
// colour engine's sRGB-to-Lab conversion, Indexed to the nearest table
// entry (the lowest index on a tie).
void plane_color_from_rgb(Mode mode, const ColorTable& table, std::uint32_t rgb, std::uint8_t out[4],
                          const color::Separation* separation = nullptr);
// The plane bytes of the Fill kinds Black (3), White (4) and 50% Gray (5).
void plane_color_for_fill_kind(Mode mode, const ColorTable& table, int kind, std::uint8_t out[4]);

// "Normal", "Darken Only", "Lighten Only", "Color Only", "Multiply",
// "Screen"; "Normal" for any other value.
const char* paint_mode_name(int mode);
// One channel of Darken Only, Lighten Only, Multiply or Screen; the source
// for any other mode.
std::uint8_t paint_blend_channel(int mode, std::uint8_t s, std::uint8_t d);
// (c·s + (255 − c)·d + 127) / 255.
std::uint8_t paint_mix_channel(std::uint8_t c, std::uint8_t s, std::uint8_t d);

}  // namespace photodoc
