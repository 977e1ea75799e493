// The flattening compositor: stacking, opacity, transparency, hidden groups,
// document modes and the refresh of changed rectangles.
#include <gtest/gtest.h>

#include <memory>

#include "SkiaBridge/flatten_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/group_layer.h"

namespace {

using photodoc::DivuzDocument;
using photodoc::IRect;
using photodoc::Mode;
using photodoc::PixelLayer;

// Flushes first so that pending drawing has reached memory. The stride counts bytes, so the row is
// found before the cast and x then steps by 32-bit pixels. The result reads as 0xAARRGGBB with
// colour premultiplied by alpha.
std::uint32_t pixel(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const std::uint32_t*>(row)[x];
}

// Takes one value per plane, in plane order. The default alpha of -1 leaves the alpha plane
// untouched; 0 or more needs a layer that has one.
void fill_layer(PixelLayer& layer, std::initializer_list<int> values, int alpha = -1) {
  int i = 0;
  for (int v : values) layer.planes[static_cast<std::size_t>(i++)].fill(static_cast<std::uint8_t>(v));
  if (alpha >= 0) layer.alpha->fill(static_cast<std::uint8_t>(alpha));
}

// Height comes before width: 4 rows of 6 columns, so x runs to 5 and y to 3.
std::unique_ptr<DivuzDocument> rgb_document(int r, int g, int b) {
  auto document = DivuzDocument::create(Mode::RGB, 4, 6, false);
  fill_layer(*document->background_layer(), {r, g, b});
  return document;
}

TEST(FlattenCompositor, document_modes_become_screen_colours) {
  struct Case {
    Mode mode;
    std::initializer_list<int> planes;
    std::uint32_t expected;
  };
  // Full ink is 255 in CMYK, so the second plane alone gives magenta. In Lab, 128 is the neutral
  // value of both colour planes, which leaves a grey of 200 (0xC8).
  const Case cases[] = {
      {Mode::RGB, {10, 20, 30}, 0xFF0A141Eu},
      {Mode::Grayscale, {77}, 0xFF4D4D4Du},
      {Mode::Bitmap, {0}, 0xFF000000u},
      {Mode::Lab, {200, 128, 128}, 0xFFC8C8C8u},
      {Mode::CMYK, {0, 255, 0, 0}, 0xFFFF00FFu},
      {Mode::CMYK, {0, 0, 0, 255}, 0xFF000000u},
  };
  for (const Case& c : cases) {
    auto document = DivuzDocument::create(c.mode, 2, 3, false);
    ASSERT_TRUE(document);
    fill_layer(*document->background_layer(), c.planes);
    FlattenCompositor compositor;
    cairo_surface_t* flat = compositor.composite(*document);
    ASSERT_NE(flat, nullptr);
    // With 2 rows and 3 columns, x 2 and y 1 is the last pixel, so swapped dimensions would show
    // up here.
    EXPECT_EQ(pixel(flat, 2, 1), c.expected) << photodoc::mode_name(c.mode);
  }
}

TEST(FlattenCompositor, indexed_documents_show_their_colour_table) {
  auto document = DivuzDocument::create(Mode::Indexed, 2, 2, false);
  document->color_table.r[7] = 200;
  document->color_table.g[7] = 100;
  document->color_table.b[7] = 50;
  // The plane holds table indexes, not colours: each 7 must come out as entry 7, 200, 100, 50, or
  // 0xC86432.
  fill_layer(*document->background_layer(), {7});
  FlattenCompositor compositor;
  EXPECT_EQ(pixel(compositor.composite(*document), 1, 1), 0xFFC86432u);
}

TEST(FlattenCompositor, layers_stack_with_opacity_and_transparency) {
  auto document = rgb_document(0, 0, 200);
  // The rectangle reads top, left, bottom, right: rows 1 and 2, columns 2 to 4. Pixel (2, 1) is
  // its first corner and (0, 0) lies outside.
  PixelLayer* top = photodoc::add_empty_pixel_layer(*document, "Top", IRect{1, 2, 3, 5}, 0);
  ASSERT_NE(top, nullptr);
  fill_layer(*top, {255, 0, 0}, 255);
  FlattenCompositor compositor;
  cairo_surface_t* flat = compositor.composite(*document);
  EXPECT_EQ(pixel(flat, 0, 0), 0xFF0000C8u) << "outside the top layer";
  EXPECT_EQ(pixel(flat, 2, 1), 0xFFFF0000u) << "an opaque top layer covers";

  // Half opacity over an opaque background mixes the colours.
  top->opacity = 128;
  compositor.layer_props_changed();
  flat = compositor.composite(*document);
  // Red is 255 * 128 / 255 = 128 (0x80), and blue keeps 200 * 127 / 255, rounded to 100 (0x64).
  EXPECT_EQ(pixel(flat, 2, 1), 0xFF800064u);

  // A transparent top layer over nothing leaves premultiplied colour.
  document->background_layer()->visible = false;
  top->opacity = 255;
  top->alpha->fill(64);
  compositor.structure_changed();
  flat = compositor.composite(*document);
  // Alpha 64 scales red 255 down to 64, so both bytes are 0x40.
  EXPECT_EQ(pixel(flat, 2, 1), 0x40400000u);
  EXPECT_EQ(pixel(flat, 0, 0), 0x00000000u);
}

TEST(FlattenCompositor, a_hidden_group_hides_its_content) {
  auto document = rgb_document(0, 0, 0);
  auto group = std::make_unique<photodoc::GroupLayer>();
  group->name = "Group";
  std::uint64_t group_id = document->layers.insert(std::move(group), 0, -1);
  auto inner = std::make_unique<PixelLayer>();
  ASSERT_TRUE(inner->allocate_planes(IRect{0, 0, 4, 6}, 3, false, 255, 255));
  // Inserting under the group's id, which the first insert returned, makes the white layer its
  // child; 0 above stands for the top level.
  document->layers.insert(std::move(inner), group_id, -1);
  FlattenCompositor compositor;
  EXPECT_EQ(pixel(compositor.composite(*document), 3, 3), 0xFFFFFFFFu);
  // Only the group's flag changes. The inner layer stays marked visible, yet the black background
  // must show through.
  document->layers.find(group_id)->visible = false;
  compositor.layer_props_changed();
  EXPECT_EQ(pixel(compositor.composite(*document), 3, 3), 0xFF000000u);
}

TEST(FlattenCompositor, only_visited_rectangles_are_flattened_again) {
  auto document = rgb_document(0, 0, 0);
  FlattenCompositor compositor;
  compositor.composite(*document);
  std::uint64_t before = compositor.generation();
  // The whole red plane changes but only pixel (0, 0) is reported, so a stale black at (1, 1)
  // proves that the rest was not flattened again.
  document->background_layer()->planes[0].fill(255);
  compositor.layer_visit(document->background_layer()->id, IRect{0, 0, 1, 1});
  EXPECT_GT(compositor.generation(), before);
  cairo_surface_t* flat = compositor.composite(*document);
  EXPECT_EQ(pixel(flat, 0, 0), 0xFFFF0000u) << "inside the visited rectangle";
  EXPECT_EQ(pixel(flat, 1, 1), 0xFF000000u) << "outside it the old composite stays";
  compositor.layer_visit(0, IRect{});
  EXPECT_EQ(pixel(compositor.composite(*document), 1, 1), 0xFFFF0000u) << "an empty rectangle is everything";
}

}  // namespace
