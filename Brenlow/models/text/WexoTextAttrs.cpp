// The text palettes' attribute record, read from the engine's dictionary.

#include "Brenlow/models/text/WexoTextAttrs.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

// Accepts a number or a text that parses as one, such as "12.5". Booleans and other kinds give
// none, leaving the default to the caller.
std::optional<double> number_of(const nlohmann::json& dict, const char* key) {
  auto it = dict.find(key);
  if (it == dict.end()) return std::nullopt;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    double parsed = 0;
    if (platform::parse_double(it->get_ref<const std::string&>(), &parsed)) return parsed;
  }
  return std::nullopt;
}

// Any non-zero number counts as true. Texts do not: "true" or "1" as a string gives false.
bool flag_of(const nlohmann::json& dict, const char* key) {
  auto it = dict.find(key);
  if (it == dict.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  return false;
}

// Numbers are not turned into text. An empty string that is present is returned as it is, not
// replaced by the fallback.
std::string string_of(const nlohmann::json& dict, const char* key, const char* fallback) {
  auto it = dict.find(key);
  if (it != dict.end() && it->is_string()) return it->get<std::string>();
  return fallback;
}

// Halves away from zero; the fallback when the number has no integer value.
template <class Integer>
Integer rounded_of(const nlohmann::json& dict, const char* key, Integer fallback) {
  const std::optional<double> number = number_of(dict, key);
  if (!number || !std::isfinite(*number)) return fallback;
  // The range is tested after rounding, because casting a double outside the integer's range is
  // undefined. For a 32-bit int, 2147483647.4 is kept as 2147483647, while 2147483647.5 rounds to
  // 2147483648 and gives the fallback.
  const double whole = std::round(*number);
  // The upper bound is a power of two, exact as a double; it is excluded.
  if (whole < static_cast<double>(std::numeric_limits<Integer>::min()) ||
      whole >= -static_cast<double>(std::numeric_limits<Integer>::min()))
    return fallback;
  return static_cast<Integer>(whole);
}

}  // namespace

WexoTextAttrs::WexoTextAttrs(const nlohmann::json& dictionary) {
  static const nlohmann::json kEmpty = nlohmann::json::object();
  // Null, an array or another non-object reads as an empty dictionary, so the lines below need no
  // check of their own.
  const nlohmann::json& d = dictionary.is_object() ? dictionary : kEmpty;

  family = string_of(d, "family", "");
  // Needed besides the lookup's fallback, since the dictionary may hold the key with an empty
  // text.
  if (family.empty()) family = "Helvetica";
  size = number_of(d, "size").value_or(12);

  std::optional<double> explicit_leading;
  auto leading_value = d.find("leading");
  const bool says_auto = leading_value != d.end() && leading_value->is_string() && *leading_value == "auto";
  if (!says_auto) explicit_leading = number_of(d, "leading");
  // Leading is automatic for "auto", and also when the key is absent or holds no readable number.
  leadingAuto = !explicit_leading;
  // The engine's computed leading is kept even beside an explicit one: explicit 30 with computed
  // 28.8 gives leading 30 and leadingComputed 28.8. With "auto" both become 28.8.
  if (const std::optional<double> computed = number_of(d, "leadingComputed")) {
    leadingComputed = *computed;
    leading = leadingAuto ? *computed : *explicit_leading;
  } else {
    // Without a computed value both fields get the same number: size 10 on automatic gives 12, an
    // explicit 30 gives 30. This needs size to be read first.
    leading = leadingComputed = leadingAuto ? size * 1.2 : *explicit_leading;
  }

  tracking = rounded_of<std::int64_t>(d, "tracking", 0);
  auto kerning = d.find("kerning");
  // Only the text "off" turns automatic kerning off; an absent key, a number or another text
  // leaves it on.
  kerningAuto = !(kerning != d.end() && kerning->is_string() && *kerning == "off");
  baseline = number_of(d, "baseline").value_or(0);
  // The code is taken as sent, without a check against the known alignments.
  align = string_of(d, "align", "l");
  indentLeft = number_of(d, "indentLeft").value_or(0);
  indentRight = number_of(d, "indentRight").value_or(0);
  indentFirst = number_of(d, "indentFirst").value_or(0);
  spaceBefore = number_of(d, "spaceBefore").value_or(0);
  spaceAfter = number_of(d, "spaceAfter").value_or(0);
  hyphenate = flag_of(d, "hyphenate");
  hscale = rounded_of<int>(d, "hscale", 100);
  vscale = rounded_of<int>(d, "vscale", 100);
  underline = flag_of(d, "underline");
  strike = flag_of(d, "strike");
  superscript = flag_of(d, "superscript");
  subscript_ = flag_of(d, "subscript");
  caps = string_of(d, "caps", "none");

  underlineMixed = flag_of(d, "underlineMixed");
  strikeMixed = flag_of(d, "strikeMixed");
  scriptMixed = flag_of(d, "scriptMixed");
  capsMixed = flag_of(d, "capsMixed");
  baselineMixed = flag_of(d, "baselineMixed");
  trackingMixed = flag_of(d, "trackingMixed");
  familyMixed = flag_of(d, "familyMixed");
  sizeMixed = flag_of(d, "sizeMixed");
  alignMixed = flag_of(d, "alignMixed");
  bold = flag_of(d, "bold");
  italic = flag_of(d, "italic");
  boldMixed = flag_of(d, "boldMixed");
  italicMixed = flag_of(d, "italicMixed");
  variations = string_of(d, "variations", "");
  variationsMixed = flag_of(d, "variationsMixed");
  direction = string_of(d, "direction", "ltr");
  digits = string_of(d, "digits", "default");
  // An absent key means on here, whereas flag_of() alone would read it as off. A sent 0 or false
  // still turns ligatures off.
  liga = d.contains("liga") ? flag_of(d, "liga") : true;
  dlig = flag_of(d, "dlig");
  isText = flag_of(d, "isText");
  fill = string_of(d, "fill", "");
  fillMixed = flag_of(d, "fillMixed");
  sampleText = string_of(d, "sampleText", "");
}

