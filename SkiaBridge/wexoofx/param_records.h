#pragma once

// The translation between parameter records and what the interface sees:
// described or live parameters as WexoOFXParam records, and interface value
// arrays (numbers, or strings for texts and choice labels) applied to a
// parameter instance. No plug-in code runs and no lock is taken here.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SkiaBridge/values/WexoOFXParam.h"
#include "SkiaBridge/wexoofx/effect.h"

namespace wexoofx {

// The description dictionaries, in parameter order; `current` lists live
// values, otherwise the declared defaults.
std::vector<nlohmann::json> param_dictionaries(const std::vector<std::unique_ptr<Param>>& params, bool current);
std::vector<skiabridge::WexoOFXParam> param_records(const std::vector<std::unique_ptr<Param>>& params, bool current);
// True when a value changed; choice texts that match nothing add a line to
// `rejected` and change nothing.
bool apply_values(Param& param, const nlohmann::json& values, std::vector<std::string>* rejected = nullptr);

}  // namespace wexoofx
