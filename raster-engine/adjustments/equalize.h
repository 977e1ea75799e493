#pragma once

// Equalize: the layer's values (or those under the selection) spread evenly
// over 0..255 by their cumulative counts, and the histogram summaries shown
// beside it.

#include <cstdint>
#include <string>

#include "raster-engine/adjustments/histogram.h"
#include "raster-engine/adjustments/histogram_stats.h"
#include "raster-engine/adjustments/table_road.h"

namespace photodoc::pixel_ops {

using HistogramSummary = HistogramStats;

struct HistogramLevelInfo {
  std::int32_t level = 0;   // the asked level clamped to 0..255
  std::int64_t count = 0;   // pixels at the level (0 when not valid)
  std::int32_t share = 0;   // share at or below the level in 1/10000 (0 when not valid)
  bool valid = false;       // both values valid
};

// One step "Equalize". With a selection the table comes from the selected
// pixels and changes only them (`selection_only`) or the whole layer. Fails
// with "Equalize: the histogram could not be read" when the layer cannot be
// counted; a flat or empty count adds no step.
bool equalize(DivuzDocument& document, History& history, std::uint64_t layer_id, bool selection_only,
              std::string* err = nullptr);
// The channel-sum histogram Equalize works from; false, with a zero record,
// when the layer cannot be counted.
bool equalize_histogram(const DivuzDocument& document, std::uint64_t layer_id, std::int32_t channel,
                        bool use_selection, Histogram* out);
// The equalization table three times; false when it is the identity.
bool equalize_tables(const Histogram& histogram, TableSet* out);

HistogramSummary histogram_summary(const std::uint32_t* bins, std::int32_t level);
HistogramLevelInfo histogram_level_info(const std::uint32_t* bins, std::int32_t level);

}  // namespace photodoc::pixel_ops
