/*
 * Counts a layer's values, derives one equalization table from the counts and sends it through
 * apply_tables as a single step. Counting and table building are separate calls, so each can be
 * used without editing the document. The summaries at the end read the same kind of 256-bin
 * histogram, widened to the 64-bit counts that the statistics take.
 */
#include "raster-engine/adjustments/equalize.h"

#include <algorithm>
#include <limits>

#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc::pixel_ops {

namespace {

void widen(const std::uint32_t* bins, std::uint64_t* counts) { std::copy(bins, bins + 256, counts); }

}  // namespace

bool equalize_histogram(const DivuzDocument& document, std::uint64_t layer_id, std::int32_t channel,
                        bool use_selection, Histogram* out) {
  // Passing false for `composite` makes an RGB layer with a negative channel sum its three planes
  // instead of counting luminance: a pixel of 10, 20, 30 adds one to each of those bins.
  return count_histogram(document, layer_id, channel, false, use_selection, out);
}

bool equalize_tables(const Histogram& histogram, TableSet* out) {
  std::uint64_t counts[256];
  widen(histogram.bins, counts);
  std::uint8_t table[256];
  const bool changes = equalize_table_u8(counts, table);
  *out = uniform_tables(table);
  return changes;
}

bool equalize(DivuzDocument& document, History& history, std::uint64_t layer_id, bool selection_only,
              std::string* err) {
  const bool has_selection = !document.selection.bounds.empty();
  // The same channel goes to the count and to apply_tables, so the table acts on the planes it was
  // derived from.
  const std::int32_t channel = tonal_plane_for_mode(document.mode);
  Histogram h;
  if (!equalize_histogram(document, layer_id, channel, has_selection, &h)) {
    set_error(err, "Equalize: the histogram could not be read");
    return false;
  }
  // A count of zero, as when the selection misses the layer, is a success without a step.
  if (h.total == 0) return true;
  TableSet tables;
  if (!equalize_tables(h, &tables)) return true;
  // The last argument is true only when a selection supplied the counts but the change is meant
  // for the whole layer.
  return apply_tables(document, history, layer_id, tables, "Equalize", err, channel, has_selection && !selection_only);
}

HistogramSummary histogram_summary(const std::uint32_t* bins, std::int32_t level) {
  std::uint64_t counts[256];
  widen(bins, counts);
  return histogram_stats(counts, static_cast<std::uint32_t>(level));
}

HistogramLevelInfo histogram_level_info(const std::uint32_t* bins, std::int32_t level) {
  HistogramLevelInfo info;
  // Clamping comes before histogram_summary casts the level to unsigned, where -1 would turn into
  // 4294967295.
  info.level = std::clamp(level, 0, 255);
  const HistogramSummary s = histogram_summary(bins, info.level);
  if (s.has_level_count && s.level_count <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    info.count = static_cast<std::int64_t>(s.level_count);
  if (s.has_percentile) info.share = s.percentile_x100;
  info.valid = s.has_level_count && s.has_percentile;
  return info;
}

}  // namespace photodoc::pixel_ops
