/*
 * Checks how clipboard pixels are converted to a document's mode and where the three paste
 * commands put the new layer. Tests either fill a clipboard by hand with clip_of or take one from
 * copy_selection, then paste and look the layer up by the returned id, where 0 means refused. A
 * successful paste makes its layer active and adds one history step, so the target of a following
 * paste depends on the one before. Rects are top, left, bottom, right.
 */
#include "raster-engine/edits/paste.h"

#include <gtest/gtest.h>

#include "raster-engine/edits/copy_and_cut.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_group;
using testing::add_pixels;
using testing::at;

// Makes one flat plane per value, so the length of values must fit the mode. Without a source the
// clip counts as foreign, and a paste centres it instead of putting it back in place.
Clipboard clip_of(Mode mode, const IRect& rect, std::vector<std::uint8_t> values, bool has_source = false) {
  Clipboard clip;
  clip.mode = mode;
  clip.rect = rect;
  for (std::uint8_t v : values) clip.planes.push_back(Plane8::allocate(rect.height(), rect.width(), v));
  clip.has_source = has_source;
  ColorTable::identity(&clip.color_table);
  return clip;
}

TEST(ConvertClipboardPlanes, converts_by_the_first_rule_that_applies) {
  struct Case {
    Mode from;
    std::vector<std::uint8_t> values;
    Mode to;
    std::vector<std::uint8_t> expected;
    const char* error;
  };
  const Case cases[] = {
      {Mode::Grayscale, {90}, Mode::RGB, {90, 90, 90}, ""},
      {Mode::Bitmap, {255}, Mode::Multichannel, {255}, ""},
      {Mode::Grayscale, {90}, Mode::Lab, {90, 128, 128}, ""},
      {Mode::RGB, {200, 100, 50}, Mode::Grayscale, {(30 * 200 + 59 * 100 + 11 * 50 + 50) / 100}, ""},
      {Mode::CMYK, {1, 2, 3, 4}, Mode::CMYK, {1, 2, 3, 4}, ""},
      {Mode::RGB, {1, 2, 3}, Mode::CMYK, {},
       "cannot paste RGB pixels into a CMYK document; convert the document first"},
      {Mode::Grayscale, {1}, Mode::Indexed, {},
       "cannot paste Grayscale pixels into a Indexed document; convert the document first"},
  };
  for (const Case& c : cases) {
    std::vector<Plane8> out;
    // A leftover plane that conversion must discard: refused rows expect out to be empty, not to
    // keep old content.
    out.push_back(Plane8::allocate(1, 1, 0));
    std::string error;
    EXPECT_EQ(convert_clipboard_planes(clip_of(c.from, {0, 0, 2, 3}, c.values), c.to, out, &error), *c.error == '\0');
    EXPECT_EQ(error, c.error);
    ASSERT_EQ(out.size(), c.expected.size()) << mode_name(c.from) << " to " << mode_name(c.to);
    // Row 1, column 2 is the last pixel of the 2 by 3 clip, so a conversion that stops short is
    // noticed.
    for (std::size_t k = 0; k < out.size(); ++k) EXPECT_EQ(at(out[k], 1, 2), c.expected[k]);
  }
  Clipboard indexed = clip_of(Mode::Indexed, {0, 0, 1, 1}, {4});
  // Only entry 4 is changed, the one index the clip's single pixel uses; the result must be that
  // entry's colour and not the index itself.
  indexed.color_table.r[4] = 250;
  indexed.color_table.g[4] = 20;
  indexed.color_table.b[4] = 10;
  std::vector<Plane8> out;
  ASSERT_TRUE(convert_clipboard_planes(indexed, Mode::RGB, out, nullptr));
  EXPECT_EQ((std::array<std::uint8_t, 3>{at(out[0], 0, 0), at(out[1], 0, 0), at(out[2], 0, 0)}),
            (std::array<std::uint8_t, 3>{250, 20, 10}));
  Clipboard short_planes = clip_of(Mode::RGB, {0, 0, 4, 4}, {1, 2, 3});
  // One row short of the rect. The size check has to apply even though RGB to RGB needs no
  // conversion.
  short_planes.planes[1] = Plane8::allocate(3, 4, 0);
  std::string error;
  EXPECT_FALSE(convert_clipboard_planes(short_planes, Mode::RGB, out, &error));
  EXPECT_EQ(error, "clipboard planes do not match its rect");
}

