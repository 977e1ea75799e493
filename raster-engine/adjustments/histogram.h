#pragma once

// Histograms of a layer's channels, optionally only under the selection,
// and the statistics the Histogram palette shows.

#include <cstdint>

#include "raster-engine/document/divuz_document.h"

namespace photodoc::pixel_ops {

struct Histogram {
  std::uint32_t bins[256] = {};  // saturated at 4294967295
  std::uint64_t total = 0;
  double mean = 0;
  double median = 0;
  double deviation = 0;  // sample standard deviation (n - 1)
};

// The counting core. Region: the layer's bounds, cut to the selection when
// `selection_only` and something is selected (pixels under a mask byte
// below 128 are left out); an empty cut sets *empty and succeeds. A negative
// channel on an RGB layer counts the luminance (`composite`) or each of the
// three planes; Indexed documents count the colour table's values of each
// index; other negative channels count plane 0. False when the layer has no
// planes or `channel` is beyond them.
bool layer_histogram(const DivuzDocument& document, const PixelLayer& layer, std::int32_t channel, bool composite,
                     bool selection_only, std::uint64_t* counts, bool* empty);

// The histogram of one channel (negative: the composite of an RGB layer or
// an Indexed document) with its statistics. False, with a zero record and
// no sentence, when the layer cannot be counted; a region that meets no
// pixel gives a zero record and true.
bool histogram(const DivuzDocument& document, std::uint64_t layer_id, std::int32_t channel, bool selection_only,
               Histogram* out);

// Fills total, mean, median and deviation from the bins already in `out`.
void fill_histogram_stats(Histogram* out);

// The record of `histogram`, counting a negative channel of an RGB layer or
// an Indexed document as the composite only when `composite` is set (else
// as the sum of the channels).
bool count_histogram(const DivuzDocument& document, std::uint64_t layer_id, std::int32_t channel, bool composite,
                     bool selection_only, Histogram* out);
// The same for a layer held anywhere (a composite that is not in the
// document), read with the document's mode, colour table and selection.
bool count_layer_histogram(const DivuzDocument& document, const PixelLayer& layer, std::int32_t channel,
                           bool composite, bool selection_only, Histogram* out);

}  // namespace photodoc::pixel_ops
