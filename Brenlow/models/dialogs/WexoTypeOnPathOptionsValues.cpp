/*
 * Converts between the engine's snapshot and the options struct. Reading takes seven keys and
 * writing gives back five, without the read-only path length and canFlip. The offset is called
 * "startOffset" in both directions.
 */
#include "Brenlow/models/dialogs/WexoTypeOnPathOptionsValues.h"

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/dictionary_values.h"

namespace brenlow {

WexoTypeOnPathOptionsValues WexoTypeOnPathOptionsValues::fromSnapshot(const nlohmann::json& snapshot) {
  WexoTypeOnPathOptionsValues v;
  v.align = dictionaryText("align", snapshot, "baseline");
  v.flip = dictionaryBool("flip", snapshot);
  v.spacing = dictionaryDouble("spacing", snapshot);
  v.offset = dictionaryDouble("startOffset", snapshot);
  v.pathLength = dictionaryDouble("pathLength", snapshot);
  v.canFlip = dictionaryBool("canFlip", snapshot);
  v.effect = dictionaryText("effect", snapshot, "rainbow");
  return v;
}

nlohmann::json typeOnPathOptionsDictionary(const WexoTypeOnPathOptionsValues& v) {
  // Each inner list is a pair that starts with a string, which makes the JSON library build an
  // object and not an array.
  return {{"align", v.align}, {"flip", v.flip}, {"spacing", v.spacing}, {"startOffset", v.offset},
          {"effect", v.effect}};
}

}  // namespace brenlow