TEST(Paste, puts_pixels_back_in_place_in_their_own_document) {
  auto doc = testing::layered_doc(Mode::RGB, 20, 20);
  History history;
  PixelLayer* layer = add_pixels(*doc, "Layer 1", {0, 0, 20, 20}, {5, 6, 7});
  doc->selection.bounds = {3, 4, 9, 12};
  Clipboard clip;
  ASSERT_TRUE(copy_selection(*doc, layer->id, clip, false, nullptr));
  // The placement passed here would centre a foreign clip elsewhere; pixels from this very
  // document ignore it and return to 3, 4.
  const std::uint64_t pasted = paste_normal(*doc, history, clip, {0, 0, 2, 2}, nullptr);
  const auto& made = static_cast<const PixelLayer&>(*doc->layers.find(pasted));
  EXPECT_EQ(made.bounds, (IRect{3, 4, 9, 12}));
  EXPECT_EQ(made.name, "Layer 2");
  EXPECT_EQ(doc->active_layer, pasted);
  EXPECT_EQ(history.labels(), std::vector<std::string>{"Paste"});
  // After undo the layer is looked up by id, since made refers to a layer that has left the
  // document.
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(doc->layers.find(pasted), nullptr);
}

TEST(Paste, centres_foreign_pixels_on_the_placement_selection_or_canvas) {
  struct Case {
    IRect placement, selection, bounds;
  };
  const Case cases[] = {
      {{0, 0, 51, 51}, {}, {-24, -24, 76, 76}},
      {{}, {10, 10, 20, 40}, {-35, -25, 65, 75}},
      {{}, {}, {-40, -35, 60, 65}},
  };
  for (const Case& c : cases) {
    auto doc = testing::layered_doc(Mode::RGB, 20, 30);
    History history;
    doc->selection.bounds = c.selection;
    const std::uint64_t id = paste_normal(*doc, history, clip_of(Mode::RGB, {0, 0, 100, 100}, {1, 2, 3}), c.placement,
                                          nullptr);
    EXPECT_EQ(static_cast<const PixelLayer&>(*doc->layers.find(id)).bounds, c.bounds);
  }
}

TEST(PasteBehind, lands_above_the_background_or_at_the_bottom_of_a_group) {
  auto doc = testing::layered_doc(Mode::RGB, 5, 5);
  History history;
  const Clipboard clip = clip_of(Mode::Grayscale, {0, 0, 2, 2}, {9});
  const std::uint64_t background = doc->layers.roots[0]->id;
  doc->active_layer = background;
  const std::uint64_t behind = paste_behind(*doc, history, clip, {}, nullptr);
  // Index 0 stays with the Background, so "behind" it becomes directly above it.
  EXPECT_EQ(doc->layers.index_of(behind), 1);
  doc->active_layer = 0;
  // With no active layer the paste goes to the same slot, beneath the layer pasted before.
  EXPECT_EQ(doc->layers.index_of(paste_behind(*doc, history, clip, {}, nullptr)), 1);
  GroupLayer* group = add_group(*doc, "G");
  add_pixels(*doc, "inside", {0, 0, 1, 1}, {0, 0, 0}, 255, group->id);
  doc->active_layer = group->id;
  const std::uint64_t bottom = paste_behind(*doc, history, clip, {}, nullptr);
  EXPECT_EQ(doc->active_layer, bottom);
  // The previous paste made its own layer active, so the group has to be selected again for the
  // next one to land inside it at the top.
  doc->active_layer = group->id;
  const std::uint64_t top = paste_normal(*doc, history, clip, {}, nullptr);
  EXPECT_EQ(group->children.front()->id, bottom);
  EXPECT_EQ(group->children.back()->id, top);
  const auto& grey = static_cast<const PixelLayer&>(*doc->layers.find(top));
  EXPECT_EQ(grey.planes.size(), 3u);
  EXPECT_EQ(at(grey.planes[2], 1, 1), 9);
}

TEST(PasteInto, masks_by_the_selection_and_drops_it_undoably) {
  auto doc = testing::layered_doc(Mode::RGB, 10, 10);
  History history;
  doc->selection.bounds = {2, 2, 6, 6};
  doc->selection.mask = Plane8::allocate(4, 4, 200);
  Clipboard clip = clip_of(Mode::RGB, {2, 2, 6, 6}, {1, 2, 3}, true);
  // The serial together with has_source marks the clip as coming from this document.
  clip.source_serial = doc->serial;
  const std::uint64_t id = paste_into(*doc, history, clip, {}, nullptr);
  const Layer& layer = *doc->layers.find(id);
  ASSERT_TRUE(layer.mask);
  // The mask spans the whole canvas, not just the selection: 200 is carried over inside it and 0
  // hides the rest.
  EXPECT_EQ(layer.mask->bounds, (IRect{0, 0, 10, 10}));
  EXPECT_EQ(at(layer.mask->plane, 3, 3), 200);
  EXPECT_EQ(at(layer.mask->plane, 1, 1), 0);
  EXPECT_FALSE(layer.mask->linked);
  EXPECT_TRUE(doc->selection.bounds.empty());
  EXPECT_EQ(history.labels(), std::vector<std::string>{"Paste Into"});
  // Dropping the selection belongs to the same step as the new layer, so one undo brings it back.
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(doc->selection.bounds, (IRect{2, 2, 6, 6}));
  std::string error;
  doc->selection = {};
  EXPECT_EQ(paste_into(*doc, history, clip, {}, &error), 0u);
  EXPECT_EQ(error, "Paste Into needs a selection");
}

