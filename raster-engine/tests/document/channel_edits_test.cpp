/*
 * Fills and pastes into a targeted alpha channel or layer mask are run on a small document and
 * checked pixel by pixel. The tests start from a fixture whose single alpha channel is a flat 100,
 * so a changed value shows directly how much of the new colour arrived. Successful edits are
 * followed through the history by their label or by an undo. Refused edits are checked by their
 * error sentence, and a few plain luma values close the set.
 */
#include "raster-engine/edits/channel_edits.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_pixels;
using testing::at;

// The order of the members matters: the layer's initializer uses the document, so doc has to be
// declared first. The document owns the layer and the pointer here just refers to it.
struct Doc {
  std::unique_ptr<DivuzDocument> doc = testing::layered_doc(Mode::RGB, 10, 12);
  History history;
  PixelLayer* layer = add_pixels(*doc, "Layer 1", {0, 0, 10, 12}, {10, 20, 30}, 255);
  Doc() {
    AlphaChannel channel;
    channel.name = "Alpha 1";
    channel.plane = Plane8::allocate(10, 12, 100);
    doc->alpha_channels.push_back(std::move(channel));
  }
  const Plane8& alpha_channel() const { return doc->alpha_channels[0].plane; }
};

const EditTarget kChannel = make_edit_target(kAlphaChannelTarget, 0);

TEST(ChannelEdits, fill_blends_by_opacity_and_selection_coverage) {
  struct Case {
    std::uint8_t opacity;
    int coverage;  // -1: no selection
    std::uint8_t inside;
  };
  // Coverage and opacity both mix the new 200 into the old 100, and adding 127 before dividing by
  // 255 rounds to the nearest value. Coverage 128 gives (12700 + 25600 + 127) / 255 = 150, and
  // opacity 128 without a selection gives the same.
  const Case cases[] = {
      {255, -1, 200},
      {255, 255, 200},
      {0, 255, 100},  // unchanged, still a step
      {255, 128, static_cast<std::uint8_t>((127 * 100 + 128 * 200 + 127) / 255)},
      {128, -1, static_cast<std::uint8_t>((200 * 128 + 100 * 127 + 127) / 255)},
  };
  for (const Case& c : cases) {
    Doc d;
    if (c.coverage >= 0) {
      d.doc->selection.bounds = {2, 2, 5, 6};
      // The mask has the size of the bounds, 3 rows by 4 columns. Pixel (3, 3) lies inside the
      // selection and pixel (8, 8) outside.
      d.doc->selection.mask = Plane8::allocate(3, 4, static_cast<std::uint8_t>(c.coverage));
    }
    ASSERT_TRUE(fill_active_plane_rgb(*d.doc, d.history, d.layer->id, kChannel, 200, c.opacity, "Fill", true, nullptr));
    EXPECT_EQ(at(d.alpha_channel(), 3, 3), c.inside) << int(c.opacity) << " " << c.coverage;
    // Without a selection the fill reaches the whole plane, so the far pixel changes as well.
    EXPECT_EQ(at(d.alpha_channel(), 8, 8), c.coverage >= 0 ? 100 : c.inside);
    EXPECT_EQ(d.history.undo_label(), "Fill");
    ASSERT_TRUE(d.history.undo(*d.doc));
    EXPECT_EQ(at(d.alpha_channel(), 3, 3), 100);
  }
}

TEST(ChannelEdits, refuse_with_their_sentences) {
  Doc d;
  std::string error;
  EXPECT_FALSE(apply_to_active_plane(*d.doc, d.history, d.layer->id, kChannel, nullptr, "Invert", true, &error));
  EXPECT_EQ(error, "no lookup table");
  EXPECT_FALSE(fill_active_plane_rgb(*d.doc, d.history, d.layer->id, make_edit_target(kAlphaChannelTarget, 4), 1, 255,
                                     "Fill", true, &error));
  EXPECT_EQ(error, "the targeted channel no longer exists");
  d.layer->mask.emplace();
  d.layer->mask->bounds = {0, 0, 2, 2};
  d.layer->mask->plane = Plane8::allocate(2, 2, 9);
  d.doc->selection.bounds = {6, 6, 8, 8};
  // The mask covers rows and columns 0 to 2 and the selection starts at 6. With false as the flag
  // before the error pointer the mask is not grown, so the two never meet. The next test passes
  // true for the same layout and succeeds.
  EXPECT_FALSE(fill_active_plane_rgb(*d.doc, d.history, d.layer->id, make_edit_target(kLayerMaskTarget), 1, 255,
                                     "Fill", false, &error));
  EXPECT_EQ(error, "the selection does not touch that channel");
  // None of the refusals may leave a step behind.
  EXPECT_TRUE(d.history.undo_label().empty());
}

