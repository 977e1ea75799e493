/*
 * Checks the size arithmetic behind the size dialogs and the queries for opaque and selected
 * bounds. The first four tests feed tables of plain numbers to functions that need no document.
 * The last two build a document and change it step by step, so each expectation there rests on the
 * changes made above it and the order of the statements matters. Rectangles are written top, left,
 * bottom, right, with the last two exclusive.
 */
#include "raster-engine/geometry/document_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace photodoc {
namespace {

TEST(Units, names_and_conversions_follow_the_unit_table) {
  struct Row {
    int unit;
    const char* name;
    double pixels, dpi, value;
  };
  // At 300 dpi, 300 px is 1 inch or 2.54 cm and 150 px is half an inch, 12.7 mm. At 150 dpi, 300
  // px is 2 inches, 144 points at 72 to the inch, and 50 px at 300 dpi is 1/6 inch, one pica. Unit
  // 9 is unknown: its name is "?" and its value comes out in inches, 600 / 300 = 2.
  for (const Row& r : {Row{0, "pixels", 300, 0, 300}, Row{1, "inches", 300, 300, 1}, Row{2, "cm", 300, 300, 2.54},
                       Row{3, "mm", 150, 300, 12.7}, Row{4, "points", 300, 150, 144}, Row{5, "picas", 50, 300, 1},
                       Row{9, "?", 600, 300, 2}}) {
    EXPECT_STREQ(unit_name(r.unit), r.name);
    EXPECT_NEAR(px_to_unit(r.unit, r.pixels, r.dpi), r.value, 1e-12) << r.name;
    // The pixels row has a resolution of 0 and is checked one way only.
    if (r.dpi > 0) {
      EXPECT_NEAR(unit_to_px(r.unit, r.value, r.dpi), r.pixels, 1e-9) << r.name;
    }
  }
  // A resolution of 0 must give exactly 0, not the infinity a plain division would yield.
  for (int unit = 1; unit <= 6; ++unit) EXPECT_EQ(px_to_unit(unit, 300, 0), 0);
  // The std::string on one side makes this compare characters instead of pointers.
  EXPECT_EQ(unit_name(-1), std::string("?"));
}

TEST(AutoResolution, scales_the_screen_frequency_by_quality) {
  struct Row {
    int quality;
    double lpi, dpi;
  };
  // Quality 0 takes the frequency itself but at most 72, so 150 gives 72 and 50 stays 50. Quality
  // 1 multiplies by 1.5 and quality 2 by 2; an unknown quality such as 7 acts like 1. A frequency
  // of zero or less gives 0.
  for (const Row& r : {Row{0, 150, 72}, Row{0, 50, 50}, Row{1, 150, 225}, Row{2, 150, 300}, Row{7, 150, 225},
                       Row{2, 0, 0}, Row{1, -3, 0}}) {
    EXPECT_EQ(auto_resolution(r.quality, r.lpi), r.dpi) << r.quality << " " << r.lpi;
  }
}

TEST(FitDimensions, keeps_the_proportion_from_the_driving_side) {
  struct Row {
    int rows, cols, new_rows, new_cols;
    bool height;
    int out_rows, out_cols;
  };
  // The flag picks the driving side and the other requested number, often 9 here, is ignored: 1500
  // * 500 / 1000 = 750. A result below one pixel is raised to 1, as with 1 * 1 / 3. With zero
  // source rows there is no proportion to keep, so both requested numbers come back as given.
  for (const Row& r : {Row{1000, 1500, 500, 9, true, 500, 750}, Row{3, 1, 1, 9, true, 1, 1},
                       Row{1000, 1500, 9, 750, false, 500, 750}, Row{2, 3, 9, 1, false, 1, 1},
                       Row{10, 3, 5, 9, true, 5, 2} /* 1.5 rounds away from zero */, Row{0, 10, 4, 7, true, 4, 7},
                       Row{100, 100, -5, 9, true, 1, 1}}) {
    const RowsCols out = fit_dimensions(r.rows, r.cols, r.new_rows, r.new_cols, r.height);
    EXPECT_EQ(out.rows, r.out_rows) << r.rows << "x" << r.cols;
    EXPECT_EQ(out.cols, r.out_cols) << r.rows << "x" << r.cols;
  }
}

TEST(RotatedCanvasSize, turns_the_canvas_and_refuses_what_cannot_be_a_canvas) {
  struct Row {
    int rows, cols;
    double degrees;
    bool ok;
    int out_rows, out_cols;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // At 30 degrees the rows are 200 * 0.5 + 100 * 0.866 = 186.6, hence 187, and the columns 200 *
  // 0.866 + 100 * 0.5 = 223.2, hence 223. A square of 30000 at 45 degrees would need about 42426
  // px a side and is refused.
  for (const Row& r : {Row{100, 200, 90, true, 200, 100}, Row{100, 200, 30, true, 187, 223},
                       Row{100, 200, 270, true, 200, 100}, Row{100, 200, 180, true, 100, 200},
                       Row{100, 200, 89.96, true, 200, 100}, Row{30000, 30000, 45, false, 0, 0},
                       Row{100, 200, 360, false, 0, 0}, Row{100, 200, -400, false, 0, 0},
                       Row{100, 200, nan, false, 0, 0}, Row{0, 200, 30, false, 0, 0}}) {
    RowsCols out;
    EXPECT_EQ(rotated_canvas_size(r.rows, r.cols, r.degrees, &out), r.ok) << r.degrees;
    // On refusal the contents of out are not examined, so callers should not rely on them.
    if (r.ok) {
      EXPECT_EQ(out.rows, r.out_rows) << r.degrees;
      EXPECT_EQ(out.cols, r.out_cols) << r.degrees;
    }
  }
}

TEST(SizeInfo, counts_flat_and_layered_bytes_at_both_depths) {
  // Three planes of 100 x 200 bytes make the 60000 expected below.
  auto doc = DivuzDocument::create(Mode::RGB, 100, 200, false, 300);
  ASSERT_TRUE(doc);
  SizeInfo info = size_info(*doc);
  EXPECT_EQ(info.rows, 100);
  EXPECT_EQ(info.cols, 200);
  EXPECT_EQ(info.resolution, 300);
  EXPECT_EQ(info.flat_bytes, 60000u);
  EXPECT_EQ(info.layered_bytes, 60000u);
  // Asks about a planned size without resizing the document: 50 * 100 * 3 = 15000.
  const SizeInfo half = size_info_for(*doc, 50, 100, 150);
  EXPECT_EQ(half.flat_bytes, 15000u);
  EXPECT_EQ(half.layered_bytes, 15000u);
  EXPECT_EQ(half.resolution, 150);

  // A transparent layer over part of the canvas with a mask, and an alpha channel.
  PixelLayer* extra = add_empty_pixel_layer(*doc, "extra", {0, 0, 10, 20}, 0);
  ASSERT_NE(extra, nullptr);
  extra->mask.emplace();
  extra->mask->bounds = {0, 0, 5, 5};
  extra->mask->plane = Plane8::allocate(5, 5);
  AlphaChannel channel;
  channel.plane = Plane8::allocate(100, 200);
  doc->alpha_channels.push_back(std::move(channel));
  // Counted from the layer's own planes, plus one for alpha when present, over its bounds and not
  // the canvas. The mask then adds 5 * 5 = 25 and the channel 100 * 200 = 20000.
  const std::uint64_t layer_bytes = static_cast<std::uint64_t>(extra->bounds.height()) * extra->bounds.width() *
                                    (extra->planes.size() + (extra->alpha ? 1 : 0));
  EXPECT_EQ(size_info(*doc).layered_bytes, 60000u + layer_bytes + 25u + 20000u);
  // Only the depth field changes here; no plane is reallocated, yet both counts must double.
  doc->depth = 16;
  EXPECT_EQ(size_info(*doc).flat_bytes, 120000u);
  EXPECT_EQ(size_info(*doc).layered_bytes, 2 * (60000u + layer_bytes + 25u + 20000u));
}

TEST(BoundsQueries, follow_alpha_and_selection_coverage) {
  auto doc = DivuzDocument::create(Mode::RGB, 40, 50, false);
  PixelLayer* layer = add_empty_pixel_layer(*doc, "dots", {5, 10, 25, 40}, 0);
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(layer->alpha.has_value());
  EXPECT_EQ(layer_opaque_bounds(*doc, layer->id), IRect{});  // transparent everywhere
  layer->alpha->row(3)[4] = 255;    // document (8, 14)
  layer->alpha->row(12)[20] = 10;   // document (17, 30)
  // The ends are exclusive, so the last covered pixel (17, 30) gives 18 and 31. An alpha of 10
  // counts as covered just as 255 does.
  EXPECT_EQ(layer_opaque_bounds(*doc, layer->id), (IRect{8, 14, 18, 31}));
  EXPECT_EQ(selection_or_layer_bounds(*doc, layer->id), (IRect{8, 14, 18, 31}));
  // The effect rectangle ignores alpha and keeps the layer's full bounds.
  EXPECT_EQ(effect_source_rect(*doc, layer->id), (IRect{5, 10, 25, 40}));

  doc->selection.bounds = {0, 0, 12, 50};
  // Rows 0 to 11 hold the first dot only, so the result shrinks to that one pixel instead of to
  // the overlap of the two rectangles.
  EXPECT_EQ(selection_or_layer_bounds(*doc, layer->id), (IRect{8, 14, 9, 15}));
  EXPECT_EQ(effect_source_rect(*doc, layer->id), (IRect{5, 10, 12, 40}));
  // The selection starts at row 30, below the layer's end at 25, so both queries return the empty
  // rectangle.
  doc->selection.bounds = {30, 0, 40, 50};
  EXPECT_EQ(selection_or_layer_bounds(*doc, layer->id), IRect{});
  EXPECT_EQ(effect_source_rect(*doc, layer->id), IRect{});

  // A coverage plane that selects only the second dot.
  doc->selection.bounds = {0, 0, 40, 50};
  doc->selection.mask = Plane8::allocate(40, 50);
  // A coverage of 1 out of 255 is enough to count as selected.
  doc->selection.mask->row(17)[30] = 1;
  EXPECT_EQ(selection_or_layer_bounds(*doc, layer->id), (IRect{17, 30, 18, 31}));

  const std::uint64_t background = doc->background_layer()->id;
  // The background covers the whole canvas, while an id that belongs to no layer gives an empty
  // rectangle.
  EXPECT_EQ(layer_opaque_bounds(*doc, background), (IRect{0, 0, 40, 50}));
  EXPECT_EQ(layer_opaque_bounds(*doc, 987654), IRect{});
}

}  // namespace
}  // namespace photodoc