TEST(Paste, refuses_in_order_before_opening_a_step) {
  auto indexed = testing::layered_doc(Mode::Indexed, 4, 4);
  History history;
  std::string error;
  // Both the mode and the empty clipboard are grounds for refusal here; the mode must be reported
  // first.
  EXPECT_EQ(paste_normal(*indexed, history, Clipboard{}, {}, &error), 0u);
  EXPECT_EQ(error, "Indexed documents hold a single Background layer; convert the mode first");
  auto doc = testing::layered_doc(Mode::CMYK, 4, 4);
  EXPECT_EQ(paste_behind(*doc, history, Clipboard{}, {}, &error), 0u);
  EXPECT_EQ(error, "Paste Behind: the clipboard is empty");
  history.begin("Other");
  // An RGB clip cannot go into CMYK either, but the open step is reported first. Once that step is
  // dropped, the same call gives the conversion error.
  EXPECT_EQ(paste_normal(*doc, history, clip_of(Mode::RGB, {0, 0, 1, 1}, {1, 2, 3}), {}, &error), 0u);
  EXPECT_EQ(error, "a History step is already open");
  history.drop_open_step();
  EXPECT_EQ(paste_normal(*doc, history, clip_of(Mode::RGB, {0, 0, 1, 1}, {1, 2, 3}), {}, &error), 0u);
  EXPECT_EQ(error, "cannot paste RGB pixels into a CMYK document; convert the document first");
  EXPECT_TRUE(history.steps.empty());
}

// A copy from a 16-bit document pasted into one keeps every 16-bit sample,
// alpha included, also across documents.
TEST(Paste, sixteen_bit_pixels_paste_without_loss) {
  auto source = testing::layered_doc(Mode::RGB, 8, 8, 16);
  PixelLayer* layer = add_pixels(*source, "deep", {0, 0, 8, 8}, {0, 0, 0}, 180);
  testing::fill_pattern(*layer, 5);
  source->selection.bounds = {1, 1, 7, 6};
  Clipboard clip;
  ASSERT_TRUE(copy_selection(*source, layer->id, clip, false, nullptr));
  auto target = testing::layered_doc(Mode::RGB, 8, 8, 16);
  History history;
  // A different document, so the clip is foreign; the placement has the size of the copied rect, 6
  // rows by 5 columns.
  const std::uint64_t id = paste_normal(*target, history, clip, {1, 1, 7, 6}, nullptr);
  const auto& pasted = static_cast<const PixelLayer&>(*target->layers.find(id));
  ASSERT_TRUE(pasted.deep_planes_consistent());
  for (std::int32_t r = 0; r < 6; ++r)
    for (std::int32_t c = 0; c < 5; ++c) {
      // The copy started at row 1, column 1, hence the shift by one on the source side.
      ASSERT_EQ(pasted.deep_planes[1].row(r)[c], layer->deep_planes[1].row(r + 1)[c + 1]);
      ASSERT_EQ(pasted.deep_alpha->row(r)[c], layer->deep_alpha->row(r + 1)[c + 1]);
      ASSERT_EQ(at(pasted.planes[1], r, c), pasted.deep_planes[1].row(r)[c] >> 8);
    }
  EXPECT_TRUE(target->validate());
  auto grey = testing::layered_doc(Mode::Grayscale, 8, 8, 16);
  const std::uint64_t g = paste_normal(*grey, history, clip, {}, nullptr);
  const auto& lum = static_cast<const PixelLayer&>(*grey->layers.find(g));
  // Grey is computed from the 16-bit samples, not from their 8-bit proxies. The sum can reach
  // about 6.5 million, which needs the 32-bit unsigned arithmetic.
  const std::uint32_t expected = (30u * layer->deep_planes[0].row(1)[1] + 59u * layer->deep_planes[1].row(1)[1] +
                                  11u * layer->deep_planes[2].row(1)[1] + 50) / 100;
  EXPECT_EQ(lum.deep_planes[0].row(0)[0], expected);
}

}  // namespace
}  // namespace photodoc
