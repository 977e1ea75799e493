/*
 * Fits the shared one-number dialog to Posterize, supplying its starting count, range, preset keys
 * and the validator for typed text.
 */
#include "Brenlow/models/dialogs/WexoPosterizeDialog.h"

#include "Brenlow/models/adjustments/adjustment_validation.h"

namespace brenlow {

// The base is built before configuration_, so levels is read before the configuration is moved
// away.
WexoPosterizeDialog::WexoPosterizeDialog(WexoPosterizeConfiguration configuration, Closures closures)
    : WexoSingleLevelDialog(configuration.levels,
                            {2, 255, kPresetControl, "levels",
                             [](std::string_view text, std::int64_t* levels, std::string* sentence) {
                               return validatePosterizeText(text, levels, sentence);
                             }},
                            std::move(closures)),
      configuration_(std::move(configuration)) {}

}  // namespace brenlow
