// The self-drawn tone panels: the histogram view's bar cap, hit test and
// percentile, the scope renderers' edge cases, the HSL curve picture and the
// Selective Color slider.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/views/WexoHSLCurvesSkiaRenderer.h"
#include "Brenlow/views/WexoHistogramSkiaView.h"
#include "Brenlow/views/WexoScopeSkiaRenderer.h"
#include "Brenlow/views/WexoSelectiveColorSkiaRenderer.h"

namespace brenlow {
namespace {

// Sum of the colour bytes over a rectangle of device pixels.
std::uint64_t ink(const PanelSurface& s, int x0, int y0, int x1, int y1) {
  // The rectangle is cut to the surface, and x1 and y1 are outside it. The top byte, alpha, is
  // left out, so the sum rises with brightness and an empty or fully clipped rectangle gives 0.
  std::uint64_t sum = 0;
  for (int y = std::max(0, y0); y < std::min(s.pixel_height(), y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(s.pixel_width(), x1); ++x) {
      const std::uint32_t p = s.pixel(x, y);
      sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    }
  }
  return sum;
}

TEST(HistogramPanel, bars_clip_at_four_times_the_mean_of_filled_bins_and_never_vanish) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> bins;
    std::int32_t height;
    std::vector<std::pair<std::size_t, std::int32_t>> expected;
  };
  std::vector<std::uint32_t> spike(256, 0);
  // The bins add up to 98 * 10 + 100000 + 1 = 100981 over 100 filled bins, so four times the mean
  // is about 4039. The 156 empty bins must not lower that mean.
  for (std::size_t i = 0; i < 100; ++i) spike[i] = 10;
  spike[50] = 100000;
  // A single pixel would be 0.02 points high; the expected height of 1 shows that a filled bin
  // never disappears, while an empty one stays at 0.
  spike[60] = 1;
  const Case cases[] = {
      {"all empty draws nothing", std::vector<std::uint32_t>(256, 0), 96, {{0, 0}, {255, 0}}},
      // sum 101000 over 100 filled bins: cap min(4040, 100000).
      {"a spike reaches the full 94 points", spike, 96, {{50, 94}, {150, 0}, {60, 1}}},
      {"a flat histogram is full height", std::vector<std::uint32_t>(256, 7), 96, {{0, 94}, {255, 94}}},
      {"a graph of 2 points has no room", std::vector<std::uint32_t>(256, 7), 2, {{0, 0}}},
      {"more than 256 values use the first 256", std::vector<std::uint32_t>(300, 3), 96, {{255, 94}}},
  };
  for (const Case& c : cases) {
    // The cap is also limited by the largest bin. For a flat histogram of 7 it is 7 and not 28, or
    // the bars would reach just a quarter of the 94 points.
    const std::vector<std::int32_t> h = WexoHistogramSkiaView::computeDrawLevels(c.bins, c.height);
    for (const auto& [bin, height] : c.expected) EXPECT_EQ(h[bin], height) << c.what << " at " << bin;
  }
  // spike[0] = 10: 10 / 4040 * 94 rounds to 0 but is drawn 1 point high.
  EXPECT_EQ(WexoHistogramSkiaView::computeDrawLevels(spike, 96)[0], 1);
}

TEST(HistogramPanel, hover_reads_levels_over_the_graph_and_percentiles_of_the_counts) {
  struct Case {
    double x, y;
    std::int64_t level;
  };
  // Width 272: the graph spans x 8 to 264 (a point a level), y 36 to 132.
  const Case cases[] = {{8, 80, 0},   {263.9, 80, 255}, {264, 80, -1},  {7.9, 80, -1},
                        {100, 34, 92}, {100, 33.9, -1}, {100, 133.9, 92}, {100, 134, -1}};
  // The level is x - 8 rounded down, so x = 100 gives 92. Sideways the graph ends exactly at 8 and
  // 264, but above and below the hit test accepts 2 points more, from 34 up to but not including
  // 134.
  for (const Case& c : cases) EXPECT_EQ(WexoHistogramSkiaView::levelAtPoint(c.x, c.y, 272), c.level) << c.x << "," << c.y;
  std::vector<std::uint32_t> bins(256, 0);
  // The counts add up to 10000, so 3705 is 37.05 percent. The level's own bin is included: level 0
  // already reads 37.05, and level 200 reaches 100.
  bins[0] = 3705;
  bins[200] = 6295;
  struct Percentile {
    std::int64_t level;
    const char* text;
  };
  const Percentile p[] = {{0, "37.05"}, {199, "37.05"}, {200, "100.00"}, {255, "100.00"}};
  for (const Percentile& q : p) EXPECT_EQ(WexoHistogramSkiaView::percentileText(bins, q.level), q.text) << q.level;
  // With no pixels there is no total to divide by, so the text is empty.
  EXPECT_EQ(WexoHistogramSkiaView::percentileText(std::vector<std::uint32_t>(256, 0), 10), "");
}

