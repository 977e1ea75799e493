/*
 * Translates between the canvas's JSON and the plain values the dialog edits. The two directions
 * are not mirror images: reading takes every field, while writing leaves out the single inset and
 * sends the size and first baseline only under conditions.
 */
#include "Brenlow/models/dialogs/WexoAreaTypeOptionsValues.h"

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/dictionary_values.h"

namespace brenlow {

WexoAreaTypeOptionsValues WexoAreaTypeOptionsValues::fromSnapshot(const nlohmann::json& snapshot) {
  WexoAreaTypeOptionsValues v;
  v.width = dictionaryDouble("width", snapshot);
  v.height = dictionaryDouble("height", snapshot);
  v.inset = dictionaryDouble("inset", snapshot);
  v.insetTop = dictionaryDouble("insetTop", snapshot);
  v.insetRight = dictionaryDouble("insetRight", snapshot);
  v.insetBottom = dictionaryDouble("insetBottom", snapshot);
  v.insetLeft = dictionaryDouble("insetLeft", snapshot);
  v.vAlign = dictionaryText("vAlign", snapshot, "top");
  // The mode and its minimum have other names in JSON: firstBaseline and firstBaselineMin. A
  // "legacy" mode is kept as it is here; the dialog replaces it.
  v.mode = dictionaryText("firstBaseline", snapshot, "legacy");
  v.fixedMin = dictionaryDouble("firstBaselineMin", snapshot);
  return v;
}

bool WexoAreaTypeOptionsValues::insetsEqual() const {
  return insetTop == insetRight && insetTop == insetBottom && insetTop == insetLeft;
}

nlohmann::json areaTypeOptionsDictionary(const WexoAreaTypeOptionsValues& v, bool compact,
                                         bool firstBaselineChanged) {
  nlohmann::json d = {{"insetTop", v.insetTop},
                      {"insetRight", v.insetRight},
                      {"insetBottom", v.insetBottom},
                      {"insetLeft", v.insetLeft},
                      {"vAlign", v.vAlign}};
  if (compact) return d;
  d["width"] = v.width;
  d["height"] = v.height;
  // The dialog has already turned "legacy" into "ascent", so sending the mode unasked would
  // convert a legacy frame whose baseline nobody touched.
  if (firstBaselineChanged) {
    d["firstBaseline"] = v.mode;
    d["firstBaselineMin"] = v.fixedMin;
  }
  return d;
}

}  // namespace brenlow
