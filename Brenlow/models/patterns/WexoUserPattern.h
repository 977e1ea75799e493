#pragma once

// A pattern tile the user made from vector artwork: the artwork as SVG (for
// its thumbnail and raster tiles) and as element rows in tile units (for the
// vector engine). Plain value; its JSON form is the stored one.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/models/patterns/WexoPatternFills.h"

namespace brenlow {

struct WexoUserPattern {
  // Upper-case UUID text.
  std::string id;
  std::string name;
  // In document coordinates, as the engine captured it.
  std::string markup;
  std::string defs;
  // The artwork's box in document units; `w` and `h` are the tile's sides.
  double x = 0, y = 0, w = 0, h = 0;
  // Moved so the box corner is the tile origin.
  WexoPatternRows children;
  // The reference of a selection that is one placed image; empty when
  // `children` is not.
  std::string imageHref;

  bool operator==(const WexoUserPattern&) const = default;
  bool usable() const { return w > 0 && h > 0 && (!imageHref.empty() || !children.empty()); }

  nlohmann::json toJSON() const;
  // Every key required with a value of its type; none otherwise.
  static std::optional<WexoUserPattern> fromJSON(const nlohmann::json& json);

  // The SVG whose viewBox is the box: `width` × `height` pixels, the box
  // fitted ("xMidYMid meet") or stretched ("none").
  std::string svgText(const std::string& width, const std::string& height, const char* aspect) const;
};

// A row list in the stored form: [element, name, value, …] per row.
nlohmann::json rowsToJSON(const WexoPatternRows& rows);
// None when any row is not a non-empty array of strings with whole pairs.
std::optional<WexoPatternRows> rowsFromJSON(const nlohmann::json& json);

}  // namespace brenlow
