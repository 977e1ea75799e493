#pragma once

// Converting a pixel layer's colours from one ICC profile to another (a
// paste, a placed image, Convert to Profile), and the per-row conversion of
// Convert to Profile's live preview. Profiles are the raw bytes of ICC files;
// an empty source means sRGB. Nothing here opens a History step: callers
// do that around it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/pixel_layer.h"

namespace photodoc::mode_ops {

// A prepared source-to-destination transform; read-only once made, so rows
// may go through one context from several threads at once.
struct IccRowCtx;
void free_icc_row_ctx(IccRowCtx* ctx);

struct IccRowCtxDeleter {
  void operator()(IccRowCtx* ctx) const { free_icc_row_ctx(ctx); }
};
using IccRowCtxPtr = std::unique_ptr<IccRowCtx, IccRowCtxDeleter>;

// The layer's first three colour planes, read as R, G and B, at 16 bits
// through its twins when they mirror the planes, else at 8 bits. Alpha is
// left alone. A layer with fewer than three planes or no pixels succeeds
// unchanged. Rows convert in place in bands on the worker pool, once all
// the bands' buffers are held: on failure layer and twins are as they were.
// Without an intent the source's preferred table decides (perceptual when
// it has one).
bool convert_profile(PixelLayer& layer, const std::vector<std::uint8_t>& source_icc,
                     const std::vector<std::uint8_t>& dest_icc, std::string* error = nullptr,
                     std::optional<std::uint32_t> icc_intent = std::nullopt);

// Convert to Profile's intent argument as the ICC rendering intent number:
// 0 perceptual, 1 saturation, 2 relative colorimetric, 3 absolute
// colorimetric; any other value is relative colorimetric.
std::uint32_t icc_intent_for_argument(std::int64_t argument);

// Null when either profile cannot be used.
IccRowCtxPtr icc_preview_ctx(const std::vector<std::uint8_t>& source_icc, const std::vector<std::uint8_t>& dest_icc);
// Converts `count` pixels of three rows in place; true for a count of 0,
// false for a null context.
bool icc_preview_row(const IccRowCtx* ctx, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t count);

// The ICC bytes of the sRGB profile that an empty source stands for, made
// once per process.
const std::vector<std::uint8_t>& srgb_profile_bytes();

}  // namespace photodoc::mode_ops
