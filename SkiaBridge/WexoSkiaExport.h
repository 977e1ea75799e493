#pragma once

// The application's door to the SVG export core: PNG, TIFF or PDF bytes of
// SVG text, with the style sheets applied first and a transparent
// background. No instances, no state; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/export/svg_export_render.h"

namespace skiabridge {

class WexoSkiaExport {
 public:
  WexoSkiaExport() = delete;

  using Bytes = std::vector<std::uint8_t>;

  // `base_dir` is the document's folder for relative image references (an
  // unsaved document has none, and then they load nothing). None when the
  // text holds no svg element or the output cannot be made; `error`, when
  // given, gets the reason.
  static std::optional<Bytes> pngDataForSVG(const std::string& svg, double dpi, const std::string& base_dir = {},
                                            std::string* error = nullptr);
  // The same picture with transparency flattened onto opaque white.
  static std::optional<Bytes> pngDataForSVGOnWhite(const std::string& svg, double dpi,
                                                   const std::string& base_dir = {}, std::string* error = nullptr);
  // Straight 8-bit RGBA rows of the picture (width × 4 bytes apart), the
  // pixels PNG and TIFF are made of.
  static std::optional<Bytes> rgbaForSVG(const std::string& svg, double dpi, std::int32_t* width,
                                         std::int32_t* height, const std::string& base_dir = {},
                                         std::string* error = nullptr);
  // The same rows over only the pixels the drawing covers; `box` gets where
  // they sit on the full width × height picture (empty, with no rows, when
  // nothing is drawn). None when rendering fails.
  static std::optional<Bytes> drawnRGBAForSVG(const std::string& svg, double dpi, svgexport::PixelBox* box,
                                              std::int32_t* width, std::int32_t* height,
                                              const std::string& base_dir = {}, std::string* error = nullptr);
  // The dpi goes into the resolution tags too.
  static std::optional<Bytes> tiffDataForSVG(const std::string& svg, double dpi, const std::string& base_dir = {},
                                             std::string* error = nullptr);
  // One page; with `cmyk` the colours of the document's swatches in use are
  // written as CMYK.
  static std::optional<Bytes> pdfDataForSVG(const std::string& svg, bool cmyk, const std::string& base_dir = {},
                                            std::string* error = nullptr);
};

}  // namespace skiabridge
