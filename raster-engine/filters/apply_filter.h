#pragma once

// Destructive filters on a pixel layer: one filter with its arguments as
// one History step labelled with the filter's label, changing only what the
// selection (and an optional channel mask) lets through. Blurs work on
// colour premultiplied by alpha and grow a layer with transparent edges so
// that nothing is cut off; 16-bit documents filter their 16-bit twins when
// the filter has a 16-bit kernel.
//
// Main thread, with the document; the kernels spread over the worker pool
// and return before the next plane.

#include <cstdint>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/history/pixel_tx.h"

namespace photodoc::filters {

// The filter that ran last, as the raster model remembers it.
struct LastFilter {
  std::string filter_id;
  FilterArgs args;
};

// True when applied, or when there was nothing to do (an Offset by 0, 0; a
// selection that misses the layer): no step is made then. False with a
// sentence otherwise; a failed filter leaves the layer, its bounds and the
// History as they were. `args` carries the document's background and
// foreground bytes per channel.
bool apply_filter(DivuzDocument& doc, History& history, std::uint64_t layer_id, const std::string& filter_id,
                  const FilterArgs& args, std::string* error);

// The same inside an open transaction, which the caller commits on true
// and lets roll back on false. `allow_16bit` permits the 16-bit road.
bool apply_in_tx(DivuzDocument& doc, PixelTx& tx, PixelLayer* layer, const FilterSpec& spec, const FilterArgs& args,
                 bool allow_16bit, std::string* error);

// Runs the remembered filter again; "no filter has been applied yet" when
// nothing is remembered.
bool apply_last_filter(DivuzDocument& doc, History& history, std::uint64_t layer_id, const LastFilter& remembered,
                       std::string* error);

}  // namespace photodoc::filters