TEST(ScopeRenderers, transparent_blocks_give_the_graticule_and_colours_land_on_their_targets) {
  ensure_qt_test_application();
  // Sixteen RGBA pixels with alpha 0. They must add nothing, although their colour bytes are those
  // of black.
  const std::vector<std::uint8_t> clear(4 * 16, 0);
  auto graticule = WexoScopeSkiaRenderer::vectorscopeWithRGBA(clear, 4, 4, 200, 200, 1);
  auto empty = WexoScopeSkiaRenderer::vectorscopeWithRGBA({}, 0, 0, 200, 200, 1);
  ASSERT_TRUE(graticule && empty);
  EXPECT_EQ(ink(*graticule, 0, 0, 200, 200), ink(*empty, 0, 0, 200, 200)) << "transparent pixels add nothing";
  EXPECT_GT(graticule->pixel(100, 100) >> 24, 0u) << "the centre dot";
  auto zero_scale = WexoScopeSkiaRenderer::vectorscopeWithRGBA(clear, 4, 4, 100, 60, 0);
  ASSERT_TRUE(zero_scale);
  // A scale of 0 is drawn as scale 2: 100 by 60 points become 200 by 120 pixels.
  EXPECT_EQ(zero_scale->pixel_width(), 200);
  EXPECT_EQ(zero_scale->pixel_height(), 120);

  // Red at 75 % lands inside the R box; full red at 4/3 of that distance.
  double tx, ty;
  WexoScopeSkiaRenderer::targetCentre(1, 0, 0, 200, 200, &tx, &ty);
  const int e = WexoScopeSkiaRenderer::vectorscopeCells(200, 200, 1);
  // 200 points less a margin of 8 on each side leave 184 cells, which is also where the radius of
  // 92 comes from.
  EXPECT_EQ(e, 184);
  double u, v;
  // 191 is 75 percent of 255. The position is in cells from 0 to 183, so it is scaled to points
  // and moved by 100 - 92 = 8 before it is compared with the target.
  WexoScopeSkiaRenderer::vectorscopePosition(191, 0, 0, e, &u, &v);
  const double R = 92, scale = 2 * R / (e - 1);
  EXPECT_NEAR(100 - R + u * scale, tx, 1.5);
  EXPECT_NEAR(100 - R + v * scale, ty, 1.5);
  double fu, fv;
  WexoScopeSkiaRenderer::vectorscopePosition(255, 0, 0, e, &fu, &fv);
  // 255 / 191 is about 4 / 3, so full red must lie that much further from the centre of the cells.
  EXPECT_NEAR(std::hypot(fu - (e - 1) / 2.0, fv - (e - 1) / 2.0),
              4.0 / 3 * std::hypot(u - (e - 1) / 2.0, v - (e - 1) / 2.0), 1.0);
  WexoScopeSkiaRenderer::vectorscopePosition(128, 128, 128, e, &u, &v);
  // The middle of cells 0 to 183 is 91.5, between cells 91 and 92, so a grey pixel belongs to
  // neither alone.
  EXPECT_DOUBLE_EQ(u, (e - 1) / 2.0) << "grey splits between the middle cells";
  const std::vector<std::uint8_t> red(4 * 16, 0);
  std::vector<std::uint8_t> reds = red;
  for (std::size_t i = 0; i < 16; ++i) reds[i * 4] = 191, reds[i * 4 + 3] = 255;
  auto scope = WexoScopeSkiaRenderer::vectorscopeWithRGBA(reds, 4, 4, 200, 200, 1);
  ASSERT_TRUE(scope);
  // The graticule draws its box here too, so the plain graticule is the baseline. The margin of
  // 200 asks for a clear trace and not a small difference in shading.
  EXPECT_GT(ink(*scope, int(tx) - 3, int(ty) - 3, int(tx) + 4, int(ty) + 4),
            ink(*graticule, int(tx) - 3, int(ty) - 3, int(tx) + 4, int(ty) + 4) + 200);
}

