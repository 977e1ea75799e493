#pragma once

// Artwork another program put on the general pasteboard, as a vector
// window's Paste Artwork takes it: SVG text first, then PDF data, then a
// bitmap made 8-bit sRGB PNG. The readers take any board, so the system
// clipboard and a test's board go through the same order. Main thread only
// (the normalisation itself touches no board and runs anywhere).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skiabridge {
class WexoPasteboard;
}

namespace brenlow {

struct WexoPasteboardArtwork {
  enum class Kind { pdf = 0, svg = 1, bitmap = 2 };
  // PDF bytes, SVG text (UTF-8) or PNG bytes.
  std::string payload;
  Kind kind = Kind::svg;
};

// The largest bitmap taken from the pasteboard, judged from its header
// before any pixel is decoded.
inline constexpr int kPastedBitmapMaxSide = 8192;
inline constexpr std::int64_t kPastedBitmapMaxPixels = 40'000'000;

// Plain text holding "<svg", else SVG image data holding "<svg", read as
// UTF-8 or, when it is no valid UTF-8, as Latin-1; none otherwise. The
// application's own artwork type is left to the window's Paste
// (svg_pasteboard.h), which reads it first.
std::optional<std::string> pasteboardSVGText(const skiabridge::WexoPasteboard& board);

// SVG text, else the first non-empty PDF data, else (with `include_bitmaps`)
// PNG data, else TIFF data, each bitmap normalised; none when nothing fits.
std::optional<WexoPasteboardArtwork> pasteboardArtwork(const skiabridge::WexoPasteboard& board,
                                                       bool include_bitmaps);

// Bytes with the PNG signature as they are; any other picture decoded and
// written as PNG; none when it does not decode or is over the bounds above.
std::optional<std::string> pngDataFromImageData(std::string_view data);

// The first picture of the data as an 8-bit sRGB PNG: an 8-bit sRGB PNG
// byte for byte, anything else (16-bit, another profile, gray, TIFF)
// converted through its profile with Little CMS. Pictures that do not
// decode fall back to pngDataFromImageData.
std::optional<std::string> normalizedPastedPNG(std::string_view data);

// The pixel size a picture's header gives; none when it gives none.
struct WexoPixelSize {
  int width = 0, height = 0;
};
std::optional<WexoPixelSize> pictureHeaderSize(std::string_view data);

}  // namespace brenlow
