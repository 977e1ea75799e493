#pragma once

// One shape-library file: shape names mapped to SVG path data, stored as
// {"data": {name: path data, …}}.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

struct SVGShapeContent {
  std::map<std::string, std::string> data;
  bool operator==(const SVGShapeContent&) const = default;

  // None, with the JSON reader's sentence in `error`, when "data" is missing
  // or one of its values is not a string.
  static std::optional<SVGShapeContent> decode(std::string_view json_text, std::string* error = nullptr);
  std::string encode() const;
};

}  // namespace brenlow
