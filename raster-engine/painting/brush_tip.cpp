/*
 * Renders brush tips as coverage bytes, from a formula, from another tip or from image pixels.
 * Makers get a zeroed raster and its stroke point from tip_of and then fill in the bytes.
 * RoundShape holds the one sampling rule for round tips, shared by the single-pixel query and the
 * whole-tip renderer. Rescaling goes back to that rule when the recipe is procedural and otherwise
 * averages the old raster by area. No state is kept between calls, and a refused request shows as
 * an empty tip, false or a TipExtraction code.
 */
#include "raster-engine/painting/brush_tip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/worker_pool.h"

namespace photodoc {

namespace {

// Halves round away from zero, so 127.5 gives 128. The clamp comes before the cast because
// converting an out-of-range double to a byte is undefined.
std::uint8_t clamp_byte(double v) {
  const double r = std::round(v);
  return static_cast<std::uint8_t>(std::clamp(r, 0.0, 255.0));
}

BrushTip tip_of(std::int32_t rows, std::int32_t cols, std::int32_t centre_row, std::int32_t centre_col) {
  BrushTip tip;
  tip.rows = rows;
  tip.cols = cols;
  tip.centre_row = centre_row;
  tip.centre_col = centre_col;
  tip.bytes.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0);
  return tip;
}

// Source span [a, b) of output cell i when n source cells map to m output cells.
void cell_span(std::int32_t i, std::int32_t n, std::int32_t m, double& a, double& b) {
  // Mapping 3 source cells to 2 gives [0, 1.5) and [1.5, 3). One cell's end is computed by the
  // same expression as the next one's start, so the spans leave no gap and no overlap.
  a = static_cast<double>(i) * n / m;
  b = static_cast<double>(i + 1) * n / m;
}

}  // namespace

namespace {

// The round tip's shape, with the trigonometry of its angle done once.
struct RoundShape {
  // r is the radius along the tip's own long axis, m the radius across it, h the hardness as a
  // fraction, s and c the sine and cosine of the angle. Roundness is held to at least 1 percent,
  // which keeps m above zero for the division in coverage.
  double r, m, h, s, c;
  RoundShape(std::int32_t diameter, std::int32_t hardness, std::int32_t roundness, double angle)
      : r(diameter / 2.0),
        m(r * std::min(std::max(roundness, 1), 100) / 100.0),
        h(std::min(std::max(hardness, 0), 100) / 100.0),
        s(std::sin(angle * std::numbers::pi / 180.0)),
        c(std::cos(angle * std::numbers::pi / 180.0)) {}

  // Averages a 4 x 4 grid of samples inside the pixel. Each one is measured from the tip's centre,
  // turned into the ellipse's axes and scaled so that its edge lies at distance 1.
  std::uint8_t coverage(std::int32_t row, std::int32_t col) const {
    static constexpr double kOffsets[4] = {0.125, 0.375, 0.625, 0.875};
    double v[16];
    for (int k = 0; k < 16; ++k) {
      const double y = row + kOffsets[k / 4] - r;
      const double x = col + kOffsets[k % 4] - r;
      const double a = (x * c + y * s) / r;
      const double b = (y * c - x * s) / m;
      const double q = std::sqrt(a * a + b * b);
      // Beyond the edge nothing is covered and within the hardness radius all is. Between them a
      // half cosine falls from 1 to 0: with hardness 50 a sample at q = 0.75 is halfway and counts
      // 0.5. At full hardness the second case takes every remaining sample, so 1 - h is not zero
      // when it divides.
      if (q >= 1) {
        v[k] = 0;
      } else if (h >= 1 || q <= h) {
        v[k] = 1;
      } else {
        v[k] = 0.5 * (1 + std::cos(std::numbers::pi * (q - h) / (1 - h)));
      }
    }
    // Summed smallest first, so that pixels whose samples are the same
    // numbers in another order (mirror images) add them alike.
    std::sort(v, v + 16);
    double sum = 0;
    for (double x : v) sum += x;
    return clamp_byte(sum * 255.0 / 16.0);
  }
};

}  // namespace

std::uint8_t round_tip_coverage(std::int32_t diameter, std::int32_t hardness, std::int32_t roundness, std::int32_t row,
                                std::int32_t col, double angle) {
  if (diameter < 1) return 0;
  // A one-pixel tip is full whatever its hardness; sampling it would lose the pixel's corners.
  // make_round_tip has the same special case, and the two must agree.
  if (diameter == 1) return 255;
  return RoundShape(diameter, hardness, roundness, angle).coverage(row, col);
}

