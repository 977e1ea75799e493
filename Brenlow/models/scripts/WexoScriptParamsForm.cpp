/*
 * Computes the texts and steps of the parameter form from a WexoScriptParam, without keeping
 * state. Numbers are read and written with script_number and script_number_text, and a step moves
 * within script_param_stepper_range before the declared bounds are applied once more.
 */
#include "Brenlow/models/scripts/WexoScriptParamsForm.h"

#include <cctype>
#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

std::string bound_text(double v) { return script_number_text(v); }

std::string lowered(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string script_params_count_line(std::size_t count) {
  if (count == 1) return "This script asks for 1 parameter.";
  return "This script asks for " + std::to_string(count) + " parameters.";
}

std::string script_param_range_hint(const WexoScriptParam& p) {
  // An infinite or not-a-number bound is treated as absent, so it never shows in the hint.
  const bool lo = p.minValue && std::isfinite(*p.minValue), hi = p.maxValue && std::isfinite(*p.maxValue);
  if (lo && hi) return bound_text(*p.minValue) + " \u2013 " + bound_text(*p.maxValue);
  if (hi) return "max " + bound_text(*p.maxValue);
  if (lo) return "min " + bound_text(*p.minValue);
  return {};
}

std::pair<double, double> script_param_stepper_range(const WexoScriptParam& p) {
  double lower = p.minValue && std::isfinite(*p.minValue) ? *p.minValue : -1000000;
  double upper = p.maxValue && std::isfinite(*p.maxValue) ? *p.maxValue : 1000000;
  // Keeps the range non-empty, as std::clamp needs: bounds 5 and 5 give 5 to 6.
  if (!(lower < upper)) upper = lower + 1;
  return {lower, upper};
}

std::string script_param_step(const std::string& text, const WexoScriptParam& p, int delta) {
  std::string trimmed = text;
  while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.erase(0, 1);
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
  std::optional<double> current = script_number(trimmed);
  // Unreadable or non-finite text steps from the default, and from 0 if that fails too.
  if (!current || !std::isfinite(*current)) current = script_number(p.defaultValue);
  double v = current && std::isfinite(*current) ? *current : 0;
  const auto [lower, upper] = script_param_stepper_range(p);
  v = std::clamp(v + delta, lower, upper);
  // Undoes the widening of an empty range: with both bounds 5, a step up reaches 6 and returns to
  // 5.
  if (p.minValue && !(v >= *p.minValue)) v = *p.minValue;
  if (p.maxValue && !(v < *p.maxValue)) v = *p.maxValue;
  // Only the number kind keeps a fraction: "1.5" plus 1 gives "2.5", but "3" for an integer.
  if (p.kind == WexoScriptParamKind::number && v != std::floor(v)) return script_number_text(v);
  return script_number_text(std::round(v));
}

// An empty option list also gives 0, so check the list before using the result as an index.
std::size_t script_param_choice_index(const std::string& value, const WexoScriptParam& p) {
  for (std::size_t i = 0; i < p.options.size(); ++i) {
    if (lowered(p.options[i]) == lowered(value)) return i;
  }
  return 0;
}

}  // namespace brenlow
