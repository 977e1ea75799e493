#pragma once

// Edit ▸ Clear, Fill and Stroke, Defringe and New Fill Layer ▸ Pattern on
// the raster document: each on the active target (the active pixel layer,
// or the targeted mask or channel where the command allows it), one history
// step or none. Colours are 0xRRGGBB. Reaches the document only through its
// facade. Main thread only.

#include <cstdint>
#include <string>

#include "SkiaBridge/WexoDivuzFillOptions.h"

namespace skiabridge {

class WexoDivuzModel;

class FillStrokeJob {
 public:
  explicit FillStrokeJob(WexoDivuzModel& facade);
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

 private:
  WexoDivuzModel& facade_;
};

}  // namespace skiabridge
