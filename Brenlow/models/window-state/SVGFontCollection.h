#pragma once

// The font catalogue of the type palettes: the installed families' variable
// axes, whether a family is variable, has several faces or draws colour
// glyphs, and the CSS font-variation-settings text. Answers are cached for
// the life of the process (a font installed later keeps the answer given
// before). The statics are callable from any thread and never fail: what
// cannot be answered is the empty map or false.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenlow {

struct SVGFontAxis {
  std::string name;
  // Built from a font: exactly minimum then maximum.
  std::vector<double> range;
  // The font's default, or the value a dictionary gave.
  double value = 0;
  std::optional<double> step;
  bool operator==(const SVGFontAxis&) const = default;

  // "name" a string, "range" an array, "value" present; numbers may be
  // doubles, integers or texts that read in full as a number.
  static std::optional<SVGFontAxis> fromDictionary(const nlohmann::json& dict);
};

struct SVGFont {
  // A new UUID for every record made.
  std::string id;
  std::string font_name;
  // Keyed by the four-character axis tag.
  std::map<std::string, SVGFontAxis> axes;
  bool operator==(const SVGFont&) const = default;

  // The map must hold "axes" as an object; axes that do not read are left out.
  static std::optional<SVGFont> fromDictionary(std::string_view family, const nlohmann::json& dict);
};

struct SVGFontCollection {
  std::vector<SVGFont> fonts;
  bool operator==(const SVGFontCollection&) const = default;

  using Axes = std::map<std::string, SVGFontAxis>;

  // The family's visible axes with min < max, each with its slider step.
  static Axes axesForFamily(std::string_view family);
  static bool isVariable(std::string_view family);
  static bool hasMultipleFaces(std::string_view family);
  static bool isColorFamily(std::string_view family);
  // Fills the variable, faces and colour caches of every family on the
  // catalogue's serial queue. The completion runs on the main queue, and
  // only while `owner` lives when one is given; an empty list posts it at once.
  static void prewarm(std::vector<std::string> families, std::function<void()> completion = nullptr,
                      std::optional<std::weak_ptr<const void>> owner = std::nullopt);
  static bool isPrewarmed();

  // "Weight", "Width", "Optical Size", "Italic", "Slant" (localised); any
  // other tag as it is.
  static std::string axisDisplayName(std::string_view tag);
  // A CSS font-variation-settings value to tag → number; keywords and
  // unreadable pieces give nothing.
  static std::map<std::string, double> parseVariationSettings(std::string_view css);
  // At most three decimals, no trailing zeros, locale-free.
  static std::string formatAxisValue(double value);
  // `order`'s tags first, then the rest in ascending order, as
  // "\"wght\" 700, \"wdth\" 87.5".
  static std::string variationSettingsString(const std::map<std::string, double>& values,
                                             const std::vector<std::string>& order);
  // The "load_fonts" payload: one font per family whose value is an object,
  // in ascending family order.
  static std::vector<SVGFont> fontsFromDictionary(const nlohmann::json& dict);
};

}  // namespace brenlow
