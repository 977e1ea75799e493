/*
 * Turns brush settings into the tip that is stamped, and makes new brush settings from selected
 * pixels. A tip comes from a table of built-in shapes, from sampled bytes held in the settings, or
 * from a computed round shape, tried in that order. The table is filled once on first use and
 * shared by the tip lookup and the preset list. Defining a brush reads the active layer under the
 * selection and stores the extracted bytes, which the tip lookup later takes as a sampled tip.
 */
#include "raster-engine/painting/brush_spec.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/divuz_document.h"

namespace photodoc {

namespace {

constexpr std::int32_t kBuiltinCount = 24;

const std::array<BrushTip, kBuiltinCount>& builtin_table() {
  static std::array<BrushTip, kBuiltinCount> table;
  static std::once_flag once;
  // Threads arriving together wait for one fill. Ids start at 1 and slots at 0, hence the id - 1
  // here and at each lookup.
  std::call_once(once, [] {
    for (std::int32_t id = 1; id <= kBuiltinCount; ++id) make_builtin_tip(id, table[static_cast<std::size_t>(id - 1)]);
  });
  return table;
}

}  // namespace

bool builtin_brush_tip(const BrushSpec& spec, BrushTip& tip, std::string* error) {
  // Cleared first, so nothing of an earlier tip is left when the shape id or diameter is refused.
  tip = BrushTip{};
  if (spec.builtin) {
    if (spec.shape_id < 1 || spec.shape_id > kBuiltinCount ||
        !builtin_table()[static_cast<std::size_t>(spec.shape_id - 1)].valid()) {
      return refuse(error, "unknown built-in brush shape " + std::to_string(spec.shape_id));
    }
    tip = builtin_table()[static_cast<std::size_t>(spec.shape_id - 1)];
    return true;
  }
  if (spec.has_sampled_tip()) {
    tip.rows = spec.tip_rows;
    tip.cols = spec.tip_cols;
    // For even sizes the centre rounds up in rows and right in columns: a 6 × 6 tip has its centre
    // at row 2, column 3, a 5 × 5 one at 2, 2.
    tip.centre_row = (spec.tip_rows - 1) / 2;
    tip.centre_col = spec.tip_cols / 2;
    tip.bytes = spec.tip_bytes;
    return true;
  }
  if (spec.diameter < 1 || spec.diameter > kMaxRoundTipDiameter) {
    return refuse(error, "brush diameter must be 1 … " + std::to_string(kMaxRoundTipDiameter));
  }
  return make_round_tip(spec.diameter, spec.hardness, spec.roundness, tip, kMaxRoundTipDiameter, spec.angle);
}

std::vector<BrushSpec> builtin_brush_names() {
  std::vector<BrushSpec> out;
  for (std::int32_t id = 1; id <= kBuiltinCount; ++id) {
    const BrushTip& tip = builtin_table()[static_cast<std::size_t>(id - 1)];
    // A shape that could not be made is left out of the list, and builtin_brush_tip refuses its
    // id.
    if (!tip.valid()) continue;
    BrushSpec spec;
    spec.diameter = std::max(tip.rows, tip.cols);
    // The id ranges here and in the names below must follow the order of shapes in the table; 11
    // to 14 are the squares.
    spec.hardness = id >= 11 && id <= 14 ? 100 : 0;
    spec.spacing = 25;
    spec.angle = 0;
    spec.roundness = 100;
    spec.builtin = true;
    spec.shape_id = id;
    if (id <= 10) {
      spec.name = "Soft Round " + std::to_string(spec.diameter);
    } else if (id <= 14) {
      spec.name = "Square " + std::to_string(spec.diameter);
    } else if (id <= 19) {
      spec.name = "Vertical Line " + std::to_string(tip.rows);
    } else {
      spec.name = "Horizontal Line " + std::to_string(tip.cols);
    }
    out.push_back(std::move(spec));
  }
  return out;
}

std::int32_t brush_spacing_px(const BrushSpec& spec, const BrushTip& tip) {
  // Uses the size of the tip itself, because a sampled or built-in tip need not match the diameter
  // in the settings.
  return spacing_px(tip.rows, tip.cols, spec.spacing);
}

bool define_brush(const DivuzDocument& document, BrushSpec& spec, std::string* error) {
  if (document.mode == Mode::Bitmap || document.mode == Mode::Indexed) {
    return refuse(error, "Define Brush is not available in Bitmap or Indexed mode");
  }
  const IRect sel = document.selection.bounds;
  if (sel.empty()) return refuse(error, "Define Brush needs a selection");
  const Layer* layer = document.layers.find(document.active_layer);
  const auto* pixel = layer != nullptr && layer->is_pixel() ? static_cast<const PixelLayer*>(layer) : nullptr;
  if (pixel == nullptr || pixel->planes.empty() || !pixel->planes[0].has_data()) {
    return refuse(error, "Define Brush needs an active pixel layer");
  }
  // The selection may reach beyond the layer, so the rectangle is cut to pixels that exist.
  const IRect rect = intersect(sel, pixel->bounds);
  if (rect.empty()) return refuse(error, "the selection does not touch the active layer");

  // RGB with three filled planes is read as luminance; otherwise the first plane alone supplies
  // the density.
  const bool luminance = document.mode == Mode::RGB && pixel->planes.size() >= 3 && pixel->planes[1].has_data() &&
                         pixel->planes[2].has_data();
  const std::int32_t channels = luminance ? 3 : 1;
  // From document to plane coordinates: a rectangle starting at row 120 on a layer whose top is
  // 100 begins at plane row 20.
  const std::int32_t r0 = rect.top - pixel->bounds.top;
  const std::int32_t c0 = rect.left - pixel->bounds.left;
  // Held in 64 bits so that the row offset cannot overflow on large layers. The same stride serves
  // all the planes read.
  const std::int64_t stride = pixel->planes[0].stride;
  const std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
  for (std::int32_t i = 0; i < channels; ++i) {
    planes[i] = pixel->planes[static_cast<std::size_t>(i)].data + r0 * stride + c0;
  }
  std::vector<std::uint8_t> bytes;
  std::int32_t rows = 0, cols = 0;
  const TipExtraction got =
      extract_brush_tip(planes, channels, luminance, rect.height(), rect.width(), stride, bytes, rows, cols);
  if (got == TipExtraction::too_large) {
    return refuse(error, "Brush too large: the selection's dark area must fit in 64 × 64 pixels");
  }
  if (got != TipExtraction::done) return refuse(error, "the selection is entirely white (no density)");

  BrushSpec made;
  made.diameter = std::max(rows, cols);
  made.hardness = 100;
  // The one setting carried over from the caller's brush; a spacing below 1 becomes 25.
  made.spacing = spec.spacing >= 1 ? spec.spacing : 25;
  made.angle = 0;
  made.roundness = 100;
  made.builtin = false;
  made.shape_id = 4;
  made.tip_bytes = std::move(bytes);
  made.tip_rows = rows;
  made.tip_cols = cols;
  made.name = "Custom";
  // Replaced at the very end, so a refusal leaves the caller's brush unchanged.
  spec = std::move(made);
  return true;
}

}  // namespace photodoc
