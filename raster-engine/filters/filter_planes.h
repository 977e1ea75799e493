#pragma once

// Small plane operations the filter drivers and previews use around the
// kernels. Rects are {top, left, bottom, right}, bottom and right exclusive;
// bad rects are clipped or ignored, nothing is reported.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/layer_mask.h"
#include "raster-engine/document/mode.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::filters {

// True when `id` is one of `ids`.
bool is_one_of(const std::string& id, std::initializer_list<std::string_view> ids);

// `r` in the coordinates of a plane whose row 0, column 0 lies at
// (frame.top, frame.left).
inline IRect relative_to(const IRect& r, const IRect& frame) {
  return {r.top - frame.top, r.left - frame.left, r.bottom - frame.top, r.right - frame.left};
}

// Every sample of the first rows x cols becomes full scale minus itself.
void invert_rows(const fast::View8& plane, std::int32_t rows, std::int32_t cols);
void invert_rows(const fast::View16& plane, std::int32_t rows, std::int32_t cols);

// Destination row i receives columns rect.left .. rect.right - 1 of source
// row rect.top + i.
void copy_rect_rows(const fast::View8& source, const fast::View8& destination, const IRect& rect);

// Source row i (packed from row 0) goes to destination row rect.top + i at
// column rect.left: copied when mask is null, else blended per byte as
// (s m + d (255 - m) + 127) / 255 with the mask advancing `mask_stride`
// bytes per row.
void write_rows_masked(const fast::View8& destination, const IRect& rect, const fast::View8& source,
                       const std::uint8_t* mask, std::int64_t mask_stride);

// Outside `rect` (clipped to the plane) every sample repeats the nearest
// sample inside it, corners included. Nothing changes for an empty or whole
// rect.
void extend_edges8(const fast::View8& plane, const IRect& rect);
void extend_edges16(Plane16& plane, const IRect& rect);

// The same on every colour plane (or 16-bit colour twin) of the layer that
// has the layer's size, with `rect` in document coordinates.
void extend_layer_edges8(PixelLayer& layer, const IRect& rect);
void extend_layer_edges16(PixelLayer& layer, const IRect& rect);

// One grey value per pixel of `rect` into destination rows from 0: Lab
// lightness, RGB (30 R + 59 G + 11 B + 50) / 100, else the rounded mean.
void grey_rows(std::span<const fast::View8> planes, Mode mode, const IRect& rect, const fast::View8& destination);

// A colour as 0xRRGGBB: the first three channels in an RGB document, else
// one channel's grey replicated (`fallback` for an empty colour).
std::uint32_t colour_word(std::span<const std::uint8_t> colour, bool rgb, std::int32_t channel,
                          std::uint8_t fallback);

// An extra input plane of a filter run, made on first use by its provider;
// the provider is asked at most once per run.
struct AuxPlaneSlot {
  std::function<bool(Plane8&)> provider;
  bool tried = false;
  bool held = false;
  Plane8 plane{};
};

// True when the slot holds a plane of exactly rows x cols.
bool fetch_aux_plane(AuxPlaneSlot& slot, std::int32_t rows, std::int32_t cols);

// Planes of bounds' size (document coordinates) read from the document for a
// filter run. The layer mask with `outside` beyond its own bounds; document
// alpha channel n with 0 beyond the channel. False for a channel number out
// of range, empty bounds or a failed allocation.
bool mask_over(const LayerMask& mask, const IRect& bounds, std::uint8_t outside, Plane8& out);
bool alpha_channel_over(const DivuzDocument& doc, int channel, const IRect& bounds, Plane8& out);
// Lens Blur's document depth: the layer mask for source 2 (its default value
// outside it), alpha channel `channel` for source 3; false for any other.
bool document_depth(const DivuzDocument& doc, const LayerMask* mask, int source, int channel, const IRect& bounds,
                    Plane8& out);

// Colour divided by alpha inside `rect`: 0 where alpha is 0, else
// min((c 65535 + a / 2) / a, 65535).
void unpremultiply16(Plane16& colour, const Plane16& alpha, const IRect& rect);

}  // namespace photodoc::filters
