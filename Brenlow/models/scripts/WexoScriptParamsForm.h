#pragma once

// What the Script Parameters dialog shows and writes, apart from its
// widgets: the count line, the range hint and the stepper of number fields.

#include <string>
#include <utility>

#include "Brenlow/models/scripts/WexoScriptParams.h"

namespace brenlow {

std::string script_params_count_line(std::size_t count);
// "" without bounds; "max 2.5", "min 5", or "0 – 1".
std::string script_param_range_hint(const WexoScriptParam& param);
// The stepper's lower and upper end.
std::pair<double, double> script_param_stepper_range(const WexoScriptParam& param);
// The value text after one step of `delta` (+1 or -1) from `text`.
std::string script_param_step(const std::string& text, const WexoScriptParam& param, int delta);
// The option a choice field shows for the value: the first equal one
// ignoring case, else the first.
std::size_t script_param_choice_index(const std::string& value, const WexoScriptParam& param);

}  // namespace brenlow
