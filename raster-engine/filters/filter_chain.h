#pragma once

// Filter Gallery chains applied to a pixel layer's pixels: every enabled
// effect in order, each on the result of the one before, as one History
// step. Either every effect succeeds and the step is committed, or the
// layer (bounds included) and the History stay as they were.
//
// Main thread, with the document.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/filter_effect.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::filters {

// True exactly when `id` begins with "host:": an effect the application
// renders itself, not a catalogue filter.
bool is_host_effect(const std::string& id);

// True when the chain was applied or had nothing to apply (empty, all
// disabled, or nothing the filters would change); no step is made then.
// An enabled entry whose id the catalogue lacks, or a host effect, fails the
// whole chain with a sentence naming it, before anything changes. `label`
// names the step ("Filter Gallery" when empty).
bool apply_filter_chain(DivuzDocument& doc, History& history, std::uint64_t layer_id,
                        const std::vector<FilterEffect>& chain, const std::string& label, std::string* error);

}  // namespace photodoc::filters
