// The request of Isolate Background as the tool's arguments give it and as
// a recorded step stores it.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Brenlow/models/nuvra/WexoAIFilterKind.h"
#include "Brenlow/models/nuvra/WexoAIFilterRunner.h"

namespace brenlow::nuvra {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 127 become where char is signed.
std::string isolate_lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A text, or a number by its text; else none.
std::optional<std::string> isolate_text(const nlohmann::json& arguments, const char* key) {
  // The object test comes first because a key lookup makes sense only on a JSON object; arguments
  // of another shape count as having no keys.
  if (!arguments.is_object() || !arguments.contains(key)) return std::nullopt;
  const nlohmann::json& v = arguments[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return v.dump();
  return std::nullopt;
}

// JSON true and false, or a number (not 0 is true).
std::optional<bool> isolate_flag(const nlohmann::json& arguments, const char* key) {
  if (!arguments.is_object() || !arguments.contains(key)) return std::nullopt;
  const nlohmann::json& v = arguments[key];
  if (v.is_boolean()) return v.get<bool>();
  // So 0 gives false, while 1 and 0.5 both give true.
  if (v.is_number()) return v.get<double>() != 0;
  return std::nullopt;
}

std::optional<std::int64_t> isolate_integer(const nlohmann::json& arguments, const char* key) {
  if (!arguments.is_object() || !arguments.contains(key) || !arguments[key].is_number()) return std::nullopt;
  const double v = arguments[key].get<double>();
  // The bounds sit just inside the 64-bit range, about 9.22e18 either way, because casting a
  // double outside it is undefined. NaN and infinity are turned away here too.
  if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18) return std::nullopt;
  // The cast cuts toward zero: 4.9 becomes 4 and -0.5 becomes 0.
  return static_cast<std::int64_t>(v);
}


}  // namespace

// Reads each argument on its own, so one that is missing or of the wrong type doesn't disturb the
// others.
WexoAIIsolateRequest WexoAIIsolateRequest::fromToolArgs(const nlohmann::json& arguments) {
  WexoAIIsolateRequest r;
  if (const auto raw = isolate_text(arguments, "source")) {
    const std::string s = isolate_lowered(*raw);
    // Another word matches neither test and leaves the source at its default.
    if (s == "selection") r.source = WexoAIIsolateSource::selection;
    if (s == "text") r.source = WexoAIIsolateSource::text;
  }
  if (arguments.is_object() && arguments.contains("prompt") && arguments["prompt"].is_string())
    r.prompt = arguments["prompt"].get<std::string>();
  r.refine = isolate_flag(arguments, "refine").value_or(false);
  // A radius of 0 becomes 1 and 50 becomes 20; without a usable number the default stays.
  if (const auto radius = isolate_integer(arguments, "radius")) r.radius = std::clamp<std::int64_t>(*radius, 1, 20);
  r.invert = isolate_flag(arguments, "invert").value_or(false);
  if (arguments.is_object() && arguments.contains("output") && arguments["output"].is_string()) {
    if (const auto output = isolateOutputFromRaw(isolate_lowered(arguments["output"].get<std::string>()))) r.output = *output;
  }
  if (arguments.is_object() && arguments.contains("combine") && arguments["combine"].is_string()) {
    const std::string c = isolate_lowered(arguments["combine"].get<std::string>());
    // The word "replace" is passed over here, as an unknown word is, and leaves the default in
    // place.
    for (const WexoDivuzCombineInfo& row : divuzCombines())
      if (c == row.raw && c != "replace") r.combine = row.combine;
  }
  if (const auto most = isolate_integer(arguments, "max_candidates")) r.maxCandidates = std::clamp<std::int64_t>(*most, 1, 3);
  return r;
}

// Writes the prompt and the combine mode only in the cases that use them: a text source and a
// selection output.
nlohmann::json WexoAIIsolateRequest::toolArguments() const {
  nlohmann::json args = {{"source", rawOf(source)}, {"refine", refine}, {"radius", radius}, {"invert", invert},
                         {"output", rawOf(output)}};
  if (source == WexoAIIsolateSource::text) args["prompt"] = prompt;
  if (output == WexoAIIsolateOutput::selection) args["combine"] = rawOf(combine);
  return args;
}

}  // namespace brenlow::nuvra