bool make_round_tip(std::int32_t diameter, std::int32_t hardness, std::int32_t roundness, BrushTip& out,
                    std::int32_t largest, double angle) {
  out = BrushTip{};
  if (diameter < 1 || diameter > largest) return false;
  out = tip_of(diameter, diameter, diameter / 2, diameter / 2);
  if (diameter == 1) {
    out.bytes[0] = 255;
    return true;
  }
  // A pixel's 4 x 4 samples are those of its image turned half way about
  // the centre, negated; without an angle, of its mirror images across the
  // middle row and column too, and of the diagonal one for a circle. Only
  // one of each set is computed; rows in bands.
  const RoundShape shape(diameter, hardness, roundness, angle);
  const std::int32_t d = diameter;
  // Rounded up so that an odd diameter includes its middle row: 7 gives rows 0 to 3, and the half
  // turn fills 6 down to 3.
  const std::int32_t half = (d + 1) / 2;
  // Exact comparison is intended. An angle of 180 has a cosine of -1 and takes the half-turn path,
  // which holds for any angle.
  const bool mirrors = shape.s == 0 && shape.c == 1;
  const bool circle = mirrors && shape.m == shape.r;
  std::uint8_t* bytes = out.bytes.data();
  auto put = [&](std::int32_t i, std::int32_t j, std::uint8_t v) { bytes[static_cast<std::size_t>(i) * d + j] = v; };
  // Bands may run at the same time without locks, because each set of mirror images is written
  // from just one (i, j), even where the images fall in another band's rows. For a circle of
  // diameter 7 only the 10 pixels with i <= j < 4 are computed out of 49.
  platform::parallel_bands(half, 8, 0, [&](int first, int last) {
    for (std::int32_t i = first; i < last; ++i) {
      const std::int32_t end = mirrors ? half : d;
      for (std::int32_t j = circle ? i : 0; j < end; ++j) {
        const std::uint8_t v = shape.coverage(i, j);
        put(i, j, v);
        put(d - 1 - i, d - 1 - j, v);
        if (mirrors) {
          put(i, d - 1 - j, v);
          put(d - 1 - i, j, v);
        }
        if (circle) {
          put(j, i, v);
          put(d - 1 - j, d - 1 - i, v);
          put(j, d - 1 - i, v);
          put(d - 1 - j, i, v);
        }
      }
    }
  });
  return true;
}

BrushTip make_solid_tip(std::int32_t rows, std::int32_t cols) {
  if (rows < 1 || cols < 1) return BrushTip{};
  BrushTip tip = tip_of(rows, cols, rows / 2, cols / 2);
  std::fill(tip.bytes.begin(), tip.bytes.end(), 255);
  return tip;
}

bool make_builtin_tip(std::int32_t n, BrushTip& out) {
  out = BrushTip{};
  if (n >= 1 && n <= 10) {
    // Soft rounds with odd sides from 1 to 19, so there is a true middle pixel. The Gaussian is
    // cut to 0 outside radius R: for n = 3, R is 2.5, the middle of a side (d2 = 4) gets 20 and a
    // corner (d2 = 8) gets 0.
    const std::int32_t side = 2 * n - 1;
    out = tip_of(side, side, n - 1, n - 1);
    const double R = n - 0.5;
    for (std::int32_t i = 0; i < side; ++i) {
      for (std::int32_t j = 0; j < side; ++j) {
        const double di = i - n + 1;
        const double dj = j - n + 1;
        const double d2 = di * di + dj * dj;
        out.bytes[static_cast<std::size_t>(i) * side + j] =
            d2 <= R * R ? clamp_byte(std::exp(-4 * d2 / (R * R)) * 255) : 0;
      }
    }
    return true;
  }
  if (n >= 11 && n <= 14) {
    // Soft squares with sides 7, 9, 11 and 13. Coverage falls in equal steps by ring, d being the
    // larger of the row and column distances: n = 11 gives 255, 191, 128 and 64 from the centre
    // outwards.
    const std::int32_t side = 2 * n - 15;
    const std::int32_t b = side / 2;
    out = tip_of(side, side, b, b);
    for (std::int32_t i = 0; i < side; ++i) {
      for (std::int32_t j = 0; j < side; ++j) {
        const std::int32_t d = std::max(std::abs(i - b), std::abs(j - b));
        out.bytes[static_cast<std::size_t>(i) * side + j] = clamp_byte((b + 1 - d) * 255.0 / (b + 1));
      }
    }
    return true;
  }
  if (n >= 15 && n <= 24) {
    // Lines one pixel wide, of length 3 to 11 in steps of 2: 15 to 19 stand upright, 20 to 24 lie
    // flat. As one side is 1, the single index k serves both directions. Length 3 gives 43, 255,
    // 43.
    const bool vertical = n <= 19;
    const std::int32_t len = vertical ? 2 * n - 27 : 2 * n - 37;
    const std::int32_t b = len / 2;
    out = vertical ? tip_of(len, 1, b, 0) : tip_of(1, len, 0, b);
    const double w = b + 0.5;
    for (std::int32_t k = 0; k < len; ++k) {
      const double d = k - b;
      out.bytes[static_cast<std::size_t>(k)] = clamp_byte(std::exp(-4 * d * d / (w * w)) * 255);
    }
    return true;
  }
  return false;
}