void deliverTextAttrs(const nlohmann::json& dictionary, std::function<void(const WexoTextAttrs&)> receiver) {
  // The record is built while the closure is being made, so the dictionary need not outlive this
  // call. An empty receiver is allowed and skipped.
  platform::main_queue_post([attrs = WexoTextAttrs(dictionary), receiver = std::move(receiver)] {
    if (receiver) receiver(attrs);
  });
}

namespace {

// The tick's number carries no meaning; raising it by one makes the value differ, which is what
// its watchers can notice.
void raise_text_sel_tick() {
  WexoTextEditState& state = sharedTextEditState();
  state.text_sel_tick.set(state.text_sel_tick() + 1);
}

}  // namespace

bool sendTextCharOptions(const nlohmann::json& options, WexoEditorEngine& engine, std::string* error) {
  return engine.js_text_set_char_a(options, error);
}

void readTextAttrs(std::weak_ptr<WexoEditorEngine> engine, std::function<void(const WexoTextAttrs&)> receiver) {
  // The engine is held weakly while queued, so a waiting read does not keep it alive; the lock
  // holds it only for the call. Delivery posts once more, so the receiver runs on a later turn
  // than the question.
  platform::main_queue_post([engine = std::move(engine), receiver = std::move(receiver)] {
    std::shared_ptr<WexoEditorEngine> live = engine.lock();
    if (!live) return;
    live->js_text_get_attrs(
        [receiver](const nlohmann::json& attributes) { deliverTextAttrs(attributes, receiver); });
  });
}

void sendTextParaOptions(const nlohmann::json& options, WexoEditorEngine& engine) {
  engine.js_text_set_para_a(options);
  raise_text_sel_tick();
}

void sendTextParaOptions(const nlohmann::json& options, WexoEditorEngine& engine,
                         std::function<void(const WexoTextAttrs&)> receiver) {
  // The command goes to the engine before the read, so that the attributes are asked for after the
  // change.
  engine.js_text_set_para_a(options);
  engine.js_text_get_attrs([receiver = std::move(receiver)](const nlohmann::json& attributes) {
    deliverTextAttrs(attributes, receiver);
  });
  // Even if the engine answers at once, deliverTextAttrs() only queues the record, so on the main
  // thread the tick is raised before the receiver runs.
  raise_text_sel_tick();
}

}  // namespace brenlow
