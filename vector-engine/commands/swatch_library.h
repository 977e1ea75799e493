#pragma once

// The document's swatch library as stored in its SVG: on the document
// element (the first top-level svg element, else the first top-level
// element), "se:swatches" holds a JSON array of the Swatches palette's swatch
// objects and "se:swatch-tombs" a JSON array of the colours of deleted
// swatches, each as JSON text (first character "[") or Base64 of it. The
// engine reads only an object's id, name, hex and whether it is a gradient,
// and writes every object it read back byte for byte. Unreadable parts are
// passed over, never reported.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/scene/scene.h"

namespace svgscene {

struct SwatchRecord {
  std::string id;    // string value of the top-level "id", else empty
  std::string name;  // the same for "name"
  std::string hex;   // the same for "hex", as stored
  bool is_gradient = false;  // has a top-level "gradient" key
  std::string json;  // the object's text as stored; empty for records made here
};

// The attribute's JSON text, decoded from Base64 when it does not start with
// "["; empty without a document element or a value.
std::string document_json_attr(const Scene& scene, std::string_view local_name);

std::vector<SwatchRecord> parse_swatch_library(const Scene& scene);
// The tomb strings, upper-cased, empty ones left out.
std::set<std::string> parse_swatch_tombs(const Scene& scene);
// "[" objects joined by "," "]" in Base64: read objects as stored, new ones
// as {"id":...,"name":...,"hex":...}.
std::string serialize_swatch_library(const std::vector<SwatchRecord>& records);

// The string value of a top-level key of one JSON object text; empty when
// the key is missing or its value is no string. Escapes drop their backslash
// and keep the next character as it is ("\n" gives "n").
std::string json_string_field(std::string_view object, std::string_view key);

// "[]" when there is nothing stored.
std::string swatch_library(const Scene& scene);
std::string swatch_tombs(const Scene& scene);
// Stores the text (any text) in Base64, as an undo step "Set Swatches" /
// "Set Swatch Tombs" or without one. True when the stored value changed;
// false without a document element.
bool set_swatch_library(Scene& scene, std::string_view json, bool undoable);
bool set_swatch_tombs(Scene& scene, std::string_view json, bool undoable);

}  // namespace svgscene
