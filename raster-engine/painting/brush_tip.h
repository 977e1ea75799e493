#pragma once

// Brush tip rasters: the round tip with hardness, roundness and angle, the
// solid square, the built-in shapes, rescaling to another diameter, dab
// spacing, and the sampled tip that Define Brush takes from image pixels.
// All pure functions of their arguments; out-parameters are replaced.

#include <cstdint>
#include <vector>

namespace photodoc {

// Coverage bytes row by row (255 full), with the pixel that sits on the
// stroke point. Valid when rows, cols >= 1 and bytes holds rows x cols.
struct BrushTip {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::int32_t centre_row = 0;
  std::int32_t centre_col = 0;
  std::vector<std::uint8_t> bytes;

  bool valid() const {
    return rows >= 1 && cols >= 1 &&
           bytes.size() == static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  }
  std::uint8_t at(std::int32_t r, std::int32_t c) const {
    return bytes[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)];
  }
};

// How a tip was made, so the engine can render it again at another size.
struct TipRecipe {
  bool procedural = false;  // a round tip from the fields below
  std::int32_t diameter = 7;
  std::int32_t hardness = 100;
  double angle = 0;
  std::int32_t roundness = 100;
};

inline constexpr std::int32_t kMaxRoundTipDiameter = 300;

// One byte of the round tip at (row, col): 16 samples of a cosine falloff
// from the hardness radius to the ellipse's edge.
std::uint8_t round_tip_coverage(std::int32_t diameter, std::int32_t hardness, std::int32_t roundness, std::int32_t row,
                                std::int32_t col, double angle);
// False (empty tip) unless 1 <= diameter <= largest.
bool make_round_tip(std::int32_t diameter, std::int32_t hardness, std::int32_t roundness, BrushTip& out,
                    std::int32_t largest, double angle);
BrushTip make_solid_tip(std::int32_t rows, std::int32_t cols);
// Shapes 1 to 24: soft rounds, soft squares, vertical and horizontal lines.
bool make_builtin_tip(std::int32_t shape_id, BrushTip& out);
// The tip at diameter max(1, diameter): rendered again from a procedural
// recipe, otherwise area-averaged; an invalid tip comes back as a copy.
BrushTip rescale_tip(const BrushTip& tip, const TipRecipe& recipe, std::int32_t diameter);
// max(1, round(max(rows, cols) * max(1, percent) / 100)).
std::int32_t spacing_px(std::int32_t rows, std::int32_t cols, std::int32_t percent);

enum class TipExtraction : std::int32_t { done = 0, nothing = 1, too_large = 2 };
inline constexpr std::int32_t kMaxSampledTipSide = 64;

// Define Brush's sampled tip: 255 minus the grey of each pixel (the 30/59/11
// luminance of three planes when asked, else the first plane), cut to the
// box of pixels that are not white.
TipExtraction extract_brush_tip(const std::uint8_t* const planes[3], std::int32_t channels, bool luminance,
                                std::int32_t rows, std::int32_t cols, std::int64_t stride,
                                std::vector<std::uint8_t>& bytes, std::int32_t& out_rows, std::int32_t& out_cols);

}  // namespace photodoc
