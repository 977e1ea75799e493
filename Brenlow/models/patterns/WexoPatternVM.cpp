/*
 * Builds requests and pixels for a pattern tile from the model's current settings. vectorRequest
 * sends element rows for a preset key, and the tile's name with colour and size for anything else.
 * imageRequest and imageTileRGBA give none until an image reference is set, which setImage does
 * along with the aspect and width that the tile size comes from.
 */
#include "Brenlow/models/patterns/WexoPatternVM.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Brenlow/models/patterns/WexoPatternFills.h"
#include "Brenlow/models/patterns/WexoUserPattern.h"
#include "Brenlow/models/patterns/pattern_tile_render.h"
#include "platform/numbers.h"
#include "vector-engine/geometry/number_format.h"

namespace brenlow {

double WexoPatternVM::cell() const { return std::max(size(), 1.0); }

std::string WexoPatternVM::tileName() const {
  if (const WexoPatternFills::Preset* preset = WexoPatternFills::presetForKey(tile())) return preset->label;
  for (const WexoClassicTile& classic : kClassicTiles)
    if (tile() == classic.kind) return classic.label;
  return tile();
}

nlohmann::json WexoPatternVM::vectorRequest(std::string_view target) const {
  nlohmann::json request = {{"target", target}};
  if (const WexoPatternFills::Preset* preset = WexoPatternFills::presetForKey(tile())) {
    // Paper-toned inks take the background colour even when the background is switched off; only
    // the tile-sized rect depends on the switch.
    request["children"] = rowsToJSON(preset->children(color(), background(), useBackground() ? background() : ""));
    request["cellW"] = preset->tile;
    request["cellH"] = preset->tile;
    // Rows stay in tile units and the scale makes up the size: a 5-unit tile at size 20 gets
    // scale(4).
    const double scale = cell() / preset->tile;
    if (std::abs(scale - 1) > 0.0001) request["patternTransform"] = "scale(" + svgscene::format_number(scale) + ")";
    return request;
  }
  request["tile"] = tile();
  request["color"] = color();
  request["size"] = cell();
  if (useBackground()) request["background"] = background();
  return request;
}

bool WexoPatternVM::seedFromFill(std::string_view fill_hex) {
  // Seeding happens once: later calls report true and leave the colour alone, while a refused text
  // leaves the flag clear for another try.
  if (seededFromFill) return true;
  if (fill_hex.empty() || fill_hex[0] != '#') return false;
  const std::optional<std::string> hex = normalizedHexColour(fill_hex);
  if (!hex) return false;
  color.set(*hex);
  seededFromFill = true;
  return true;
}

void WexoPatternVM::setImage(std::int64_t width, std::int64_t height, std::string href) {
  const double w = width < 2 ? 1.0 : double(width);
  const double h = height < 2 ? 1.0 : double(height);
  imageHref.set(std::move(href));
  // 400 by 300 gives aspect 0.75 and width 128, so imageTileHeight returns 96. For 1000 by 2 the
  // height rounds to 0, and the floor there makes it 1.
  imageAspect.set(h / w);
  imageTileW.set(std::min(w, 128.0));
}

double WexoPatternVM::imageTileWidth() const { return std::max(imageTileW(), 1.0); }

double WexoPatternVM::imageTileHeight() const {
  return std::max(std::round(imageTileWidth() * imageAspect()), 1.0);
}

std::optional<nlohmann::json> WexoPatternVM::imageRequest(std::string_view target) const {
  if (!imageHref()) return std::nullopt;
  return nlohmann::json{{"target", target},
                        {"tile", "image"},
                        {"href", *imageHref()},
                        {"width", imageTileWidth()},
                        {"height", imageTileHeight()}};
}

namespace {

// A square of this side at four bytes a pixel is 64 MiB, about 85 MiB in base64, which the text
// limit below leaves room for.
constexpr std::int64_t kMaxImageTileSide = 4096;
// The palette's picture is a PNG data URL of at most 4096 pixels a side.
constexpr std::size_t kMaxImageTileText = std::size_t{128} << 20;

}  // namespace

std::optional<std::string> WexoPatternVM::imageTileRGBA(std::int64_t width, std::int64_t height) const {
  if (!imageHref() || width > kMaxImageTileSide || height > kMaxImageTileSide) return std::nullopt;
  const std::optional<WexoPatternImage> tile = render_image_tile(*imageHref(), width, height, false, kMaxImageTileText);
  if (!tile) return std::nullopt;
  return std::string(tile->rgba.begin(), tile->rgba.end());
}

std::optional<std::string> normalizedHexColour(std::string_view text) {
  if (text.empty() || text[0] != '#') return std::nullopt;
  std::string digits(text.substr(1));
  if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
    return std::nullopt;
  // #abc becomes #AABBCC; digit counts other than 3 and 6, such as the forms with alpha, give
  // none.
  if (digits.size() == 3) digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
  if (digits.size() != 6) return std::nullopt;
  for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "#" + digits;
}

}  // namespace brenlow
