#pragma once

// The built-in swatch set every vector library holds unless the user deleted
// its swatches, and the upkeep run on each library read: old names
// migrated, generated names refreshed, built-in duplicates folded and
// missing, undeleted built-ins put back. Built-ins get new ids at each call,
// so they are recognised by content and tombstone keys, never by id.

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/models/controls/colour_values.h"
#include "Brenlow/models/swatch-library/WexoSwatch.h"

namespace brenlow {

std::vector<WexoSwatch> builtInSwatches();
std::vector<WexoSwatch> normalizeSwatchNames(std::vector<WexoSwatch> library);
std::vector<WexoSwatch> removeBuiltInDuplicates(std::vector<WexoSwatch> library);
// The missing, undeleted built-ins followed by the upkept library.
std::vector<WexoSwatch> mergeBuiltInSwatches(const std::vector<WexoSwatch>& library,
                                             const std::set<std::string>& tombs);
// The view model's normaliser: the merge under its other name.
inline std::vector<WexoSwatch> normalizedSwatchLibrary(const std::vector<WexoSwatch>& library,
                                                       const std::set<std::string>& tombs) {
  return mergeBuiltInSwatches(library, tombs);
}

// The swatches and tombstones a new library starts from: the user's saved
// default set when it holds a swatch, else the built-ins and none.
std::pair<std::vector<WexoSwatch>, std::set<std::string>> defaultSwatchSeed();

// A new record: name trimmed (the value description when blank); with
// `asCMYK` the inks given, or those of `hex`; the hex text kept.
WexoSwatch makeSwatch(std::string_view name, bool asCMYK, std::string_view hex,
                      const std::optional<WexoCMYKPercent>& cmyk);

}  // namespace brenlow
