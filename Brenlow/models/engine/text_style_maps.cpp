/*
 * Translates text styles between the short string keys of a text session and the long JSON keys of
 * the palettes. The two ForEditor functions go from palette options to session style and write
 * only what they could read, so a missing key means "leave as it is". The two merge functions go
 * the other way and lay a report over a dictionary that may already hold values. Nothing is kept
 * between calls; the report's mixed marker is filtered by one pair of helpers, so it does not
 * reach the palette as a value.
 */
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

// Shared by both paragraph directions, so a pair added here is both written to the session and
// merged back from its report.
constexpr NumberKey kParagraphNumbers[] = {
    {"il", "indentLeft"}, {"ir", "indentRight"}, {"ifi", "indentFirst"}, {"sb", "spaceBefore"}, {"sa", "spaceAfter"},
};

// The report's value when present and not mixed.
const std::string* present(const WexoSessionStyle& report, const char* key) {
  // The pointer refers into the report and is valid only as long as the report is unchanged. An
  // absent key and a mixed one both give null; callers that must tell them apart ask mixed() as
  // well.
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

// Only ever raises the flag: an entry already at 1 stays 1 even when this report agrees, so
// merging several reports adds up their disagreements. An absent or non-numeric entry becomes 0
// unless this report is mixed.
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
    // A missing option is passed as null. Values that are not finite are dropped, so no "nan" or
    // "inf" text gets into the style.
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

// `taken` must not be null, since every accepted option is pushed through it. An option that does
// not read is neither written nor reported as taken.
WexoSessionStyle characterStyleForEditor(const nlohmann::json& options, const WexoSessionStyle& report,
                                         std::vector<std::string>* taken) {
  WexoSessionStyle style;
  if (!options.is_object()) return style;
  const auto take = [&](const char* key) { taken->push_back(key); };
  const auto number_of = [&](const char* key) -> std::optional<double> {
    auto found = options.find(key);
    std::optional<double> value = anyToDouble(found == options.end() ? nullptr : &*found);
    return value && std::isfinite(*value) ? value : std::nullopt;
  };
  const auto flag_of = [&](const char* key) -> std::optional<bool> {
    std::optional<double> value = number_of(key);
    // A JSON boolean is used as it stands; otherwise any finite number other than 0 means true.
    if (auto found = options.find(key); found != options.end() && found->is_boolean()) return found->get<bool>();
    return value ? std::optional<bool>(*value != 0) : std::nullopt;
  };
  if (auto family = options.find("family");
      family != options.end() && family->is_string() && !family->get_ref<const std::string&>().empty()) {
    style["ff"] = family->get<std::string>();
    take("family");
  }
  if (std::optional<double> tracking = number_of("tracking")) {
    style["ts"] = numberText(*tracking);
    take("tracking");
  }
  if (std::optional<double> baseline = number_of("baseline")) {
    style["bs"] = numberText(*baseline);
    take("baseline");
  }
  const std::optional<bool> underline = flag_of("underline");
  const std::optional<bool> strike = flag_of("strike");
  // "td" holds all decorations in one string, so changing one means rewriting the others with it.
  // With a report of "underline line-through" and underline set to false, the tokens shrink to
  // "line-through" and only "underline" goes to `taken`.
  if (underline || strike) {
    std::vector<std::string> tokens;
    if (const std::string* old = present(report, "td")) {
      std::istringstream words(*old);
      for (std::string word; words >> word;) {
        if (word != "none") tokens.push_back(word);
      }
    }
    const auto put = [&](const std::string& token, std::optional<bool> on) {
      if (!on) return;
      // Erasing before adding keeps a token from appearing twice when it was already on.
      std::erase(tokens, token);
      if (*on) tokens.push_back(token);
    };
    put("underline", underline);
    put("line-through", strike);
    std::string joined;
    for (const std::string& token : tokens) joined += (joined.empty() ? "" : " ") + token;
    style["td"] = joined.empty() ? "none" : joined;
    if (underline) take("underline");
    if (strike) take("strike");
  }
  const std::optional<bool> super = flag_of("super");
  const std::optional<bool> sub = flag_of("sub");
  if (super || sub) {
    // Shares the key "bs" with the baseline above and is written later, so it replaces a numeric
    // shift. Super wins over sub; when neither is true, "0" puts the text back on the line.
    style["bs"] = super && *super ? "super" : sub && *sub ? "sub" : "0";
    if (super) take("super");
    if (sub) take("sub");
  }
  if (auto caps = options.find("caps"); caps != options.end() && caps->is_string()) {
    const std::string& code = caps->get_ref<const std::string&>();
    // Both keys are written for each code, so going from "all" to "small" also clears the
    // uppercase transform. Any other string clears both.
    style["tt"] = code == "all" ? "uppercase" : "none";
    style["fv"] = code == "small" ? "small-caps" : "normal";
    take("caps");
  }
  if (auto variations = options.find("variations"); variations != options.end() && variations->is_string()) {
    style["vf"] = variations->get<std::string>();
    take("variations");
  }
  return style;
}

// Keys the report lacks leave the palette's value alone, apart from "caps", which falls back to
// "none". A palette that is not an object is replaced by an empty one first.
void mergeCharacterReport(const WexoSessionStyle& report, nlohmann::json& palette) {
  if (!palette.is_object()) palette = nlohmann::json::object();
  if (const std::string* family = present(report, "ff"); family && !family->empty()) palette["family"] = *family;
  set_mixed(palette, "familyMixed", mixed(report, "ff"));
  if (const std::string* size = present(report, "fs")) {
    // A size that does not read, or is 0 or less, leaves the earlier size in place.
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
    // The same key carries words and numbers: "super" sets the flag and fails to read as a number,
    // while "3" clears both flags and sets the baseline to 3.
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

  // Capitals are spread over two keys, so disagreement in either one makes the whole setting
  // mixed, and "caps" is then left untouched.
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
    // The empty string shows no alignment as chosen while the runs disagree.
    palette["align"] = "";
    palette["alignMixed"] = 1;
  }
  for (const NumberKey& key : kParagraphNumbers) {
    if (const std::string* text = present(report, key.short_key)) {
      // Mixed or unreadable numbers leave the palette's earlier entry as it was.
      if (std::optional<double> value = number(*text)) palette[key.long_key] = *value;
    }
  }
  if (const std::string* hyphenate = present(report, "hy")) palette["hyphenate"] = *hyphenate == "1" ? 1 : 0;
}

}  // namespace brenlow
