#pragma once

// Edit ▸ Clear, Fill and Stroke, Defringe and New Fill Layer ▸ Pattern on
// the raster document: each on the active target (the active pixel layer,
// or the targeted mask or channel where the command allows it), one history
// step or none. Colours are 0xRRGGBB. Reaches the document only through its
// session. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/values/WexoDivuzFillOptions.h"
#include "SkiaBridge/values/WexoDivuzHistogram.h"
#include "raster-engine/edits/line_tool.h"

namespace skiabridge {

class RasterSession;

class FillStrokeJob {
 public:
  explicit FillStrokeJob(RasterSession& session);
  FillStrokeJob(const FillStrokeJob&) = delete;
  FillStrokeJob& operator=(const FillStrokeJob&) = delete;

  // Clears the selected pixels as a cut does; a targeted channel is filled
  // with the background's gray.
  bool clearSelection(std::uint32_t backgroundRGB, std::string* error);
  bool fillWithOptions(const WexoDivuzFillOptions& options, std::string* error);
  // Location 0 inside, 1 centre, 2 outside (others: inside); opacity
  // 0-255 and mode 0-5 as for Fill.
  bool strokeSelectionWidth(std::int64_t width, std::int64_t location, std::int64_t opacity, std::int64_t mode,
                            std::uint32_t colorRGB, std::string* error);
  bool defringe(std::int64_t width, std::string* error);
  // Whether the active pixel layer has transparency and an opaque core that
  // the narrowest Defringe can keep (some opaque pixel inside the canvas
  // whose four neighbours are opaque too).
  bool canDefringe() const;
  // Whether the defined pattern converts into this document's mode.
  bool patternFitsDocument() const;
  // A layer tiled with the defined pattern above the active layer, with the
  // blend key (unknown keys: normal) and opacity 0-255; its id, 0 with a
  // sentence.
  std::uint64_t newPatternFillLayer(const std::string& name, const std::string& blendKey, std::int64_t opacity,
                                    std::string* error);

  // ---- The fill tools on a pixel layer: one step "Paint Bucket" or
  // "Gradient" each. Points are document pixels; opacity 0-255; mode the
  // fill blend (0 normal … 5 screen). ----
  // With `pattern` the defined pattern fills; without one defined it is
  // refused, never replaced by the colour.
  bool bucketFillLayer(std::uint64_t layerId, std::int32_t x, std::int32_t y, std::int32_t tolerance, bool contiguous,
                       bool antiAlias, std::uint32_t rgb, std::uint8_t opacity, std::uint8_t mode, bool pattern,
                       std::string* error);
  // From `fromRGB` to `toRGB`.
  bool gradientLayer(std::uint64_t layerId, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                     bool radial, std::uint32_t fromRGB, std::uint32_t toRGB, std::uint8_t opacity, std::uint8_t mode,
                     bool dither, bool reverse, std::int32_t midpoint, std::string* error);
  // Through stops in the document's planes (at least two).
  bool gradientLayerStops(std::uint64_t layerId, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                          bool radial, const std::vector<WexoColourStop>& stops, std::uint8_t opacity,
                          std::uint8_t mode, bool dither, bool reverse, std::int32_t midpoint, bool transparency,
                          std::string* error);
  // A line `width` pixels wide with optional arrowheads in 0xRRGGBB, one
  // step "Line Tool"; the layer is not grown.
  bool lineLayer(std::uint64_t layerId, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                 std::int32_t width, bool arrowStart, bool arrowEnd, const photodoc::ArrowSpec& arrows,
                 std::uint32_t rgb, std::uint8_t opacity, bool antiAlias, std::string* error);

 private:
  RasterSession& session_;
};

}  // namespace skiabridge
