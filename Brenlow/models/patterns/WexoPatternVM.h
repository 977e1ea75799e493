#pragma once

// The Pattern palette's model: the chosen tile (a classic kind or "pf:" and
// a preset id), its ink, cell size and background, and what an apply sends:
// the vector engine's request or the raster tile's name and side. It edits
// no document itself. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Brenlow/models/observable/WexoObservableObject.h"

namespace brenlow {

struct WexoClassicTile {
  const char* kind;
  const char* label;
};

// The classic tile kinds in the order the palette lists them.
inline constexpr WexoClassicTile kClassicTiles[] = {
    {"dots", "Dots"},         {"stripes-h", "Stripes (horizontal)"}, {"stripes", "Stripes (vertical)"},
    {"stripes-d", "Stripes (diagonal)"}, {"checker", "Checker"},    {"grid", "Grid"},
    {"crosshatch", "Crosshatch"}};

inline constexpr const char* kTransformPatternTilesKey = "wexo_transform_pattern_tiles";

class WexoPatternVM : public WexoObservableObject {
 public:
  WexoPublished<std::string> tile{*this, "dots"};
  WexoPublished<std::string> color{*this, "#000000"};
  WexoPublished<double> size{*this, 12};
  WexoPublished<bool> useBackground{*this, false};
  // Also the presets' paper colour, whether the background is used or not.
  WexoPublished<std::string> background{*this, "#FFFFFF"};
  bool seededFromFill = false;
  // The image tile: the chosen picture as a data URL, its height over its
  // width, and the tile's width (points, pixels in raster documents).
  WexoPublished<std::optional<std::string>> imageHref{*this, std::nullopt};
  WexoPublished<double> imageAspect{*this, 1};
  WexoPublished<double> imageTileW{*this, 64};

  // A picture of `width` × `height` pixels: sides below 2 count as 1, the
  // tile starts at the width, at most 128.
  void setImage(std::int64_t width, std::int64_t height, std::string href);
  double imageTileWidth() const;
  // max(round(width × aspect), 1).
  double imageTileHeight() const;
  // The vector request of the image tile; none without an image.
  std::optional<nlohmann::json> imageRequest(std::string_view target) const;
  // The picture stretched over width × height pixels, straight RGBA; none
  // without an image or when it does not draw. Reads no file.
  std::optional<std::string> imageTileRGBA(std::int64_t width, std::int64_t height) const;

  // max(size, 1).
  double cell() const;
  // The raster pattern's name: a preset's label, a classic kind's label, or
  // the tile text itself.
  std::string tileName() const;
  // The vector request for `target` ("fill" or "stroke").
  nlohmann::json vectorRequest(std::string_view target) const;
  // Takes the selection's fill once per model; false while it is no
  // "#" colour.
  bool seedFromFill(std::string_view fill_hex);
};

// "#RRGGBB" upper case for a "#rgb" or "#rrggbb" text; none otherwise.
std::optional<std::string> normalizedHexColour(std::string_view text);

}  // namespace brenlow
