#pragma once

// A raster brush: a round tip, a built-in shape or a sampled tip made by
// Define Brush, and the tip each of them renders to.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/painting/brush_tip.h"

namespace photodoc {

class DivuzDocument;

struct BrushSpec {
  std::int32_t diameter = 7;   // round tip, 1 to 300; otherwise the tip's larger side
  std::int32_t hardness = 100;  // percent
  std::int32_t spacing = 25;    // percent of the tip's larger side
  double angle = 0;             // degrees
  std::int32_t roundness = 100;  // percent; below 1 counts as 1
  bool builtin = true;
  std::int32_t shape_id = 4;  // 1 to 24
  std::vector<std::uint8_t> tip_bytes;  // sampled tip, row by row
  std::int32_t tip_rows = 0;
  std::int32_t tip_cols = 0;
  std::string name;

  bool has_sampled_tip() const {
    return tip_rows >= 1 && tip_cols >= 1 &&
           tip_bytes.size() == static_cast<std::size_t>(tip_rows) * static_cast<std::size_t>(tip_cols);
  }
};

// The built-in shape, else the sampled tip (centre ((rows - 1) / 2,
// cols / 2)), else the round tip; false with a sentence and an empty tip.
bool builtin_brush_tip(const BrushSpec& spec, BrushTip& tip, std::string* error = nullptr);
// The 24 built-in brushes in shape-id order, with their display names.
std::vector<BrushSpec> builtin_brush_names();
std::int32_t brush_spacing_px(const BrushSpec& spec, const BrushTip& tip);
// A sampled brush from the dark pixels of the active layer inside the
// selection's bounds. Changes nothing in the document; `spec` is replaced
// only on success.
bool define_brush(const DivuzDocument& document, BrushSpec& spec, std::string* error = nullptr);

}  // namespace photodoc
