#include "Brenlow/models/patterns/WexoPatternVM.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Brenlow/models/patterns/WexoPatternFills.h"
#include "Brenlow/models/patterns/WexoUserPattern.h"
#include "SkiaBridge/export/svg_export_render.h"
#include "platform/numbers.h"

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
    request["children"] = rowsToJSON(preset->children(color(), background(), useBackground() ? background() : ""));
    request["cellW"] = preset->tile;
    request["cellH"] = preset->tile;
    const double scale = cell() / preset->tile;
    if (std::abs(scale - 1) > 0.0001) request["patternTransform"] = "scale(" + platform::format_general(scale) + ")";
    return request;
  }
  request["tile"] = tile();
  request["color"] = color();
  request["size"] = cell();
  if (useBackground()) request["background"] = background();
  return request;
}

bool WexoPatternVM::seedFromFill(std::string_view fill_hex) {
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

std::optional<std::string> WexoPatternVM::imageTileRGBA(std::int64_t width, std::int64_t height) const {
  if (!imageHref() || width < 1 || height < 1 || width > 4096 || height > 4096) return std::nullopt;
  const std::string w = std::to_string(width), h = std::to_string(height);
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
                          "\" viewBox=\"0 0 " + w + " " + h + "\"><image href=\"" + xmlEscaped(*imageHref()) +
                          "\" width=\"" + w + "\" height=\"" + h + "\" preserveAspectRatio=\"none\"/></svg>";
  svgexport::RenderOptions options;
  options.read_files = false;
  std::vector<std::uint8_t> rgba;
  std::int32_t got_w = 0, got_h = 0;
  if (!svgexport::render_rgba(svg, "", options, &rgba, &got_w, &got_h) || got_w != width || got_h != height)
    return std::nullopt;
  return std::string(rgba.begin(), rgba.end());
}

std::optional<std::string> normalizedHexColour(std::string_view text) {
  if (text.empty() || text[0] != '#') return std::nullopt;
  std::string digits(text.substr(1));
  if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
    return std::nullopt;
  if (digits.size() == 3) digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
  if (digits.size() != 6) return std::nullopt;
  for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "#" + digits;
}

}  // namespace brenlow
