#pragma once

// One link of a Filter Gallery chain: a catalogue filter, switched on or
// off, with its numbers. `id` tells effects apart while the gallery is open
// and is never written anywhere; equality compares every field, so any
// change of order, flag or value makes two chains differ.

#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace brenlow {

struct WexoFilterGalleryEffect {
  std::string id;
  std::string filterId;
  bool enabled = true;
  std::map<std::string, double> values;

  bool operator==(const WexoFilterGalleryEffect&) const = default;

  // The chain entry {"id": filterId, "enabled": …, "args": {…}}; "args" only
  // when there are values.
  nlohmann::json dictionary() const {
    nlohmann::json entry = {{"id", filterId}, {"enabled", enabled}};
    if (!values.empty()) {
      nlohmann::json args = nlohmann::json::object();
      for (const auto& [key, value] : values) args[key] = value;
      entry["args"] = std::move(args);
    }
    return entry;
  }
};

}  // namespace brenlow
