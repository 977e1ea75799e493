#pragma once

// Decoding of the pictures that image elements show (PNG, JPEG, GIF, WebP
// and BMP) into
// Cairo image surfaces, through the image decoders of
// raster-decode, and Base64. The decoders check a picture's size
// against its data before they allocate pixels; the limits below are the
// renderer's own.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base64.h"

namespace svgscene {

// A decoded picture: a premultiplied ARGB32 Cairo image surface, shared.
using ImageRef = std::shared_ptr<cairo_surface_t>;

// Largest encoded picture read from a file, and largest decoded picture.
inline constexpr std::size_t kMaxImageBytes = std::size_t(256) << 20;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t(1) << 26;
inline constexpr int kMaxImageSide = 32767;

// Takes ownership of a surface reference; null for a null or failed surface.
ImageRef adopt_surface(cairo_surface_t* surface);

// PNG, JPEG, GIF (its first frame), WebP or BMP bytes, chosen by their signature, in sRGB: a picture with an
// embedded profile is converted. Empty with a sentence for other formats,
// damaged data and pictures larger than the limits.
ImageRef decode_image(std::string_view bytes, std::string* err = nullptr);
// The media type ("image/png") of bytes in one of those formats, by their
// signature alone; empty for any other bytes.
std::string_view shown_media_type(std::string_view bytes);

using platform::base64_decode;
using platform::base64_encode;

}  // namespace svgscene
