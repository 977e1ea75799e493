/*
 * Runs the magic wand and the Grow and Similar commands on a small document with two separate red
 * blocks, so that connected and document-wide matching give different bounds. A successful command
 * changes the document's selection and records one history step; a refused one gives a message and
 * does neither. wand_region is also called directly on bare planes to check its cropping and its
 * refusals.
 */
#include "raster-engine/selection/wand_selection.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/document_state.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::selection_ops {
namespace {

// A 20 x 30 document whose Background is white with a red block at rows
// 5..10, columns 8..16, and a second red block at rows 14..18, columns 20..26.
struct Doc {
  std::unique_ptr<DivuzDocument> doc;
  History history;
  Doc() : doc(testing::layered_doc(Mode::RGB, 20, 30)) {
    PixelLayer* background = doc->background_layer();
    for (const IRect& block : {IRect{5, 8, 10, 16}, IRect{14, 20, 18, 26}}) {
      // White with green and blue set to 0 leaves pure red.
      background->planes[1].fill_rect(block, 0);
      background->planes[2].fill_rect(block, 0);
    }
  }
  std::uint8_t at(int r, int c) const { return doc->selection_value_at(r, c); }
};

TEST(SelectWand, selects_the_connected_colour_and_records_one_step) {
  Doc d;
  ASSERT_TRUE(select_wand(*d.doc, d.history, 6, 9, 10, true, CombineMode::Replace, false, nullptr));
  EXPECT_EQ(d.doc->selection.bounds, (IRect{5, 8, 10, 16}));
  EXPECT_EQ(d.history.labels(), std::vector<std::string>{"Magic Wand"});
  // Without the connected limit the second block matches too, so the bounds span both: rows 5 to
  // 17 and columns 8 to 25.
  ASSERT_TRUE(select_wand(*d.doc, d.history, 6, 9, 10, false, CombineMode::Replace, false, nullptr));
  EXPECT_EQ(d.doc->selection.bounds, (IRect{5, 8, 18, 26})) << "Similar colour anywhere";
  // Add without a selection stores the region alone.
  Doc e;
  ASSERT_TRUE(select_wand(*e.doc, e.history, 15, 21, 0, true, CombineMode::Add, true, nullptr));
  EXPECT_EQ(e.doc->selection.bounds, (IRect{14, 20, 18, 26}));
  ASSERT_TRUE(select_wand(*e.doc, e.history, 6, 9, 0, true, CombineMode::Add, true, nullptr));
  EXPECT_EQ(e.doc->selection.bounds, (IRect{5, 8, 18, 26}));
  // This pixel lies inside the joint bounds but between the blocks, so the mask must hold 0 there.
  EXPECT_EQ(e.at(12, 12), 0);
}

TEST(SelectWand, only_the_first_plane_decides_outside_rgb) {
  // Cyan 77 with magenta 200 in the block, cyan 77 alone in the corner.
  auto doc = testing::layered_doc(Mode::CMYK, 20, 30);
  History history;
  PixelLayer* background = doc->background_layer();
  background->planes[0].fill_rect({5, 8, 10, 16}, 77);
  background->planes[1].fill_rect({5, 8, 10, 16}, 200);
  background->planes[0].fill_rect({0, 0, 3, 3}, 77);
  // The corner is not connected to the block, so the search has to run over the whole document.
  // Tolerance 0 would reject the corner if magenta, 0 there and 200 at the seed, took part.
  ASSERT_TRUE(select_wand(*doc, history, 6, 9, 0, false, CombineMode::Replace, false, nullptr));
  EXPECT_EQ(doc->selection_value_at(1, 1), 255);
  EXPECT_EQ(doc->selection_value_at(4, 4), 0);
  EXPECT_EQ(wand_channel_count(Mode::RGB, 3), 3);
  // An RGB image with a single plane compares just that one, so the count never runs past the
  // planes given.
  EXPECT_EQ(wand_channel_count(Mode::RGB, 1), 1);
  EXPECT_EQ(wand_channel_count(Mode::Lab, 3), 1);
  EXPECT_EQ(wand_channel_count(Mode::CMYK, 4), 1);
}

// The point (12, 12) lies on the canvas but outside the layer's {2, 2, 8, 8}, so it is the layer's
// rectangle that decides. A group has no pixels to sample.
TEST(SelectWand, refusals_leave_the_document_unchanged) {
  struct Case {
    const char* what;
    std::function<void(Doc&)> setup;
    std::int32_t row, col;
    const char* message;
  };
  const Case cases[] = {
      {"outside the layer",
       [](Doc& d) {
         PixelLayer* layer = testing::add_pixels(*d.doc, "small", {2, 2, 8, 8}, {9, 9, 9});
         d.doc->active_layer = layer->id;
       },
       12, 12, "magic wand: point outside the active layer"},
      {"group active",
       [](Doc& d) { d.doc->active_layer = testing::add_group(*d.doc, "G")->id; }, 3, 3, "no active pixel layer"},
  };
  for (const Case& c : cases) {
    Doc d;
    c.setup(d);
    // The snapshot is taken after the setup, so only changes made by the refused command show up.
    const std::string before = testing::DocumentState::of(*d.doc);
    std::string error;
    EXPECT_FALSE(select_wand(*d.doc, d.history, c.row, c.col, 10, true, CombineMode::Replace, true, &error)) << c.what;
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(testing::DocumentState::of(*d.doc), before) << c.what;
    EXPECT_TRUE(d.history.labels().empty());
  }
  // No layer active: the Background is sampled.
  Doc d;
  d.doc->active_layer = 0;
  EXPECT_TRUE(select_wand(*d.doc, d.history, 6, 9, 10, true, CombineMode::Replace, true, nullptr));
}

TEST(WandRegion, crops_the_region_and_refuses_bad_seeds_and_planes) {
  Plane8 plane = Plane8::allocate(8, 10, 200);
  plane.fill_rect({2, 3, 5, 9}, 40);
  const Plane8* planes[3] = {&plane, &plane, &plane};
  IRect rect{1, 1, 1, 1};
  Plane8 out;
  // The output is cropped to the region: its 3 rows are plane rows 2 to 4, and its first byte is
  // plane pixel (2, 3).
  ASSERT_TRUE(wand_region(planes, 1, 3, 4, 0, 0, true, false, rect, out, nullptr));
  EXPECT_EQ(rect, (IRect{2, 3, 5, 9}));
  ASSERT_EQ(out.rows, 3);
  EXPECT_EQ(out.row(0)[0], 255);
  struct Case {
    std::int32_t count, row, col;
    const char* message;
  };
  // A seed at x = width lies just past the last column.
  const Case cases[] = {{2, 0, 0, "magic wand: no planes"},
                        {1, 3, 10, "magic wand: the seed lies outside the planes"},
                        {3, -1, 4, "magic wand: the seed lies outside the planes"}};
  // A refusal resets rect to zeros but leaves the output plane as it was, which its single row
  // shows.
  for (const Case& c : cases) {
    std::string error;
    Plane8 untouched = Plane8::allocate(1, 1, 9);
    EXPECT_FALSE(wand_region(planes, c.count, c.row, c.col, 0, 10, true, true, rect, untouched, &error));
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(rect, (IRect{0, 0, 0, 0}));
    EXPECT_EQ(untouched.rows, 1);
  }
  // The sample radius reaches back inside from a seed just past the edge.
  ASSERT_TRUE(wand_region(planes, 1, 3, 10, 1, 0, true, false, rect, out, nullptr));
  // The seed (3, 10) was refused above with radius 0; radius 1 makes it usable.
  EXPECT_EQ(rect, (IRect{0, 0, 8, 10})) << "samples 40 and 200: the whole range";
  // One plane of 7 rows between two of 8 has to be refused, as a row valid in one could lie past
  // the end of another.
  Plane8 smaller = Plane8::allocate(7, 10, 0);
  const Plane8* mixed[3] = {&plane, &smaller, &plane};
  std::string error;
  EXPECT_FALSE(wand_region(mixed, 3, 0, 0, 0, 0, true, true, rect, out, &error));
  EXPECT_EQ(error, "magic wand: the planes differ in size");
}

TEST(GrowSimilar, add_similar_pixels_and_never_remove_any) {
  Doc d;
  // Bounds without a mask select fully, so this is one red pixel. Grow spreads it to the connected
  // block, and Similar then reaches the second block as well.
  d.doc->selection.bounds = {6, 9, 7, 10};
  ASSERT_TRUE(grow(*d.doc, d.history, 0, false, nullptr));
  EXPECT_EQ(d.doc->selection.bounds, (IRect{5, 8, 10, 16}));
  ASSERT_TRUE(similar(*d.doc, d.history, 0, false, nullptr));
  EXPECT_EQ(d.doc->selection.bounds, (IRect{5, 8, 18, 26}));
  EXPECT_EQ(d.history.labels(), (std::vector<std::string>{"Grow", "Similar"}));
  // A selection over two colours keeps both and grows from them.
  Doc e;
  // Rows 4 and 5, columns 4 to 8 are white except for the red pixel (5, 8). Both colours act as a
  // start, and neither pixel may drop out of the result.
  e.doc->selection.bounds = {4, 4, 6, 9};
  ASSERT_TRUE(grow(*e.doc, e.history, 0, false, nullptr));
  EXPECT_EQ(e.at(4, 4), 255);
  EXPECT_EQ(e.at(5, 8), 255);
}

TEST(GrowSimilar, refuse_without_a_selection_or_when_it_misses_the_layer) {
  Doc d;
  std::string error;
  EXPECT_FALSE(grow(*d.doc, d.history, 10, true, &error));
  EXPECT_EQ(error, "Grow: no selection");
  EXPECT_FALSE(similar(*d.doc, d.history, 10, true, &error));
  EXPECT_EQ(error, "Similar: no selection");
  PixelLayer* layer = testing::add_pixels(*d.doc, "small", {2, 2, 8, 8}, {9, 9, 9});
  d.doc->active_layer = layer->id;
  // The selection is on the canvas but clear of the layer's rows and columns 2 to 7, so there is
  // no pixel to take a colour from.
  d.doc->selection.bounds = {12, 12, 15, 15};
  EXPECT_FALSE(grow(*d.doc, d.history, 10, true, &error));
  EXPECT_EQ(error, "Grow: the selection does not touch the active layer");
  // None of the three refusals may leave a history step.
  EXPECT_TRUE(d.history.labels().empty());
}

}  // namespace
}  // namespace photodoc::selection_ops
