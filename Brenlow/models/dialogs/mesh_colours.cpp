/*
 * Turns a fill colour into a seed and spreads that seed over a grid of mesh points as JSON.
 * meshSeedHex brings the accepted spellings to one hex form; meshColorGrid hands its seed straight
 * to rgbFromHex, then lightens it point by point. Neither function keeps state.
 */
#include "Brenlow/models/dialogs/mesh_colours.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/controls/colour_values.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "vector-engine/scene/colour_text.h"

namespace brenlow {

namespace {

std::string_view trim_blank_ends(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::string meshSeedHex(std::string_view colour) {
  const std::string_view trimmed = trim_blank_ends(colour);
  const std::string lower = lower_ascii(trimmed);
  // Hex and rgb forms go to the normaliser with their case untouched; anything else is looked up
  // as a colour name in lower case, so "Red" is found.
  if (trimmed.starts_with('#') || lower.starts_with("rgb")) return normalizedColorHex(trimmed);
  std::uint32_t rgb = 0;
  if (svgscene::css_named_color(lower, &rgb)) return hex_of_rgb(rgb);
  return "#000000";
}

nlohmann::json meshColorGrid(std::string_view seed, std::int64_t rows, std::int64_t columns,
                             WexoCreateGradientMeshDialog::Appearance appearance, double highlight) {
  using Appearance = WexoCreateGradientMeshDialog::Appearance;
  const WexoRgb base = rgbFromHex(seed);
  // A non-finite highlight would spread into every component, so it counts as 0 and the whole grid
  // keeps the seed colour.
  if (!std::isfinite(highlight)) highlight = 0;
  // The dialog caps its counts at 20; a caller past that still gets a
  // grid it can hold.
  const std::int64_t r_count = std::clamp<std::int64_t>(rows, 1, 1000);
  const std::int64_t c_count = std::clamp<std::int64_t>(columns, 1, 1000);
  nlohmann::json grid = nlohmann::json::array();
  for (std::int64_t i = 0; i <= r_count; ++i) {
    // The weight is 0 on the first and last row and rises to 1 halfway: four rows give 0, 0.5, 1,
    // 0.5, 0. An odd count has no middle line, so three rows peak at 2/3. The count is at least 1,
    // which keeps the division valid.
    const double w = 1 - std::abs(2.0 * static_cast<double>(i) / static_cast<double>(r_count) - 1);
    nlohmann::json row = nlohmann::json::array();
    for (std::int64_t j = 0; j <= c_count; ++j) {
      double a = 0;
      if (appearance != Appearance::flat) {
        // The product is 0 along the whole border and largest at the centre, so toCenter leaves
        // the border at the seed colour while the other mode gives it the full highlight.
        const double p = (1 - std::abs(2.0 * static_cast<double>(j) / static_cast<double>(c_count) - 1)) * w;
        a = appearance == Appearance::toCenter ? highlight * p : highlight * (1 - p);
      }
      // Moves a component the fraction a of its way to 1: 0.2 with 0.5 gives 0.6. The clamp
      // matters for highlights outside 0 to 1.
      const auto lighten = [a](double x) { return std::clamp(x + (1 - x) * a, 0.0, 1.0); };
      row.push_back({{"color", hexRGB(lighten(base.r), lighten(base.g), lighten(base.b))}, {"opacity", 1.0}});
    }
    grid.push_back(std::move(row));
  }
  return grid;
}

}  // namespace brenlow
