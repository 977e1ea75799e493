/*
 * Checks how selections move to and from alpha channels, layers and Quick Mask, with their undo
 * steps. Each operation works on a document and its history, returns false with a message when it
 * refuses, and otherwise records a labelled step. The tests compare a text of the document state
 * before and after, so a stray change anywhere in that text shows up. Refused calls must leave
 * neither a step nor a new channel. The change objects behind these steps are driven directly at
 * the end.
 */
#include "raster-engine/selection/saved_selections.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/document_state.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::selection_ops {
namespace {

// Pairs a document of 20 rows by 30 columns with its own history; the sizes and offsets in the
// tests below depend on that canvas.
struct Doc {
  std::unique_ptr<DivuzDocument> doc;
  History history;
  explicit Doc(Mode mode = Mode::RGB) : doc(testing::layered_doc(mode, 20, 30)) {}
  // Appends channels straight to the document, past the history, so the tests' label lists hold
  // only the operation under test.
  void add_channels(int n) {
    for (int i = 0; i < n; ++i) doc->alpha_channels.push_back({"A", Plane8::allocate(20, 30, 0), 0, 0, false});
  }
  std::string state() const { return testing::DocumentState::of(*doc); }
};

TEST(SaveSelection, adds_a_named_channel_up_to_sixteen_channels) {
  struct Case {
    Mode mode;
    int existing;
    bool fits;
  };
  // The limit of 16 includes the colour channels. RGB has 3, so 12 alpha channels leave room for
  // one more and 13 do not; CMYK has 4 and grey has 1, which moves the limit to 11 and 14.
  const Case cases[] = {{Mode::RGB, 12, true}, {Mode::RGB, 13, false}, {Mode::CMYK, 11, true},
                        {Mode::CMYK, 12, false}, {Mode::Grayscale, 15, false}, {Mode::Grayscale, 14, true}};
  for (const Case& c : cases) {
    Doc d(c.mode);
    d.add_channels(c.existing);
    // Rectangles are top, left, bottom, right with the last two exclusive: rows 2 to 4 and columns
    // 3 to 8.
    d.doc->selection.bounds = {2, 3, 5, 9};
    std::string error;
    // Starts at a value neither outcome produces, so the -1 after a refusal shows that the call
    // wrote it.
    std::int32_t index = 7;
    EXPECT_EQ(save_to_channel(*d.doc, d.history, "", &error, &index), c.fits) << c.existing;
    if (c.fits) {
      EXPECT_EQ(index, c.existing);
      EXPECT_EQ(d.doc->alpha_channels.back().name, "Alpha " + std::to_string(c.existing + 1));
    } else {
      EXPECT_EQ(index, -1);
      EXPECT_EQ(error, "save selection: channel limit reached (16)");
    }
  }
}

TEST(SaveSelection, keeps_the_selection_and_undo_removes_the_channel) {
  Doc d;
  d.add_channels(2);
  // The default name is the number of alpha channels plus one, here 2 + 1, and it is not changed
  // when another channel already has that name.
  d.doc->alpha_channels[1].name = "Alpha 3";
  d.doc->selection.bounds = {2, 3, 5, 9};
  const std::string before = d.state();
  ASSERT_TRUE(save_to_channel(*d.doc, d.history, "", nullptr));
  const AlphaChannel& saved = d.doc->alpha_channels.back();
  EXPECT_EQ(saved.name, "Alpha 3");
  EXPECT_EQ(saved.overlayRGBA, 0xFF0000FFu);
  EXPECT_EQ(saved.overlayOpacity, 128);
  EXPECT_EQ(saved.plane.row(2)[3], 255);
  EXPECT_EQ(saved.plane.row(1)[3], 0);
  EXPECT_EQ(d.doc->selection.bounds, (IRect{2, 3, 5, 9}));
  EXPECT_EQ(d.history.labels(), std::vector<std::string>{"Save Selection"});
  const std::string after = d.state();
  // Undo and redo must bring back the complete state, not just the channel count.
  ASSERT_TRUE(d.history.undo(*d.doc));
  EXPECT_EQ(d.state(), before);
  ASSERT_TRUE(d.history.redo(*d.doc));
  EXPECT_EQ(d.state(), after);
}

TEST(SaveSelection, refusals_in_order) {
  Doc none;
  std::string error;
  EXPECT_FALSE(save_to_channel(*none.doc, none.history, "x", &error));
  EXPECT_EQ(error, "save selection: no selection");
  Doc indexed(Mode::Indexed);
  // The selection is set so that the call gets past the "no selection" check and reaches the one
  // for the mode.
  indexed.doc->selection.bounds = {0, 0, 2, 2};
  EXPECT_FALSE(save_to_channel(*indexed.doc, indexed.history, "x", &error));
  EXPECT_EQ(error, "save selection: Bitmap / Indexed documents have no alpha channels");
  Doc open;
  open.doc->selection.bounds = {0, 0, 2, 2};
  // An unfinished step blocks saving, and the refusal must come before the channel is added.
  open.history.begin("other");
  EXPECT_FALSE(save_to_channel(*open.doc, open.history, "x", &error));
  EXPECT_EQ(error, "a history step is already open");
  EXPECT_TRUE(open.doc->alpha_channels.empty());
}

TEST(LoadSelection, channels_planes_and_transparency_combine_into_the_selection) {
  Doc d;
  d.add_channels(1);
  d.doc->selection.bounds = {1, 1, 4, 4};
  // The channel is all zero, so adding it leaves the selection as it was, while replacing with it
  // clears the selection. Both calls record a step, even the one without effect.
  ASSERT_TRUE(load_from_channel(*d.doc, d.history, 0, CombineMode::Add, nullptr));
  EXPECT_EQ(d.doc->selection.bounds, (IRect{1, 1, 4, 4})) << "an empty channel adds nothing";
  ASSERT_TRUE(load_from_channel(*d.doc, d.history, 0, CombineMode::Replace, nullptr));
  EXPECT_TRUE(d.doc->selection.bounds.empty());
  EXPECT_EQ(d.history.labels(), (std::vector<std::string>{"Load Selection", "Load Selection"}));
  Plane8 patch = Plane8::allocate(3, 3, 200);
  // The 3 by 3 patch is placed at row 18, column 28, so only 2 by 2 pixels of it lie on the canvas
  // and the bounds are cut to 20 and 30.
  ASSERT_TRUE(load_selection(*d.doc, d.history, patch, 18, 28, CombineMode::Replace, nullptr, "Subject"));
  EXPECT_EQ(d.doc->selection.bounds, (IRect{18, 28, 20, 30}));
  EXPECT_EQ(d.history.labels().back(), "Subject");
  // An opaque layer past the canvas selects the canvas part of its bounds.
  PixelLayer* opaque = testing::add_pixels(*d.doc, "wide", {10, 20, 40, 50}, {1, 2, 3}, -1);
  ASSERT_TRUE(load_from_transparency(*d.doc, d.history, opaque->id, CombineMode::Replace, nullptr));
  EXPECT_EQ(d.doc->selection.bounds, (IRect{10, 20, 20, 30}));
  // A fully opaque area is described by its rectangle alone, so no mask plane is kept.
  EXPECT_FALSE(d.doc->selection.mask.has_value());
  PixelLayer* soft = testing::add_pixels(*d.doc, "soft", {0, 0, 4, 4}, {1, 2, 3}, 0);
  // Only rows and columns 1 and 2 become opaque, and the selection shrinks to them instead of
  // taking the layer's bounds.
  soft->alpha->fill_rect({1, 1, 3, 3}, 255);
  ASSERT_TRUE(load_from_transparency(*d.doc, d.history, soft->id, CombineMode::Replace, nullptr));
  EXPECT_EQ(d.doc->selection.bounds, (IRect{1, 1, 3, 3}));
  struct Refusal {
    std::function<bool(Doc&, std::string*)> run;
    const char* message;
  };
  const Refusal refusals[] = {
      {[](Doc& x, std::string* e) { return load_from_channel(*x.doc, x.history, 5, CombineMode::Add, e); },
       "load selection: alpha channel index out of range"},
      {[](Doc& x, std::string* e) { return load_from_channel(*x.doc, x.history, -1, CombineMode::Add, e); },
       "load selection: alpha channel index out of range"},
      {[](Doc& x, std::string* e) { return load_selection(*x.doc, x.history, Plane8{}, 0, 0, CombineMode::Add, e); },
       "load selection: empty mask plane"},
      {[](Doc& x, std::string* e) { return load_from_transparency(*x.doc, x.history, 999, CombineMode::Add, e); },
       "load selection: that layer has no pixels"},
      {[](Doc& x, std::string* e) {
         // The layer starts at row 30, column 40, beyond the 20 by 30 canvas, so nothing of it is
         // left after clipping.
         PixelLayer* away = testing::add_pixels(*x.doc, "away", {30, 40, 35, 45}, {1, 2, 3});
         return load_from_transparency(*x.doc, x.history, away->id, CombineMode::Add, e);
       },
       "load selection: the layer lies outside the canvas"},
  };
  for (const Refusal& r : refusals) {
    // Each refusal gets a new document, so an empty label list proves that this call recorded no
    // step.
    Doc x;
    std::string error;
    EXPECT_FALSE(r.run(x, &error));
    EXPECT_EQ(error, r.message);
    EXPECT_TRUE(x.history.labels().empty());
  }
}

TEST(QuickMask, entering_and_leaving_undo_byte_identically) {
  struct Case {
    const char* what;
    std::function<void(Doc&)> setup;
    // With nothing selected the channel starts at 255; with a selection, pixels outside it are 0.
    std::uint8_t corner;  // the channel at (0, 0)
  };
  const Case cases[] = {
      {"nothing selected", [](Doc&) {}, 255},
      {"a soft selection",
       [](Doc& d) {
         d.doc->selection.bounds = {2, 3, 9, 12};
         // The mask has the size of the bounds, 7 by 9, and its own origin: the 90s at its corner
         // lie at rows 2 to 4, columns 3 to 5 of the canvas. The soft values and the hidden flag
         // must survive the round trip.
         d.doc->selection.mask = Plane8::allocate(7, 9, 255);
         d.doc->selection.mask->fill_rect({0, 0, 3, 3}, 90);
         d.doc->selection.hidden = true;
       },
       0},
  };
  for (const Case& c : cases) {
    Doc d;
    c.setup(d);
    const std::string before = d.state();
    ASSERT_TRUE(enter_quick_mask(*d.doc, d.history, nullptr)) << c.what;
    ASSERT_EQ(quick_mask_channel_index(*d.doc), 0);
    const AlphaChannel& channel = d.doc->alpha_channels[0];
    EXPECT_EQ(channel.name, "Quick Mask");
    EXPECT_TRUE(channel.quick_mask);
    EXPECT_TRUE(d.doc->selection.bounds.empty());
    EXPECT_EQ(channel.plane.row(0)[0], c.corner) << c.what;
    const std::string inside = d.state();
    ASSERT_TRUE(exit_quick_mask(*d.doc, d.history, nullptr)) << c.what;
    // The document matches its first state although two steps were recorded; the history is not
    // part of this comparison.
    EXPECT_EQ(d.state(), before) << c.what << ": leaving at once restores the document";
    EXPECT_EQ(d.history.labels(), (std::vector<std::string>{"Quick Mask", "Quick Mask"}));
    // The first undo takes back the leaving, the second the entering, and the redo enters again.
    ASSERT_TRUE(d.history.undo(*d.doc));
    EXPECT_EQ(d.state(), inside) << c.what;
    ASSERT_TRUE(d.history.undo(*d.doc));
    EXPECT_EQ(d.state(), before) << c.what;
    ASSERT_TRUE(d.history.redo(*d.doc));
    EXPECT_EQ(d.state(), inside) << c.what;
  }
}

TEST(QuickMask, a_painted_channel_becomes_the_selection) {
  Doc d;
  ASSERT_TRUE(enter_quick_mask(*d.doc, d.history, nullptr));
  // This reference points into the channel, which leaving removes, so it must not be used after
  // exit_quick_mask.
  Plane8& plane = d.doc->alpha_channels[0].plane;
  plane.fill(0);
  plane.fill_rect({4, 5, 8, 10}, 255);
  ASSERT_TRUE(exit_quick_mask(*d.doc, d.history, nullptr));
  EXPECT_EQ(d.doc->selection.bounds, (IRect{4, 5, 8, 10}));
  EXPECT_TRUE(d.doc->alpha_channels.empty());
  ASSERT_TRUE(enter_quick_mask(*d.doc, d.history, nullptr));
  // An all-zero channel means that no pixel is selected, and leaving then gives empty bounds.
  d.doc->alpha_channels[0].plane.fill(0);
  ASSERT_TRUE(exit_quick_mask(*d.doc, d.history, nullptr));
  EXPECT_TRUE(d.doc->selection.bounds.empty()) << "painted black: nothing selected";
}

TEST(QuickMask, refusals_in_order) {
  Doc d;
  std::string error;
  EXPECT_FALSE(exit_quick_mask(*d.doc, d.history, &error));
  EXPECT_EQ(error, "quick mask: not in Quick Mask mode");
  ASSERT_TRUE(enter_quick_mask(*d.doc, d.history, nullptr));
  EXPECT_FALSE(enter_quick_mask(*d.doc, d.history, &error));
  EXPECT_EQ(error, "quick mask: already in Quick Mask mode");
  Doc bitmap(Mode::Bitmap);
  EXPECT_FALSE(enter_quick_mask(*bitmap.doc, bitmap.history, &error));
  EXPECT_EQ(error, "quick mask: Bitmap / Indexed documents have no alpha channels");
  Doc full;
  // 13 alpha channels and 3 colour channels make 16, so there is no room for the mask channel.
  full.add_channels(13);
  EXPECT_FALSE(enter_quick_mask(*full.doc, full.history, &error));
  EXPECT_EQ(error, "quick mask: channel limit reached (16)");
  Doc open;
  open.history.begin("other");
  EXPECT_FALSE(enter_quick_mask(*open.doc, open.history, &error));
  EXPECT_EQ(error, "a history step is already open");
  EXPECT_TRUE(open.doc->alpha_channels.empty());
}

TEST(AlphaChannelInsertChange, clamps_its_index_and_trades_the_channel) {
  Doc d;
  d.add_channels(2);
  // Index 9 is past the end and is clamped to 2, the position after the two existing channels.
  AlphaChannelInsertChange change(9, {"late", Plane8::allocate(20, 30, 7), 1, 2, false});
  // While the change holds the channel it counts a fixed 96 bytes, the 4 letters of "late" and the
  // plane. Once applied, the channel belongs to the document and only the 96 remain.
  EXPECT_EQ(change.payload_bytes(), 96u + 4u + Plane8::allocate(20, 30, 0).byte_size());
  change.apply(*d.doc);
  EXPECT_EQ(change.index(), 2);
  EXPECT_EQ(d.doc->alpha_channels[2].name, "late");
  EXPECT_EQ(change.payload_bytes(), 96u) << "the channel is in the document now";
  // The change no longer holds a channel, so a second apply has nothing to insert.
  change.apply(*d.doc);
  EXPECT_EQ(d.doc->alpha_channels.size(), 3u) << "applying twice changes nothing";
  change.unapply(*d.doc);
  EXPECT_EQ(d.doc->alpha_channels.size(), 2u);
  EXPECT_TRUE(change.holds());
  // The removal is the mirror image: apply takes the channel out of the document and unapply puts
  // it back.
  AlphaChannelRemoveChange remove(0);
  remove.apply(*d.doc);
  EXPECT_EQ(d.doc->alpha_channels.size(), 1u);
  remove.unapply(*d.doc);
  EXPECT_EQ(d.doc->alpha_channels.size(), 2u);
  EXPECT_STREQ(change.kind(), "AlphaChannelInsert");
  EXPECT_FALSE(change.changes_pixels());
}

}  // namespace
}  // namespace photodoc::selection_ops
