#pragma once

// Flattened pictures of the raster document for printing: the composite
// (straight RGBA), the composite over white separated into CMYK ink like
// Image ▸ Mode ▸ CMYK Color, and one ink plate drawn in its ink's colour over
// white. The document is never changed. Reaches the document only through
// its session. Main thread only; the separation runs in row bands.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace photodoc {
struct RgbaBitmap;
}

namespace skiabridge {

class RasterSession;
struct WexoDivuzConvertOptions;

// One print picture, 8 bits per sample, interleaved, one point per pixel.
struct WexoPrintImage {
  enum class Kind { rgba, cmyk };
  Kind kind = Kind::rgba;
  std::int32_t width = 0;
  std::int32_t height = 0;
  // rgba: straight R, G, B, A; cmyk: C, M, Y, K ink amounts (0 no ink, 255
  // full ink), the order a DeviceCMYK image keeps.
  std::vector<std::uint8_t> pixels;
  bool empty() const { return pixels.empty(); }
};

class PrintComposites {
 public:
  explicit PrintComposites(RasterSession& session) : session_(session) {}
  PrintComposites(const PrintComposites&) = delete;
  PrintComposites& operator=(const PrintComposites&) = delete;

  // None without a document or when the composite is not document-sized.
  std::optional<WexoPrintImage> compositeImageForPrint() const;
  // `error` (may be null) receives why the separation gave nothing.
  std::optional<WexoPrintImage> compositeCMYKImageForPrint(const WexoDivuzConvertOptions& options,
                                                           std::string* error = nullptr) const;
  // Plates 0 cyan, 1 magenta, 2 yellow, 3 black as opaque RGBA; none for any
  // other plate, without compositing.
  std::optional<WexoPrintImage> compositeCMYKPlateImageForPrint(const WexoDivuzConvertOptions& options,
                                                                std::int64_t plate,
                                                                std::string* error = nullptr) const;
  // The document as its bound canvas shows it, live previews included;
  // without a canvas showing it, the plain flatten. Premultiplied, empty
  // without a document.
  photodoc::RgbaBitmap viewFlattenWithPreviews() const;
  // The document as its bound canvas shows it, drawn by the canvas's
  // compositor from the surfaces it keeps straight at the size that fits
  // maxDim (never larger than the document; sides rounded, at least 1).
  // Premultiplied; empty without a document, a positive maxDim or a canvas
  // showing it.
  photodoc::RgbaBitmap viewFlattenScaledToMaxDim(std::int32_t maxDim) const;
  // viewFlattenScaledToMaxDim's picture as straight RGBA bytes (alpha 0
  // gives 0); empty when the canvas does not show the document.
  std::vector<std::uint8_t> viewScaledStraightRGBA(std::int32_t maxDim, std::int32_t* outWidth,
                                                   std::int32_t* outHeight) const;
  // Straight RGBA with its longer side fitted to maxDim (at least 8): the
  // canvas's scaled drawing when it shows the document, else the flatten
  // reduced to that size by box averages (made at that size, band by band);
  // empty with 0 x 0 without a document.
  std::vector<std::uint8_t> compositeRGBAWithMaxDim(std::int64_t maxDim, std::int32_t* outWidth,
                                                    std::int32_t* outHeight) const;

 private:
  // The four ink planes of the composite over white, C, M, Y, K each
  // width × height, 255 meaning full ink.
  bool inkPlanes(const WexoDivuzConvertOptions& options, std::int32_t* width, std::int32_t* height,
                 std::vector<std::uint8_t>* planes, std::string* error) const;

  RasterSession& session_;
};

}  // namespace skiabridge
