#pragma once

// One link of a Filter Gallery chain and its plain-data form, the chain
// entry {"id": filter id, "enabled": bool, "args": {key: number}}: what the
// preview proxy renders, the Filter Gallery command applies and a recorded
// "bq_filter_gallery" step stores. A plain value; main thread.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "raster-engine/filters/filter_catalog.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

struct WexoFilterGalleryEffect {
  // Identity while the gallery is open (a fresh UUID text per effect);
  // never written anywhere.
  std::string id;
  std::string filterId;
  // A disabled effect keeps its place and values and is skipped on apply.
  bool enabled = true;
  // Parameter key -> value, for every parameter that carries a number.
  std::map<std::string, double> values;

  bool operator==(const WexoFilterGalleryEffect&) const = default;

  // {"id": filterId, "enabled": enabled, "args": values}; "args" only when
  // there are values.
  nlohmann::json dictionary() const;

  // An effect from a chain entry: none unless "id" names a catalogue filter.
  // Values start from the filter's defaults; "args" numbers overwrite keys
  // the filter has (unclamped); "enabled" is read when it is a number or a
  // boolean, else true.
  static std::optional<WexoFilterGalleryEffect> fromDictionary(const nlohmann::json& entry);

  // A new enabled effect of `spec` with its default numbers, or with its
  // last-used ones (stored values clamped, defaults where none are stored).
  static WexoFilterGalleryEffect withDefaults(const photodoc::filters::FilterSpec& spec);
  static WexoFilterGalleryEffect withStoredValues(const photodoc::filters::FilterSpec& spec,
                                                  const platform::UserDefaults& defaults);
};

// The chain as chain entries, in order, disabled effects included.
nlohmann::json filterGalleryChainDictionaries(const std::vector<WexoFilterGalleryEffect>& chain);

// Effects of a chain-entry array; entries that name no catalogue filter are
// left out. Anything but an array gives an empty chain.
std::vector<WexoFilterGalleryEffect> filterGalleryChainFromDictionaries(const nlohmann::json& entries);

// Remembers each known effect's numbers as its filter's last-used values,
// laid over what is stored already, so a custom kernel or a depth mask the
// parameter dialog stored stays. When a filter occurs several times the
// last occurrence wins; unknown filters are skipped.
void storeFilterGalleryChainValues(const std::vector<WexoFilterGalleryEffect>& chain,
                                   platform::UserDefaults& defaults);

}  // namespace brenlow
