/*
 * Pins down how 8-bit planes and their 16-bit twins stay in step, from single rows and layers up
 * to whole documents. Widening multiplies a byte by 257 and narrowing keeps the high byte, so a
 * byte survives the round trip. The document tests share a small three-layer document, change
 * planes through raw layer pointers, and then check what the conversion and repair functions
 * return and leave behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/twin_conversion.h"

namespace photodoc {
namespace {

std::unique_ptr<DivuzDocument> three_layers() {
  auto doc = DivuzDocument::create(Mode::RGB, 3, 4, false);
  add_empty_pixel_layer(*doc, "two", {}, 0);
  add_empty_pixel_layer(*doc, "three", {}, 0);
  return doc;
}

// The document keeps ownership, so these pointers hold only while it lives and keeps the layers.
std::vector<PixelLayer*> pixel_layers(DivuzDocument& doc) {
  std::vector<PixelLayer*> out;
  for (Layer* layer : doc.layers.flatten_order())
    if (layer->is_pixel()) out.push_back(static_cast<PixelLayer*>(layer));
  return out;
}

TEST(BitDepth, twins_are_the_byte_times_257_and_proxies_the_high_byte) {
  PixelLayer layer;
  ASSERT_TRUE(layer.allocate_planes({0, 0, 1, 4}, 1, false, 0, 0));
  const std::uint8_t values[] = {0, 1, 128, 255};
  for (int i = 0; i < 4; ++i) layer.planes[0].row(0)[i] = values[i];
  ASSERT_TRUE(layer.promote_to_deep());
  EXPECT_EQ(std::vector<std::uint16_t>(layer.deep_planes[0].data, layer.deep_planes[0].data + 4),
            (std::vector<std::uint16_t>{0, 257, 32896, 65535}));
  // Spoiling the proxies first proves that the bytes checked below come from the twins.
  layer.planes[0].fill(9);
  // 0x12FF narrows to 0x12, where rounding to the nearest multiple of 257 would give 0x13.
  layer.deep_planes[0].row(0)[1] = 0x12FF;
  layer.proxy_from_deep({0, 0, 1, 4});
  EXPECT_EQ(std::vector<std::uint8_t>(layer.planes[0].data, layer.planes[0].data + 4),
            (std::vector<std::uint8_t>{0, 0x12, 128, 255}));
  EXPECT_FALSE(PixelLayer().promote_to_deep());
}

TEST(BitDepth, partial_rects_convert_only_the_overlap) {
  PixelLayer layer;
  ASSERT_TRUE(layer.allocate_planes({0, 0, 3, 3}, 1, true, 10, 20));
  ASSERT_TRUE(layer.promote_to_deep());
  layer.deep_planes[0].fill(0x4000);
  layer.deep_alpha->fill(0x5000);
  // Bottom and right are exclusive, so on this 3 x 3 layer the rect overlaps just the pixel at row
  // 2, column 2; row 1 keeps its 10.
  layer.proxy_from_deep({2, 2, 9, 9});
  EXPECT_EQ(layer.planes[0].row(2)[2], 0x40);
  EXPECT_EQ(layer.alpha->row(2)[2], 0x50);
  EXPECT_EQ(layer.planes[0].row(1)[2], 10);
  layer.planes[0].fill(1);
  // Here the overlap is the pixel at 0, 0 alone: it becomes 1 * 257, and its neighbour keeps
  // 0x4000.
  layer.deep_from_proxy({-1, -1, 1, 1});
  EXPECT_EQ(layer.deep_planes[0].row(0)[0], 257);
  EXPECT_EQ(layer.deep_planes[0].row(0)[1], 0x4000);
}

TEST(BitDepth, convert_depth_round_trip_keeps_bytes_and_drops_twins) {
  auto doc = three_layers();
  pixel_layers(*doc)[1]->planes[0].row(1)[1] = 77;
  // Depth 12 is refused, while asking for the depth the document already has succeeds.
  EXPECT_FALSE(convert_depth(*doc, 12));
  EXPECT_TRUE(convert_depth(*doc, 8));
  ASSERT_TRUE(convert_depth(*doc, 16));
  EXPECT_EQ(doc->depth, 16);
  std::string why;
  EXPECT_TRUE(doc->validate(&why)) << why;
  EXPECT_EQ(pixel_layers(*doc)[1]->deep_planes[0].row(1)[1], 77 * 257);
  ASSERT_TRUE(convert_depth(*doc, 8));
  EXPECT_TRUE(doc->validate(&why)) << why;
  EXPECT_EQ(pixel_layers(*doc)[1]->planes[0].row(1)[1], 77);
  for (PixelLayer* layer : pixel_layers(*doc)) {
    EXPECT_TRUE(layer->deep_planes.empty());
    EXPECT_FALSE(layer->deep_alpha.has_value());
  }
}

TEST(BitDepth, failed_promotion_rolls_back_to_8_bits) {
  auto doc = three_layers();
  std::vector<PixelLayer*> layers = pixel_layers(*doc);
  layers[1]->planes[2].reset();  // cannot be promoted
  // A layer promoted before the failure must lose its twins again, or the document would be left
  // partly at 16 bits.
  EXPECT_FALSE(convert_depth(*doc, 16));
  EXPECT_EQ(doc->depth, 8);
  for (PixelLayer* layer : layers) EXPECT_TRUE(layer->deep_planes.empty());
}

TEST(BitDepth, ensure_deep_consistent_rebuilds_only_stale_layers) {
  auto doc = three_layers();
  ASSERT_TRUE(convert_depth(*doc, 16));
  std::vector<PixelLayer*> layers = pixel_layers(*doc);
  EXPECT_EQ(ensure_deep_consistent(*doc), 0);

  layers[0]->planes[1] = Plane8::allocate(3, 4, 5);  // a new block behind the twins' back
  EXPECT_FALSE(layers[0]->plane_cache_valid());
  layers[2]->plane_cache.clear();  // consistent twins, nothing recorded
  // Only the layer with the replaced plane counts as rebuilt; the one with the cleared cache just
  // gets its cache recorded again.
  EXPECT_EQ(ensure_deep_consistent(*doc), 1);
  EXPECT_EQ(layers[0]->deep_planes[1].row(2)[3], 5 * 257);
  EXPECT_FALSE(layers[2]->plane_cache.empty());

  ASSERT_TRUE(convert_depth(*doc, 8));
  // The opposite mismatch, twins in an 8-bit document: they are dropped, and that layer counts as
  // one.
  layers[1]->promote_to_deep();
  EXPECT_EQ(ensure_deep_consistent(*doc), 1);
  EXPECT_TRUE(layers[1]->deep_planes.empty());
}

TEST(BitDepth, rederive_rebuilds_every_layer_of_a_16_bit_document) {
  auto doc = three_layers();
  EXPECT_EQ(rederive_deep_from_proxy(*doc), 0);
  EXPECT_TRUE(pixel_layers(*doc)[0]->deep_planes.empty());
  ASSERT_TRUE(convert_depth(*doc, 16));
  // The proxy still holds 0, so a twin derived from it again reads 0 and not this 1.
  pixel_layers(*doc)[2]->deep_planes[0].fill(1);
  EXPECT_EQ(rederive_deep_from_proxy(*doc), 3);
  EXPECT_EQ(pixel_layers(*doc)[2]->deep_planes[0].row(0)[0], 0);
}

TEST(BitDepth, row_kernels_cover_odd_lengths) {
  // An odd length leaves a tail after blocks of any even size. The last byte is 66 * 37 mod 256 =
  // 138, which widens to 35466.
  std::vector<std::uint8_t> bytes(67);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
  std::vector<std::uint16_t> wide(bytes.size());
  widen_row(bytes.data(), wide.data(), bytes.size());
  std::vector<std::uint8_t> back(bytes.size());
  narrow_row(wide.data(), back.data(), wide.size());
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(wide[66], bytes[66] * 257);
}

}  // namespace
}  // namespace photodoc
