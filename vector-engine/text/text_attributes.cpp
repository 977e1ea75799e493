/*
 * Reads text attribute values into numbers and switches, after trimming and lowercasing them so
 * that case and outer spaces do not matter.
 */
#include "vector-engine/text/text_attributes.h"

#include <string>

#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

std::int32_t parse_digit_style(std::string_view value) {
  const std::string v = trim_lower(value);
  if (v == "1" || v == "hindi" || v == "arab" || v == "arabic" || v == "arabic-indic") return 1;
  if (v == "2" || v == "farsi" || v == "persian" || v == "extended-arabic-indic") return 2;
  return 0;
}

bool parse_ligatures(std::string_view value, bool& common, bool& discretionary) {
  const std::string v = trim_lower(value);
  if (v.empty()) return false;
  // "none" and "normal" set both switches, but only as the whole value; the searches below also
  // find keywords inside a longer list.
  if (v == "none") {
    common = false;
    discretionary = false;
    return true;
  }
  if (v == "normal") {
    common = true;
    discretionary = false;
    return true;
  }
  bool recognised = false;
  // The "no-" form is tested first because it contains the positive keyword; the other order would
  // switch ligatures on. The discretionary pair below follows the same rule.
  if (v.find("no-common-ligatures") != std::string::npos) {
    common = false;
    recognised = true;
  } else if (v.find("common-ligatures") != std::string::npos) {
    common = true;
    recognised = true;
  }
  if (v.find("no-discretionary-ligatures") != std::string::npos) {
    discretionary = false;
    recognised = true;
  } else if (v.find("discretionary-ligatures") != std::string::npos) {
    discretionary = true;
    recognised = true;
  }
  return recognised;
}

}  // namespace svgscene
