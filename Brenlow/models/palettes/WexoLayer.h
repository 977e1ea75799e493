#pragma once

// One layer of the vector Layers palette's list, as an editor engine reports
// it: a JSON object per layer, read leniently.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenlow {

struct WexoLayer {
  std::string name;
  bool visible = true;
  bool current = false;
  std::string color = "#4F80FF";
  bool locked = false;
  std::string thumb_svg;
  bool operator==(const WexoLayer&) const = default;

  // Each member of its own type, else its default.
  static WexoLayer from_dict(const nlohmann::json& dict);
  // A JSON list of layer objects; the empty list for unreadable text or a
  // list holding anything but objects.
  static std::vector<WexoLayer> list_from_json(std::string_view text);
};

}  // namespace brenlow