BrushTip rescale_tip(const BrushTip& tip, const TipRecipe& recipe, std::int32_t diameter) {
  const std::int32_t D = std::max(1, diameter);
  if (recipe.procedural) {
    BrushTip out;
    // D is passed as the limit too, so the size check cannot refuse it. The old raster is not read
    // on this path.
    make_round_tip(D, recipe.hardness, recipe.roundness, out, D, recipe.angle);
    return out;
  }
  if (!tip.valid()) return tip;
  const std::int32_t M = std::max(tip.rows, tip.cols);
  if (D == M) return tip;
  const double f = static_cast<double>(D) / M;
  const std::int32_t nr = std::max(1, static_cast<std::int32_t>(std::round(f * tip.rows)));
  const std::int32_t nc = std::max(1, static_cast<std::int32_t>(std::round(f * tip.cols)));
  // The centre is rounded apart from the size and can land outside: a 2 x 2 tip with centre 1
  // scaled to 1 x 1 rounds to 1, which is held to 0.
  const std::int32_t cr = std::min(std::max(0, static_cast<std::int32_t>(std::round(f * tip.centre_row))), nr - 1);
  const std::int32_t cc = std::min(std::max(0, static_cast<std::int32_t>(std::round(f * tip.centre_col))), nc - 1);
  BrushTip out = tip_of(nr, nc, cr, cc);
  for (std::int32_t i = 0; i < nr; ++i) {
    double r0, r1;
    cell_span(i, tip.rows, nr, r0, r1);
    for (std::int32_t j = 0; j < nc; ++j) {
      double c0, c1;
      cell_span(j, tip.cols, nc, c0, c1);
      double sum = 0;
      double weight = 0;
      // Each source pixel counts by the area it shares with the output cell. Going from 3 columns
      // to 2, the first cell weighs column 0 by 1 and column 1 by 0.5, so 255 and 0 give 170.
      // Dividing by the summed weight keeps a solid tip solid.
      for (std::int32_t sr = static_cast<std::int32_t>(std::floor(r0)); sr < tip.rows && sr < r1; ++sr) {
        const double wr = std::min(r1, sr + 1.0) - std::max(r0, static_cast<double>(sr));
        if (wr <= 0) continue;
        for (std::int32_t sc = static_cast<std::int32_t>(std::floor(c0)); sc < tip.cols && sc < c1; ++sc) {
          const double wc = std::min(c1, sc + 1.0) - std::max(c0, static_cast<double>(sc));
          if (wc <= 0) continue;
          sum += wr * wc * tip.at(sr, sc);
          weight += wr * wc;
        }
      }
      out.bytes[static_cast<std::size_t>(i) * nc + j] = weight > 0 ? clamp_byte(sum / weight) : 0;
    }
  }
  return out;
}

std::int32_t spacing_px(std::int32_t rows, std::int32_t cols, std::int32_t percent) {
  // A tip 7 wide at 25 percent gives 1.75, hence 2. The final minimum of 1 keeps a stroke moving
  // when the product rounds to 0.
  const double px = std::round(std::max(rows, cols) * static_cast<double>(std::max(1, percent)) / 100.0);
  return std::max(1, static_cast<std::int32_t>(px));
}

TipExtraction extract_brush_tip(const std::uint8_t* const planes[3], std::int32_t channels, bool luminance,
                                std::int32_t rows, std::int32_t cols, std::int64_t stride,
                                std::vector<std::uint8_t>& bytes, std::int32_t& out_rows, std::int32_t& out_cols) {
  if (planes == nullptr || planes[0] == nullptr || channels < 1 || rows < 1 || cols < 1) return TipExtraction::nothing;
  const bool luma = channels >= 3 && luminance && planes[1] != nullptr && planes[2] != nullptr;
  auto grey = [&](std::int32_t r, std::int32_t c) -> std::uint8_t {
    const std::int64_t at = r * stride + c;
    if (!luma) return planes[0][at];
    // The weights add up to 100, so pure white stays exactly 255. Rounding also lets near-white
    // through as white: with red and green at 255, blue from 251 up still gives 255 and stays out
    // of the box.
    return static_cast<std::uint8_t>((30 * planes[0][at] + 59 * planes[1][at] + 11 * planes[2][at] + 50) / 100);
  };
  // The box starts inside out, so the first dark pixel sets all four sides and bottom stays -1
  // when there is none.
  std::int32_t top = rows, left = cols, bottom = -1, right = -1;
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) {
      if (grey(r, c) == 255) continue;
      top = std::min(top, r);
      bottom = std::max(bottom, r);
      left = std::min(left, c);
      right = std::max(right, c);
    }
  }
  if (bottom < 0) return TipExtraction::nothing;
  const std::int32_t h = bottom - top + 1;
  const std::int32_t w = right - left + 1;
  // Tested before anything is written: the three outputs keep their old contents unless the result
  // is done.
  if (h > kMaxSampledTipSide || w > kMaxSampledTipSide) return TipExtraction::too_large;
  bytes.assign(static_cast<std::size_t>(h) * static_cast<std::size_t>(w), 0);
  for (std::int32_t r = 0; r < h; ++r) {
    for (std::int32_t c = 0; c < w; ++c) bytes[static_cast<std::size_t>(r) * w + c] = 255 - grey(top + r, left + c);
  }
  out_rows = h;
  out_cols = w;
  return TipExtraction::done;
}

}  // namespace photodoc
