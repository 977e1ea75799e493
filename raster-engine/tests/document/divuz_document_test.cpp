/*
 * Checks how DivuzDocument is created and the small queries other code asks of it: size limits,
 * the first layer in each mode, defaults, layer lookups, whole-image selection, the quick mask
 * channel and where new empty layers land. Each test builds its own document, so they share
 * nothing but the serial counter, which grows with every document made.
 */
#include <gtest/gtest.h>

#include <string>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {
namespace {

// Height may run from 1 to 32767 and width from 1 to 30720. The cases sit on both sides of each
// limit, and a size outside gives a null pointer.
TEST(DivuzDocument, create_size_limits) {
  struct Case {
    std::int32_t h, w;
    bool ok;
  };
  for (const Case& c : {Case{32767, 1, true}, Case{1, 30720, true}, Case{32768, 1, false}, Case{1, 30721, false},
                        Case{0, 5, false}, Case{5, 0, false}}) {
    EXPECT_EQ(DivuzDocument::create(Mode::Grayscale, c.h, c.w, false) != nullptr, c.ok) << c.h << "x" << c.w;
  }
}

// Opaque documents are white paper in every mode; transparent ones are
// empty except in Bitmap and Indexed, which are always opaque.
TEST(DivuzDocument, create_first_layer_per_mode) {
  struct Case {
    Mode mode;
    bool transparent;
    const char* name;
    // One value for each colour plane, so the length is also the expected plane count.
    std::vector<std::uint8_t> fills;
    bool alpha;
  };
  const Case cases[] = {
      {Mode::Bitmap, true, "Background", {255}, false},
      {Mode::Grayscale, false, "Background", {255}, false},
      {Mode::Indexed, true, "Background", {255}, false},
      {Mode::RGB, false, "Background", {255, 255, 255}, false},
      {Mode::RGB, true, "Layer 1", {0, 0, 0}, true},
      {Mode::CMYK, false, "Background", {255, 255, 255, 255}, false},
      {Mode::Lab, false, "Background", {255, 128, 128}, false},
      {Mode::Multichannel, false, "Background", {255}, false},
  };
  for (const Case& c : cases) {
    auto doc = DivuzDocument::create(c.mode, 3, 4, c.transparent);
    ASSERT_NE(doc, nullptr);
    SCOPED_TRACE(mode_name(c.mode));
    // The first layer of a new document has id 1 and is the active one.
    auto* layer = static_cast<PixelLayer*>(doc->layers.find(1));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(doc->active_layer, 1u);
    EXPECT_EQ(layer->name, c.name);
    EXPECT_EQ(layer->background, !c.alpha);
    EXPECT_EQ(layer->bounds, (IRect{0, 0, 3, 4}));
    ASSERT_EQ(layer->planes.size(), c.fills.size());
    // Row 2, column 3 is the last pixel of the 3 x 4 canvas, so a fill that stopped early would
    // show.
    for (std::size_t i = 0; i < c.fills.size(); ++i) EXPECT_EQ(layer->planes[i].row(2)[3], c.fills[i]) << i;
    EXPECT_EQ(layer->alpha.has_value(), c.alpha);
    if (c.alpha) {
      EXPECT_EQ(layer->alpha->row(0)[0], 0);
    }
    std::string why;
    EXPECT_TRUE(doc->validate(&why)) << why;
  }
}

TEST(DivuzDocument, defaults_dpi_and_serials) {
  auto doc = DivuzDocument::create(Mode::RGB, 2, 2, false, 0);
  EXPECT_EQ(doc->dpi, 72);
  EXPECT_EQ(DivuzDocument::create(Mode::RGB, 2, 2, false, -3)->dpi, 72);
  EXPECT_EQ(DivuzDocument::create(Mode::RGB, 2, 2, false, 300)->dpi, 300);
  // create() gives a grey ramp where entry 200 is 200, whereas a default-constructed document has
  // a table of zeros.
  EXPECT_EQ(doc->color_table.r[200], 200);
  EXPECT_EQ(doc->depth, 8);
  DivuzDocument blank;
  EXPECT_EQ(blank.color_table.g[200], 0);
  // Only greater, as the two temporary documents above took serials in between; the next pair is
  // made back to back and differs by exactly 1.
  EXPECT_GT(blank.serial, doc->serial);
  DivuzDocument next;
  EXPECT_EQ(next.serial, blank.serial + 1);
}

TEST(DivuzDocument, mode_names_and_paper_values) {
  EXPECT_STREQ(mode_name(Mode::Bitmap), "Bitmap");
  EXPECT_STREQ(mode_name(Mode::Multichannel), "Multichannel");
  EXPECT_STREQ(mode_name(static_cast<Mode>(7)), "?");
  ColorTable table;
  // Two white entries, 3 and 9: the paper value for Indexed is the first of them.
  table.r[3] = table.g[3] = table.b[3] = 255;
  table.r[9] = table.g[9] = table.b[9] = 255;
  EXPECT_EQ(background_fill_value(Mode::Indexed, 0, table), 3);
  // Plane 2 of Lab is a colour axis whose neutral value is 128, not 255.
  EXPECT_EQ(background_fill_value(Mode::Lab, 2, table), 128);
  EXPECT_EQ(background_fill_value(Mode::CMYK, 3, table), 255);
}

TEST(DivuzDocument, layer_queries) {
  auto doc = DivuzDocument::create(Mode::RGB, 4, 4, false);
  EXPECT_NE(doc->background_layer(), nullptr);
  EXPECT_EQ(doc->single_pixel_layer(), doc->background_layer());
  EXPECT_EQ(doc->active_pixel_layer(), doc->background_layer());
  // Parent 0 means the root list, and index -1 puts the layer at its top end.
  auto group_id = doc->layers.insert(std::make_unique<GroupLayer>(), 0, -1);
  // The second layer, though only a group, is enough to end the single-layer answer.
  EXPECT_EQ(doc->single_pixel_layer(), nullptr);
  doc->active_layer = group_id;
  EXPECT_EQ(doc->active_pixel_layer(), nullptr);
  doc->active_layer = 0;
  EXPECT_EQ(doc->active_pixel_layer(), nullptr);

  auto transparent = DivuzDocument::create(Mode::RGB, 4, 4, true);
  EXPECT_EQ(transparent->background_layer(), nullptr);
}

// An empty selection does not count as the whole image. A mask is allowed as long as each sample
// is 255; one 254 in the last corner is enough to fail.
TEST(DivuzDocument, whole_image_selection) {
  Selection s;
  EXPECT_FALSE(selection_is_whole_image(s, 3, 3));
  s.bounds = {0, 0, 3, 3};
  EXPECT_TRUE(selection_is_whole_image(s, 3, 3));
  EXPECT_FALSE(selection_is_whole_image(s, 3, 4));
  s.mask = Plane8::allocate(3, 3, 255);
  EXPECT_TRUE(selection_is_whole_image(s, 3, 3));
  s.mask->row(2)[2] = 254;
  EXPECT_FALSE(selection_is_whole_image(s, 3, 3));
}

TEST(DivuzDocument, quick_mask_channel) {
  DivuzDocument doc;
  EXPECT_EQ(quick_mask_channel_index(doc), -1);
  doc.alpha_channels.push_back({"Alpha 1", Plane8::allocate(1, 1), 0, 0, false});
  // Marked as the quick mask but without plane data, so it is passed over, and the lookup goes on
  // to the allocated one at index 2.
  doc.alpha_channels.push_back({"Quick Mask", Plane8(), 0, 0, true});
  EXPECT_EQ(quick_mask_channel_index(doc), -1);
  doc.alpha_channels.push_back({"Quick Mask", Plane8::allocate(1, 1), 0, 0, true});
  EXPECT_EQ(quick_mask_channel_index(doc), 2);
}

TEST(DivuzDocument, add_empty_pixel_layer_placement) {
  auto doc = DivuzDocument::create(Mode::RGB, 10, 10, false);
  auto group_id = doc->layers.insert(std::make_unique<GroupLayer>(), 0, -1);
  // An empty rect asks for the whole canvas, and the new layer gets id-based placement from the
  // last argument.
  PixelLayer* inner = add_empty_pixel_layer(*doc, "inner", {}, 0);
  ASSERT_TRUE(doc->layers.move(inner->id, group_id, 0));
  // Goes directly above the given layer and into the same parent: "inner" is at index 0 of the
  // group, so "above" lands at 1.
  PixelLayer* above = add_empty_pixel_layer(*doc, "above", {1, 2, 3, 4}, inner->id);
  ASSERT_NE(above, nullptr);
  EXPECT_EQ(doc->layers.parent_of(above->id)->id, group_id);
  EXPECT_EQ(doc->layers.index_of(above->id), 1);
  EXPECT_EQ(above->bounds, (IRect{1, 2, 3, 4}));
  EXPECT_EQ(above->planes.size(), 3u);
  EXPECT_EQ(above->alpha->row(0)[0], 0);
  // Adding layers leaves the Background active; the caller has to change that.
  EXPECT_EQ(doc->active_layer, 1u);

  // No layer has id 4242, so the new one falls back to the top of the root list.
  PixelLayer* top = add_empty_pixel_layer(*doc, "top", {}, 4242);
  EXPECT_EQ(doc->layers.roots.back().get(), top);
  EXPECT_EQ(top->bounds, (IRect{0, 0, 10, 10}));

  auto indexed = DivuzDocument::create(Mode::Indexed, 2, 2, false);
  // Indexed documents hold a single layer, so the call returns null and callers must test for it.
  EXPECT_EQ(add_empty_pixel_layer(*indexed, "x", {}, 0), nullptr);

  auto multi = DivuzDocument::create(Mode::Multichannel, 2, 2, false);
  // Multichannel has no fixed plane count. With a second plane on the Background, the new layer
  // must get two as well.
  multi->background_layer()->planes.push_back(Plane8::allocate(2, 2));
  EXPECT_EQ(add_empty_pixel_layer(*multi, "m", {}, 0)->planes.size(), 2u);
}

}  // namespace
}  // namespace photodoc
