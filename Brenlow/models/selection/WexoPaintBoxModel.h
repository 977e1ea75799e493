#pragma once

// The engine's paint-box record of a selection: what the fill, stroke and
// canvas boxes of the colour controls show. Decoded from JSON text.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

struct SVGSinglePaintBoxModel {
  std::optional<long long> alpha;
  std::optional<std::string> type;
  std::optional<std::string> solidColor;
  bool operator==(const SVGSinglePaintBoxModel&) const = default;
};

struct SVGSinglePaintBoxInfoModel {
  std::optional<std::map<std::string, std::string>> rect;
  std::optional<std::map<std::string, std::string>> defs;
  std::optional<std::map<std::string, std::string>> grad;
  std::optional<SVGSinglePaintBoxModel> paint;
  std::string type;
  bool operator==(const SVGSinglePaintBoxInfoModel&) const = default;
};

struct WexoPaintBoxModel {
  std::optional<SVGSinglePaintBoxInfoModel> fill;
  std::optional<SVGSinglePaintBoxInfoModel> stroke;
  std::optional<SVGSinglePaintBoxInfoModel> canvas;
  bool operator==(const WexoPaintBoxModel&) const = default;

  // The record of the text, decoded strictly: a top level that is not an
  // object, a box without its "type" text, or a value of the wrong kind gives
  // none. Unknown keys and null values of optional fields are ignored.
  static std::optional<WexoPaintBoxModel> decode(std::string_view json_text);
};

}  // namespace brenlow
