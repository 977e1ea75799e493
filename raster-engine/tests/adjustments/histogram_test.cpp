// Layer histograms, their statistics, Equalize and the automatic midpoint of
// Brightness/Contrast, which all count through the same core.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster-engine/adjustments/brightness_contrast.h"
#include "raster-engine/adjustments/equalize.h"
#include "raster-engine/adjustments/histogram.h"
#include "raster-engine/tests/adjustment_fixtures.h"

namespace photodoc::pixel_ops {
namespace {

using testing::AdjustScene;

// Gives plane p the p-th value of the list. The list must not be longer than the number of planes,
// as the index is not checked; planes beyond a shorter list keep what the fixture gave them.
void fill(AdjustScene& s, std::initializer_list<int> values) {
  std::size_t p = 0;
  for (int v : values) s.layer().planes[p++].fill(static_cast<std::uint8_t>(v));
}

TEST(Histogram, counts_and_statistics_of_a_layer) {
  AdjustScene s(Mode::Grayscale, 8, 10, 10);
  fill(s, {37});
  Histogram h;
  // Channel -1 asks for the layer as a whole, which for Grayscale is its single plane. The false
  // leaves the selection out of account.
  ASSERT_TRUE(histogram(*s.doc, s.id, -1, false, &h));
  EXPECT_EQ(h.total, 100u);
  EXPECT_EQ(h.bins[37], 100u);
  EXPECT_EQ(h.median, 37);
  EXPECT_EQ(h.mean, 37);
  EXPECT_EQ(h.deviation, 0);

  // The record h is used again, so the total of 100 from the first call must be replaced, not
  // added to.
  AdjustScene one(Mode::Grayscale, 8, 1, 1);
  fill(one, {9});
  ASSERT_TRUE(histogram(*one.doc, one.id, 0, false, &h));
  EXPECT_EQ(h.total, 1u);
  EXPECT_EQ(h.deviation, 0) << "a single pixel has no deviation";
}

TEST(Histogram, rgb_composite_counts_each_pixel_once_and_the_channel_sum_three_times) {
  AdjustScene s(Mode::RGB, 8, 4, 5);
  fill(s, {255, 0, 0});
  // The bins are left uninitialised on purpose of the checks: layer_histogram has to clear them
  // before it counts, here and on each later call.
  std::uint64_t counts[256];
  bool empty = true;
  ASSERT_TRUE(layer_histogram(*s.doc, s.layer(), -1, true, false, counts, &empty));
  EXPECT_FALSE(empty);
  // Pure red has luminance (30 * 255 + 50) / 100 = 77, and the layer has 4 * 5 = 20 pixels.
  EXPECT_EQ(counts[77], 20u);
  ASSERT_TRUE(layer_histogram(*s.doc, s.layer(), -1, false, false, counts, &empty));
  // With the composite flag off, the three planes are added into one histogram: 20 red samples at
  // 255, and 20 green plus 20 blue samples at 0.
  EXPECT_EQ(counts[255], 20u);
  EXPECT_EQ(counts[0], 40u);
  ASSERT_TRUE(layer_histogram(*s.doc, s.layer(), 0, true, false, counts, &empty));
  EXPECT_EQ(counts[255], 20u) << "a given channel counts that plane";
}

TEST(Histogram, indexed_documents_count_colour_table_values) {
  AdjustScene s(Mode::Indexed, 8, 2, 3);
  fill(s, {10});  // r 10, g 245, b 69
  Histogram h;
  ASSERT_TRUE(histogram(*s.doc, s.id, -1, false, &h));
  // Pixels hold indices, so the bin comes from the table colour, not from 10: 15564 / 100 = 155,
  // for all 2 * 3 pixels.
  EXPECT_EQ(h.bins[(30 * 10 + 59 * 245 + 11 * 69 + 50) / 100], 6u);
  std::uint64_t counts[256];
  bool empty = false;
  // Without the composite flag each pixel adds one count for the red, green and blue of its table
  // entry, so six pixels give 18 counts in all.
  ASSERT_TRUE(layer_histogram(*s.doc, s.layer(), -1, false, false, counts, &empty));
  EXPECT_EQ(counts[10], 6u);
  EXPECT_EQ(counts[245], 6u);
  EXPECT_EQ(counts[69], 6u);
}

TEST(Histogram, the_selection_limits_what_is_counted) {
  AdjustScene s(Mode::Grayscale, 8, 10, 10);
  fill(s, {50});
  s.layer().planes[0].fill_rect({0, 0, 2, 10}, 200);
  Selection& sel = s.doc->selection;
  sel.bounds = {0, 0, 4, 10};
  // A mask value of 128 is counted and 127 is not, so coverage is cut at the half and not used as
  // a weight.
  sel.mask = Plane8::allocate(4, 10, 128);
  sel.mask->fill_rect({0, 0, 1, 10}, 127);  // the first row is out
  Histogram h;
  ASSERT_TRUE(histogram(*s.doc, s.id, -1, true, &h));
  // Rows 0 and 1 hold 200, but row 0 is masked out, which leaves 10 pixels. Rows 2 and 3 give 20
  // pixels at 50. The mean is (10 * 200 + 20 * 50) / 30 = 100, against 80 for the whole layer.
  EXPECT_EQ(h.bins[200], 10u);
  EXPECT_EQ(h.bins[50], 20u);
  EXPECT_EQ(brightness_mean(*s.doc, s.id, true), 100);
  EXPECT_EQ(brightness_mean(*s.doc, s.id, false), (20 * 200 + 80 * 50) / 100);

  // The mask was sized for the 4 by 10 bounds, so it is dropped before the bounds change.
  sel.mask.reset();
  sel.bounds = {50, 50, 60, 60};
  ASSERT_TRUE(histogram(*s.doc, s.id, -1, true, &h)) << "a selection beside the layer is not a failure";
  EXPECT_EQ(h.total, 0u);
  // A mean of 0 would be a valid black layer, so -1 stands for no counted pixels, and below for an
  // unknown layer as well.
  EXPECT_EQ(brightness_mean(*s.doc, s.id, true), -1);
}

TEST(Histogram, layers_that_cannot_be_counted_fail_with_a_zero_record) {
  AdjustScene s(Mode::Grayscale, 8);
  Histogram h;
  // A stale total is planted so that clearing on failure can be seen.
  h.total = 5;
  EXPECT_FALSE(histogram(*s.doc, 999, -1, false, &h));
  EXPECT_EQ(h.total, 0u);
  // A Grayscale layer has channel 0 and no channel 1.
  EXPECT_FALSE(histogram(*s.doc, s.id, 1, false, &h));
  EXPECT_EQ(brightness_mean(*s.doc, 999, false), -1);
}

TEST(Histogram, summaries_report_which_values_exist) {
  std::uint32_t bins[256] = {};
  // Level 300 is clamped to 255, yet the record stays invalid because no pixel was counted.
  HistogramLevelInfo info = histogram_level_info(bins, 300);
  EXPECT_EQ(info.level, 255);
  EXPECT_EQ(info.count, 0);
  EXPECT_EQ(info.share, 0);
  EXPECT_FALSE(info.valid);
  bins[10] = 3;
  bins[20] = 1;
  info = histogram_level_info(bins, 10);
  EXPECT_TRUE(info.valid);
  EXPECT_EQ(info.count, 3);
  // Shares are in hundredths of a percent: 3 of 4 pixels is 75.00, held as 7500.
  EXPECT_EQ(info.share, 7500);
  // Level -1 asks for no level, so that count is absent while the mean (3 * 10 + 20) / 4 = 12.5 is
  // still given.
  const HistogramSummary s = histogram_summary(bins, -1);
  EXPECT_FALSE(s.has_level_count);
  EXPECT_EQ(s.mean_x100, 1250);
}

TEST(Equalize, spreads_the_counted_levels_over_the_whole_range) {
  AdjustScene s(Mode::Grayscale, 8, 4, 5);
  s.layer().planes[0].fill(50);
  // Rows 0 and 1 become 200 and rows 2 and 3 stay at 50, ten pixels each. The lowest counted level
  // must land on 0 and the highest on 255.
  s.layer().planes[0].fill_rect({0, 0, 2, 5}, 200);
  ASSERT_TRUE(equalize(*s.doc, s.history, s.id, false));
  EXPECT_EQ(s.history.undo_label(), "Equalize");
  EXPECT_EQ(s.layer().planes[0].row(0)[0], 255);
  EXPECT_EQ(s.layer().planes[0].row(3)[4], 0);
}

TEST(Equalize, flat_layers_and_missed_selections_add_no_step) {
  AdjustScene flat(Mode::RGB, 8);
  // With one level in the histogram there is no range to spread, so the call succeeds without a
  // change.
  fill(flat, {90, 90, 90});
  EXPECT_TRUE(equalize(*flat.doc, flat.history, flat.id, false));
  EXPECT_TRUE(flat.history.steps.empty());
  AdjustScene missed(Mode::Grayscale, 8);
  missed.doc->selection.bounds = {100, 100, 110, 110};
  // The selection limits the count under both settings, so a selection beside the layer leaves
  // nothing to equalize even when the whole layer may change.
  for (bool only : {true, false}) EXPECT_TRUE(equalize(*missed.doc, missed.history, missed.id, only));
  EXPECT_TRUE(missed.history.steps.empty());
  std::string err;
  EXPECT_FALSE(equalize(*missed.doc, missed.history, 999, false, &err));
  EXPECT_EQ(err, "Equalize: the histogram could not be read");
}

TEST(Equalize, the_selection_chooses_what_is_counted_and_what_changes) {
  for (bool selection_only : {true, false}) {
    AdjustScene s(Mode::Grayscale, 8, 4, 4);
    s.layer().planes[0].fill(100);
    s.layer().planes[0].fill_rect({0, 0, 1, 2}, 10);
    s.doc->selection.bounds = {0, 0, 2, 2};  // counts 2 at 10 and 2 at 100
    // Both runs count inside the selection, so 10 goes to 0 and 100 to 255. The flag decides where
    // that table is applied: pixel (3, 3) lies outside and keeps 100 when it is true, but becomes
    // 255 when it is false.
    ASSERT_TRUE(equalize(*s.doc, s.history, s.id, selection_only));
    EXPECT_EQ(s.layer().planes[0].row(0)[0], 0);
    EXPECT_EQ(s.layer().planes[0].row(1)[1], 255);
    EXPECT_EQ(s.layer().planes[0].row(3)[3], selection_only ? 100 : 255) << selection_only;
  }
}

TEST(Equalize, cmyk_changes_all_four_planes_by_the_cyan_table) {
  AdjustScene s(Mode::CMYK, 8, 2, 2);
  for (Plane8& p : s.layer().planes) p.fill(100);
  // Cyan now has one pixel at 20 and three at 100, so its table sends 20 to 0 and 100 to 255. The
  // second and third planes are flat and would not change by a table of their own, yet they must
  // reach 255 too.
  s.layer().planes[0].row(0)[0] = 20;
  s.layer().planes[3].row(0)[0] = 20;
  ASSERT_TRUE(equalize(*s.doc, s.history, s.id, false));
  for (const Plane8& p : s.layer().planes) EXPECT_EQ(p.row(1)[1], 255);
  EXPECT_EQ(s.layer().planes[0].row(0)[0], 0);
  EXPECT_EQ(s.layer().planes[3].row(0)[0], 0);
}

TEST(BrightnessContrast, an_automatic_midpoint_pivots_at_the_mean_of_the_selection) {
  AdjustScene s(Mode::Grayscale, 8, 4, 4);
  s.layer().planes[0].fill(200);
  s.layer().planes[0].fill_rect({0, 0, 2, 2}, 60);
  s.doc->selection.bounds = {0, 0, 2, 2};
  // The -1 in third place asks for the automatic midpoint. The selected pixels average 60, so
  // contrast leaves them alone; the whole layer averages (4 * 60 + 12 * 200) / 16 = 165, and a
  // pivot there would move them.
  ASSERT_TRUE(brightness_contrast(*s.doc, s.history, s.id, {0, 50, -1, -1}));
  EXPECT_EQ(s.layer().planes[0].row(0)[0], 60) << "the selection's mean stays where it is";
  EXPECT_EQ(s.history.undo_label(), "Brightness/Contrast");
  AdjustScene none(Mode::Grayscale, 8);
  // With the first two settings at 0 nothing changes, even though the third is set to 3.
  EXPECT_TRUE(brightness_contrast(*none.doc, none.history, none.id, {0, 0, 3, -1}));
  EXPECT_TRUE(none.history.steps.empty());
}

}  // namespace
}  // namespace photodoc::pixel_ops