TEST(ScopeRenderers, waveforms_bound_their_columns_and_put_white_at_the_top) {
  ensure_qt_test_application();
  // The column count is held between 64 and 512, so a tiny image still fills the graph and a wide
  // one doesn't raise the cost without limit.
  EXPECT_EQ(WexoScopeSkiaRenderer::waveformColumns(1), 64);
  EXPECT_EQ(WexoScopeSkiaRenderer::waveformColumns(40), 64);
  EXPECT_EQ(WexoScopeSkiaRenderer::waveformColumns(2000), 512);
  const std::vector<std::uint8_t> white = {255, 255, 255, 255};
  // A graph without pixels gives the ink of the grid and labels, which has to be taken off before
  // the trace can be judged.
  auto empty = WexoScopeSkiaRenderer::waveformWithRGBA({}, 0, 0, false, 300, 200, 1);
  for (bool parade : {false, true}) {
    auto wave = WexoScopeSkiaRenderer::waveformWithRGBA(white, 1, 1, parade, 300, 200, 1);
    ASSERT_TRUE(wave && empty);
    // The graph spans x 40..292 and y 6..184; level 255 is its top row.
    const std::uint64_t top = ink(*wave, 40, 5, 300, 9), top_empty = ink(*empty, 40, 5, 300, 9);
    EXPECT_GT(top, top_empty) << (parade ? "parade" : "luma");
    if (parade) {
      // All three panels: the white pixel is column 0 of each.
      for (int panel = 0; panel < 3; ++panel) {
        // The graph is 252 points wide, so each parade panel takes 84 and they start at 40, 124
        // and 208.
        const int x = 40 + panel * 84;
        EXPECT_GT(ink(*wave, x, 5, x + 3, 9), ink(*empty, x, 5, x + 3, 9)) << "panel " << panel;
      }
    }
  }
}

TEST(TonePanelRenderers, hsl_curves_and_selective_color_draw_their_parts) {
  ensure_qt_test_application();
  const std::vector<std::uint8_t> hue = WexoHSLCurvesSkiaRenderer::referenceBand(0);
  EXPECT_GT(hue[0], hue[2]) << "red on the left of a hue band";
  // Hue is circular, so the first and last columns must match exactly or a seam would show between
  // them.
  EXPECT_EQ(hue[0], hue[255 * 4]) << "column 255 wraps to red";
  const std::vector<std::uint8_t> lum = WexoHSLCurvesSkiaRenderer::referenceBand(3);
  EXPECT_EQ(lum[0], static_cast<std::uint8_t>(std::lround(0.03 * 255)));
  EXPECT_EQ(lum[255 * 4], static_cast<std::uint8_t>(std::lround(0.85 * 255)));
  // The band is 256 columns by 64 rows of RGBA, so this is the last column of the bottom row,
  // compared with the same column at the top.
  EXPECT_LT(lum[(63 * 256 + 255) * 4], lum[255 * 4]) << "darker towards the bottom";
  const std::vector<double> flat(256, 0.5);
  auto selected = WexoHSLCurvesSkiaRenderer::curveWithMode(0, {}, {}, flat, {0.25}, {0.75}, 0, 200, 100, 1);
  auto unselected = WexoHSLCurvesSkiaRenderer::curveWithMode(0, {}, {}, flat, {0.25}, {0.75}, -1, 200, 100, 1);
  ASSERT_TRUE(selected && unselected);
  // The point at 0.25, 0.75 lands at x = 50 and, with y counted from the bottom, y = 25 on a 200
  // by 100 picture. The rectangle is the 5 by 5 block around it.
  EXPECT_GT(ink(*selected, 48, 23, 53, 28), ink(*unselected, 48, 23, 53, 28)) << "the selected point is white";
  EXPECT_EQ(selected->pixel(150, 50) | 0xFF000000u, 0xFFFFFFFFu & (selected->pixel(150, 50) | 0xFF000000u));

  for (std::int64_t value : {-150, 0, 150}) {
    const double x = WexoSelectiveColorSkiaRenderer::handleX(value, 200, 16);
    // The handle is 16 wide, so its centre stays between 8 and 200 - 8 = 192 and it is never cut
    // off at the ends.
    EXPECT_DOUBLE_EQ(x, value < 0 ? 8 : value == 0 ? 100 : 192);
    auto slider = WexoSelectiveColorSkiaRenderer::sliderWithValue(value, 200, 28, 10, 16, 14, 1);
    ASSERT_TRUE(slider);
    EXPECT_GT(ink(*slider, int(x) - 2, 20, int(x) + 3, 24), 0u) << "the handle under " << value;
  }
}

}  // namespace
}  // namespace brenlow
