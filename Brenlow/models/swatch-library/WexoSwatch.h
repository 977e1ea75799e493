#pragma once

// One swatch of a vector document's library, as the editor engine hands it
// out and takes it back (a JSON array of these objects), with the colour
// texts shown for it and its tint arithmetic. A plain value.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Brenlow/models/swatches/WexoGradientPayload.h"

namespace brenlow {

struct WexoSwatch {
  // A fresh upper-case UUID; records read from JSON carry their own.
  std::string id;
  std::string name;
  // "#RRGGBB" (lenient forms are read), or "none" in any case.
  std::string hex;
  // Ink percentages 0…100; a CMYK swatch has all four.
  std::optional<double> c, m, y, k;
  std::optional<std::string> parentId;
  std::optional<double> tintPercent;
  std::optional<std::string> spotLibrary;
  std::optional<WexoGradientPayload> gradient;
  std::optional<std::string> group;
  // The library's group order; written on the first swatch only.
  std::optional<std::vector<std::string>> groupOrder;

  WexoSwatch();
  // A record that carries its own id (as read), without making a fresh one.
  explicit WexoSwatch(std::string givenId) : id(std::move(givenId)) {}
  bool operator==(const WexoSwatch&) const = default;

  bool isNone() const;
  bool isGradient() const { return gradient.has_value(); }
  bool isTint() const { return parentId.has_value() && tintPercent.has_value(); }
  bool isCMYK() const { return c && m && y && k; }

  // "C=0 M=100 Y=100 K=0" or "R=255 G=128 B=0".
  std::string componentsDescription() const;
  // The name for None and gradients; the inks for CMYK; else the
  // components and the upper-case hex.
  std::string valueDescription() const;
  bool hasGeneratedName() const;
  // The colour of a tint of this swatch at `percentage` (clamped to 0…100).
  std::string tintedHex(double percentage) const;
  // Makes this tint's hex and inks follow `parent` at its own tintPercent.
  void swatchRowColor(const WexoSwatch& parent);

  // The tombstone keys under which a deleted swatch is remembered.
  std::vector<std::string> libraryKeys() const;
  // "blue|50%" of "Blue  50%": words without percent pieces, the last one.
  static std::string tintBaseKey(std::string_view name);
  // The base followed by one new tint per percentage.
  static std::vector<WexoSwatch> makeTints(const WexoSwatch& base, const std::vector<double>& percentages);
  // Whether the document swatch stands for the built-in one.
  static bool sameLibraryColor(const WexoSwatch& document, const WexoSwatch& builtIn);
};

// "Cyan 38%" of Cyan and 37.5.
std::string tintSwatchName(std::string_view base, double percentage);
// The hex of inks given in percent, through the CMYK profile, clamped.
std::string hexOfInks(double c, double m, double y, double k);
// Spaces and tabs trimmed from both ends.
std::string trimBlanks(std::string_view text);

// JSON coding: required keys with their exact types, null as absent,
// unlisted keys ignored. One bad record fails the whole library.
nlohmann::json swatchToJson(const WexoSwatch& swatch);
std::optional<WexoSwatch> swatchFromJson(const nlohmann::json& object, std::string* err = nullptr);
nlohmann::json gradientPayloadToJson(const WexoGradientPayload& payload);
std::optional<WexoGradientPayload> gradientPayloadFromJson(const nlohmann::json& object, std::string* err = nullptr);
// Compact JSON array of the library in order.
std::string encodeSwatchLibrary(const std::vector<WexoSwatch>& swatches);
std::optional<std::vector<WexoSwatch>> decodeSwatchLibrary(std::string_view text, std::string* err = nullptr);
std::optional<std::vector<WexoSwatch>> swatchesFromJson(const nlohmann::json& array, std::string* err = nullptr);

}  // namespace brenlow
