#include "Brenlow/models/engine/text_style_maps.h"

#include <cmath>
#include <optional>
#include <sstream>

#include "Brenlow/models/engine/engine_host_services.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

constexpr const char* kMixed = " mixed";

struct NumberKey {
  const char* short_key;
  const char* long_key;
};

constexpr NumberKey kParagraphNumbers[] = {
    {"il", "indentLeft"}, {"ir", "indentRight"}, {"ifi", "indentFirst"}, {"sb", "spaceBefore"}, {"sa", "spaceAfter"},
};

// The report's value when present and not mixed.
const std::string* present(const WexoSessionStyle& report, const char* key) {
  auto found = report.find(key);
  if (found == report.end() || found->second == kMixed) return nullptr;
  return &found->second;
}

bool mixed(const WexoSessionStyle& report, const char* key) {
  auto found = report.find(key);
  return found != report.end() && found->second == kMixed;
}

// The whole text as a number; "12px" does not read.
std::optional<double> number(const std::string& text) {
  double value = 0;
  if (!platform::parse_double(text, &value)) return std::nullopt;
  return value;
}

bool holds_true_number(const nlohmann::json& palette, const std::string& key) {
  auto found = palette.find(key);
  return found != palette.end() && found->is_number() && found->get<double>() != 0;
}

void set_mixed(nlohmann::json& palette, const std::string& key, bool is_mixed) {
  palette[key] = is_mixed || holds_true_number(palette, key) ? 1 : 0;
}

}  // namespace

WexoSessionStyle paragraphStyleForEditor(const nlohmann::json& options) {
  WexoSessionStyle style;
  if (!options.is_object()) return style;
  auto align = options.find("align");
  if (align != options.end() && align->is_string() && !align->get_ref<const std::string&>().empty()) {
    style["align"] = align->get<std::string>();
  }
  for (const NumberKey& key : kParagraphNumbers) {
    auto found = options.find(key.long_key);
    std::optional<double> value = anyToDouble(found == options.end() ? nullptr : &*found);
    if (value && std::isfinite(*value)) style[key.short_key] = numberText(*value);
  }
  auto hyphenate = options.find("hyphenate");
  if (hyphenate != options.end() && (hyphenate->is_boolean() || hyphenate->is_number())) {
    const bool on = hyphenate->is_boolean() ? hyphenate->get<bool>() : hyphenate->get<double>() != 0;
    style["hy"] = on ? "1" : "0";
  }
  return style;
}

void mergeCharacterReport(const WexoSessionStyle& report, nlohmann::json& palette) {
  if (!palette.is_object()) palette = nlohmann::json::object();
  if (const std::string* family = present(report, "ff"); family && !family->empty()) palette["family"] = *family;
  set_mixed(palette, "familyMixed", mixed(report, "ff"));
  if (const std::string* size = present(report, "fs")) {
    if (std::optional<double> value = number(*size); value && *value > 0) palette["size"] = *value;
  }
  set_mixed(palette, "sizeMixed", mixed(report, "fs"));
  if (const std::string* weight = present(report, "fw")) palette["bold"] = *weight == "bold" ? 1 : 0;
  set_mixed(palette, "boldMixed", mixed(report, "fw"));
  if (const std::string* style = present(report, "fi")) palette["italic"] = *style == "italic" ? 1 : 0;
  set_mixed(palette, "italicMixed", mixed(report, "fi"));
  if (const std::string* fill = present(report, "fill"); fill && !fill->empty()) palette["fill"] = *fill;
  set_mixed(palette, "fillMixed", mixed(report, "fill"));

  if (const std::string* decoration = present(report, "td")) {
    bool underline = false, strike = false;
    std::istringstream words(*decoration);
    for (std::string word; words >> word;) {
      underline = underline || word == "underline";
      strike = strike || word == "line-through";
    }
    palette["underline"] = underline ? 1 : 0;
    palette["strike"] = strike ? 1 : 0;
  } else if (mixed(report, "td")) {
    palette["underlineMixed"] = 1;
    palette["strikeMixed"] = 1;
  }

  if (const std::string* shift = present(report, "bs")) {
    palette["superscript"] = *shift == "super" ? 1 : 0;
    palette["subscript"] = *shift == "sub" ? 1 : 0;
    if (std::optional<double> value = number(*shift)) palette["baseline"] = *value;
  } else if (mixed(report, "bs")) {
    palette["scriptMixed"] = 1;
    palette["baselineMixed"] = 1;
  }

  if (const std::string* tracking = present(report, "ts")) {
    if (std::optional<double> value = number(*tracking)) palette["tracking"] = *value;
  }
  set_mixed(palette, "trackingMixed", mixed(report, "ts"));
  if (const std::string* variations = present(report, "vf")) palette["variations"] = *variations;
  set_mixed(palette, "variationsMixed", mixed(report, "vf"));

  if (mixed(report, "tt") || mixed(report, "fv")) {
    palette["capsMixed"] = 1;
    return;
  }
  const std::string* transform = present(report, "tt");
  const std::string* variant = present(report, "fv");
  if (transform && *transform == "uppercase") {
    palette["caps"] = "all";
  } else if (variant && *variant == "small-caps") {
    palette["caps"] = "small";
  } else {
    palette["caps"] = "none";
  }
}

void mergeParagraphReport(const WexoSessionStyle& report, nlohmann::json& palette) {
  if (!palette.is_object()) palette = nlohmann::json::object();
  if (const std::string* align = present(report, "align")) {
    palette["align"] = *align;
  } else if (mixed(report, "align")) {
    palette["align"] = "";
    palette["alignMixed"] = 1;
  }
  for (const NumberKey& key : kParagraphNumbers) {
    if (const std::string* text = present(report, key.short_key)) {
      if (std::optional<double> value = number(*text)) palette[key.long_key] = *value;
    }
  }
  if (const std::string* hyphenate = present(report, "hy")) palette["hyphenate"] = *hyphenate == "1" ? 1 : 0;
}

}  // namespace brenlow
