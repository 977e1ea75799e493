#pragma once

// The parameter text of an adjustment layer: one JSON object naming the
// kind, the document mode and the kind's own keys, written from the values
// the adjustment dialogs return and read back into their configurations
// when a layer is opened again. Readers never fail: what they cannot read
// gives the defaults of a new layer.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/adjustments/adjustment_records.h"

namespace brenlow {

// {"kind", "mode", then every entry of `params`, which wins on a clash};
// empty bytes when it cannot be written.
std::vector<std::uint8_t> adjustmentArgsJSON(const std::string& kind, int mode, const nlohmann::json& params);

// Every band of the mode (at least four rows, default bands after the
// record's), six numbers each: black, gray, white, low, high, gamma.
std::vector<std::uint8_t> levelsBandRows(const WexoLevelsValues& values, int mode, std::size_t bandCount);
// One row per curve; a mode without a composite stores [0, 0, 255, 255] first.
std::vector<std::uint8_t> curvesParamsJSON(const WexoCurvesValues& values, bool hasComposite, int mode);
std::vector<std::uint8_t> hueSaturationParamsJSON(const WexoHueSaturationValues& values, int mode);
std::vector<std::uint8_t> brightnessContrastParamsJSON(std::int64_t brightness, std::int64_t contrast,
                                                       std::int64_t mean, int mode);
std::vector<std::uint8_t> colorBalanceParamsJSON(const std::vector<std::vector<std::int64_t>>& levels, bool preserve,
                                                 int mode);
std::vector<std::uint8_t> selectiveColorParamsJSON(const std::vector<std::vector<std::int64_t>>& adjust, bool relative,
                                                   int mode);

// The stored bytes as a JSON object; a null value when they are not one.
nlohmann::json adjustmentParamsObject(const std::vector<std::uint8_t>& bytes);

// Exactly `count` bands: rows of six numbers or more, then default bands.
std::vector<WexoAdjLevelsBandValue> levelsBandValues(const nlohmann::json& params, std::size_t count);
// Exactly `count` curves; without a composite the stored first row is dropped.
std::vector<std::vector<WexoCurvePoint>> curveBands(const nlohmann::json& params, bool hasComposite,
                                                    std::size_t count);
// The dialogs' configurations of a stored layer (title and range as a new layer's).
WexoHueSaturationConfiguration hueSaturationConfiguration(const nlohmann::json& params);
// `mean` stays when the parameters hold none.
WexoBrightnessContrastConfiguration brightnessContrastConfiguration(const nlohmann::json& params, std::int64_t mean);
WexoColorBalanceConfiguration colorBalanceConfiguration(const nlohmann::json& params);
// Nine rows of four amounts, and the method (relative when not stored).
std::vector<std::vector<std::int64_t>> selectiveColorAdjust(const nlohmann::json& params);
bool selectiveColorRelative(const nlohmann::json& params);

}  // namespace brenlow
