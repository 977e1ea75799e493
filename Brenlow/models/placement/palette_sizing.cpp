/*
 * Works out palette window sizes from content measurements and leaves applying them to the caller.
 * `palette_first_fit` starts from the content's own size, lets the size class and then the column
 * rule override it, and derives the window limits last, from the result.
 */
#include "Brenlow/models/placement/palette_sizing.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/palette-catalogue/palette_catalogue.h"

namespace brenlow {

bool fitting_size_counts(WexoSize fitting) { return fitting.width > 44 && fitting.height > 24; }

bool palette_size_differs(WexoSize a, WexoSize b) {
  return std::fabs(a.width - b.width) > 2 || std::fabs(a.height - b.height) > 2;
}

std::optional<WexoPaletteFirstFit> palette_first_fit(std::string_view name, WexoSize fitting, WexoSize current,
                                                     const std::optional<WexoRect>& visible,
                                                     std::span<const double> column_fitting_widths) {
  if (!fitting_size_counts(fitting)) return std::nullopt;
  const WexoPaletteSpec* spec = wexo_palette_spec(name);
  const bool tools = name == "Tools";
  const double own = tools ? fitting.width : fitting.width + 16;
  WexoPaletteFirstFit fit;
  fit.size = {name == "Control Palette" ? 900.0 : own, fitting.height};
  // A name without a catalogue entry is sized as a standard palette.
  const WexoPaletteSizeClass size_class = spec ? spec->size : WexoPaletteSizeClass::standard;
  if (size_class == WexoPaletteSizeClass::list) fit.size.height = std::clamp(current.height, 280.0, 1400.0);
  if (size_class == WexoPaletteSizeClass::wide) {
    fit.size.width = std::max(fit.size.width, current.width);
    // The content's own width outranks the screen: with fitting width 400 and current width 500, a
    // screen 450 wide gives 434, but one 410 wide still gives 416.
    if (visible) fit.size.width = std::min(fit.size.width, std::max(own, visible->width - 16));
    fit.size.height = std::clamp(current.height, 240.0, 2400.0);
  }
  if (spec && spec->column) {
    double narrowest = fitting.width;
    for (double other : column_fitting_widths) {
      // Widths that would not count as a fitting size are skipped: 220 here with others of 200 and
      // 30 gives 200 + 16 = 216.
      if (other > 44) narrowest = std::min(narrowest, other);
    }
    fit.size.width = narrowest + 16;
  }
  fit.content_min_width = fit.size.width;
  if (size_class == WexoPaletteSizeClass::list) {
    fit.minimum = WexoSize{fit.size.width, 280};
    fit.maximum = WexoSize{fit.size.width, 4000};
  } else if (size_class == WexoPaletteSizeClass::wide) {
    const double least = std::max(own, 360.0);
    fit.content_min_width = least;
    fit.minimum = WexoSize{least, 240};
    fit.maximum = WexoSize{12000, 4000};
  }
  return fit;
}

double palette_column_width(double shared_width, double fixed_content_width) {
  // A shared width of 216 and a fixed content of 230 give 246.
  return fixed_content_width > 0 ? std::max(shared_width, fixed_content_width + 16) : shared_width;
}

std::optional<double> palette_refit_height(double fitting_height, double frame_height) {
  if (!(fitting_height > 24) || std::fabs(frame_height - fitting_height) <= 2) return std::nullopt;
  return fitting_height;
}

}  // namespace brenlow