TEST(ChannelEdits, a_targeted_mask_grows_to_the_canvas_first) {
  Doc d;
  d.layer->mask.emplace();
  d.layer->mask->bounds = {0, 0, 2, 2};
  d.layer->mask->plane = Plane8::allocate(2, 2, 9);
  d.layer->mask->default_value = 255;
  d.doc->selection.bounds = {6, 6, 8, 8};
  ASSERT_TRUE(fill_active_plane_rgb(*d.doc, d.history, d.layer->id, make_edit_target(kLayerMaskTarget), 0, 255,
                                    "Fill", true, nullptr));
  EXPECT_EQ(d.layer->mask->bounds, (IRect{0, 0, 10, 12}));
  EXPECT_EQ(at(d.layer->mask->plane, 6, 6), 0);
  EXPECT_EQ(at(d.layer->mask->plane, 4, 4), 255);  // new area: the default value
  EXPECT_EQ(at(d.layer->mask->plane, 1, 1), 9);
  ASSERT_TRUE(d.history.undo(*d.doc));
  // Growing the mask belongs to the same step as the fill, so one undo takes back both.
  EXPECT_EQ(d.layer->mask->bounds, (IRect{0, 0, 2, 2}));
}

Clipboard rgb_clip(std::int32_t rows, std::int32_t cols, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Clipboard clip;
  clip.mode = Mode::RGB;
  clip.rect = {0, 0, rows, cols};
  for (std::uint8_t v : {r, g, b}) clip.planes.push_back(Plane8::allocate(rows, cols, v));
  return clip;
}

TEST(PasteIntoChannel, pastes_grey_centred_on_the_selection_and_clipped) {
  Doc d;
  d.doc->selection.bounds = {4, 4, 6, 6};
  // A 4 x 4 block centred on the 2 x 2 selection at row and column 4 starts at 3. Pixel (3, 3) is
  // therefore under the block but outside the selection.
  const Clipboard red = rgb_clip(4, 4, 255, 0, 0);
  ASSERT_TRUE(paste_into_channel(*d.doc, d.history, d.layer->id, kChannel, red, {}, nullptr));
  EXPECT_EQ(at(d.alpha_channel(), 4, 4), (30 * 255 + 50) / 100);  // 77
  EXPECT_EQ(at(d.alpha_channel(), 3, 3), 100);  // the block overhangs; the selection limits it
  EXPECT_EQ(d.history.undo_label(), "Paste");

  Doc whole;
  Clipboard grey = rgb_clip(20, 2, 40, 40, 40);
  grey.alpha = Plane8::allocate(20, 2, 255);
  grey.alpha->row(5)[0] = 0;
  ASSERT_TRUE(paste_into_channel(*whole.doc, whole.history, whole.layer->id, kChannel, grey, {}, nullptr));
  // Centred on the canvas: top -5, left 5; the clipboard's row 5 lands on row 0.
  EXPECT_EQ(at(whole.alpha_channel(), 0, 5), 100);  // its alpha 0 there
  EXPECT_EQ(at(whole.alpha_channel(), 0, 6), 40);
  EXPECT_EQ(at(whole.alpha_channel(), 1, 5), 40);
  EXPECT_EQ(at(whole.alpha_channel(), 0, 4), 100);
  std::string error;
  EXPECT_FALSE(paste_into_channel(*whole.doc, whole.history, whole.layer->id, kChannel, Clipboard{}, {}, &error));
  EXPECT_EQ(error, "Paste: the clipboard is empty");
  // An explicit rectangle takes the place of centring. This one lies wholly outside the 10 x 12
  // channel.
  EXPECT_FALSE(paste_into_channel(*whole.doc, whole.history, whole.layer->id, kChannel, rgb_clip(2, 2, 1, 1, 1),
                                  {100, 100, 102, 102}, &error));
  EXPECT_EQ(error, "the paste does not touch that channel");
}

TEST(ChannelEdits, luma_of_packed_colours) {
  // White must give exactly 255, which with this rounding needs weights that add up to 256. Red
  // gives 19763 >> 8 = 77 and green 38633 >> 8 = 150.
  EXPECT_EQ(luma_u8(0xFFFFFF), 255);
  EXPECT_EQ(luma_u8(0x000000), 0);
  EXPECT_EQ(luma_u8(0xFF0000), (77 * 255 + 128) >> 8);
  EXPECT_EQ(luma_u8(0x00FF00), (151 * 255 + 128) >> 8);
}

}  // namespace
}  // namespace photodoc
