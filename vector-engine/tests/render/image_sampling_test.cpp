/*
 * Checks how colours are read from the pictures of a document: the mapping between pixels and
 * document coordinates, the mean colour under an outline, which references are followed, and the
 * cache of decoded bitmaps. The tests encode small pictures with known colours as data URIs, place
 * them in a scene, and compare results with values that can be worked out by hand. The mapping
 * from the first group of tests is also what the averaging needs to know which pixels an outline
 * covers.
 */
#include "vector-engine/effects/image_sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/tests/png_encoding.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// Left half red, right half blue; the bottom row's right half transparent.
std::vector<std::uint8_t> halves(int w, int h) {
  // The buffer starts as zeros, so the green bytes, which the loop never writes, stay 0.
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
      const bool left = x < w / 2;
      p[0] = left ? 255 : 0;
      p[2] = left ? 0 : 255;
      // The transparent pixels keep blue at 255, so a mean that forgot to weigh by alpha would
      // come out too blue.
      p[3] = (!left && y == h - 1) ? 0 : 255;
    }
  }
  return rgba;
}

// The lookup result is dereferenced unchecked, so the id must exist in the fixture.
const Node& element(const Fixture& f, const char* id) { return *testing::by_element_id(f.scene.root, id); }

TEST(ImageSampling, maps_pixels_to_the_document_by_the_aspect_rule) {
  const std::vector<std::uint8_t> rgba = halves(200, 100);
  const std::string uri = png_data_uri(200, 100, rgba.data());
  struct Case {
    const char* aspect;  // preserveAspectRatio, or none
    // The document point where the corner of pixel (0, 0) lands.
    Point pixel00;
    double sx, sy;
  };
  // The picture is 200 x 100 in a box of 100 x 100. By default the scale is min(0.5, 1) = 0.5, and
  // the 50 high picture is centred with its top at 25. Slicing takes scale 1, and "none" scales
  // each axis on its own. In the last case the width fills the box, so xMax shifts nothing and
  // YMin puts the top at 0.
  const Case cases[] = {
      {nullptr, {0, 25}, 0.5, 0.5},
      {"xMinYMax slice", {0, 0}, 1, 1},
      {"none", {0, 0}, 0.5, 1},
      {"defer xMaxYMin meet", {0, 0}, 0.5, 0.5},
  };
  for (const Case& c : cases) {
    std::string attrs = std::string(R"~(<image id="i" width="100" height="100" href=")~") + uri + "\"";
    if (c.aspect) attrs += std::string(" preserveAspectRatio=\"") + c.aspect + "\"";
    Fixture f(attrs + "/>");
    const ImageMapping m = image_pixel_mapping(f.scene.root, element(f, "i"), "");
    ASSERT_TRUE(m.ok) << (c.aspect ? c.aspect : "default");
    EXPECT_EQ(m.to_document.apply({0, 0}).x, c.pixel00.x);
    EXPECT_EQ(m.to_document.apply({0, 0}).y, c.pixel00.y);
    EXPECT_EQ(m.to_document.a, c.sx);
    EXPECT_EQ(m.to_document.d, c.sy);
  }
  // The element's transforms come in, and the inverse undoes them.
  Fixture g(std::string(R"~(<g transform="translate(10,20)"><image id="i" width="200" height="100" href=")~") + uri +
            R"~("/></g>)~");
  // The box has the picture's own size, so only the translation is left: pixel x 0 lands at 10,
  // and document y 70 goes back to 70 - 20 = 50.
  const ImageMapping m = image_pixel_mapping(g.scene.root, element(g, "i"), "");
  EXPECT_EQ(m.to_document.apply({0, 0}).x, 10);
  EXPECT_EQ(m.to_pixel.apply({110, 70}).y, 50);
}

TEST(ImageSampling, means_weigh_alpha_and_fall_back_to_the_centre_pixel) {
  const std::vector<std::uint8_t> rgba = halves(8, 4);
  Fixture f(std::string(R"~(<image id="i" width="8" height="4" href=")~") + png_data_uri(8, 4, rgba.data()) + "\"/>");
  const Node& image = element(f, "i");
  EXPECT_EQ(image_pixel_size(image, "").width, 8);
  // The outline covers the left 4 x 4 pixels, all of them opaque red, hence 16 samples.
  const ColorSample left = average_image_color(f.scene.root, image, rounded_rect_path(0, 0, 4, 4, 0, 0), false, 0, "");
  EXPECT_TRUE(left.ok);
  EXPECT_EQ(left.r, 255);
  EXPECT_EQ(left.samples, 16);
  // Half red, half blue, the transparent pixels not counting.
  const ColorSample all = average_image_color(f.scene.root, image, rounded_rect_path(0, 0, 8, 4, 0, 0), false, 0, "");
  // There are 16 red and 12 visible blue pixels, 28 in all: 16 * 255 / 28 is about 146 and 12 *
  // 255 / 28 about 109. The alpha is still taken over all 32 pixels.
  EXPECT_EQ(all.r, 146);
  EXPECT_EQ(all.b, 109);
  EXPECT_DOUBLE_EQ(all.alpha, 28.0 / 32.0);
  // A sliver between pixel centres holds no sample: the pixel under it.
  const ColorSample sliver = average_image_color(f.scene.root, image, rounded_rect_path(6.1, 1.1, 0.2, 0.2, 0, 0), false, 0, "");
  EXPECT_TRUE(sliver.ok);
  EXPECT_EQ(sliver.b, 255);
  EXPECT_EQ(sliver.samples, 1);
  // Column 8 is one past the last, and the answer is a sample that is not ok instead of a read
  // outside the row.
  EXPECT_FALSE(bitmap_pixel(*image_bitmap(image, ""), 8, 0).ok);
  EXPECT_FALSE(image_pixel_at(image, 7, 3, "").alpha > 0);
}

// An upright rectangle skips the point-in-path test; it must count the
// same pixels as the test does (the same outline with a midpoint on one
// edge takes the general road).
TEST(ImageSampling, an_upright_rectangle_counts_the_pixels_the_outline_test_counts) {
  const int w = 13, h = 9;
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
  // The bytes are scattered so that neighbouring pixels differ, and counting one wrong pixel is
  // likely to move the mean. The next line then makes each pixel opaque, so all of them weigh the
  // same.
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = std::uint8_t((i * 2654435761u) >> 13);
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  Fixture f(std::string(R"~(<image id="i" x="2" y="3" width="26" height="18" href=")~") + png_data_uri(w, h, rgba.data()) +
            "\"/>");
  const Node& image = element(f, "i");
  const ImageMapping m = image_pixel_mapping(f.scene.root, image, "");
  ASSERT_TRUE(m.ok);
  const BitmapRef bitmap = image_bitmap(image, "");
  ASSERT_TRUE(bitmap);
  struct Box {
    double x, y, w, h;
  };
  // The picture spans 2 to 28 by 3 to 21 at scale 2. The boxes cover it exactly, cut through
  // pixels at uneven places, reach beyond it on all sides, or take in just a small piece near its
  // lower right.
  for (const Box& b : {Box{2, 3, 26, 18}, {2.6, 3.6, 7.8, 5.8}, {9.1, 4.3, 13.4, 11.2}, {0, 0, 40, 30}, {20.2, 15.1, 3.1, 1.2}}) {
    const PathData upright = rounded_rect_path(b.x, b.y, b.w, b.h, 0, 0);
    PathData general;
    general.move_to({b.x, b.y});
    // This point lies on the top edge and leaves the shape unchanged, but the outline no longer
    // has the four corners of a plain rectangle.
    general.line_to({b.x + b.w / 2, b.y});
    general.line_to({b.x + b.w, b.y});
    general.line_to({b.x + b.w, b.y + b.h});
    general.line_to({b.x, b.y + b.h});
    general.close();
    // Both roads must agree for each sampling setting, in the number of samples as well as in the
    // colour.
    for (std::int32_t samples : {0, 2, 64}) {
      const ColorSample fast = average_bitmap_color(*bitmap, m, upright, false, samples);
      const ColorSample slow = average_bitmap_color(*bitmap, m, general, false, samples);
      EXPECT_EQ(fast.samples, slow.samples) << b.x << "," << b.y << " samples " << samples;
      EXPECT_EQ(fast.r, slow.r);
      EXPECT_EQ(fast.g, slow.g);
      EXPECT_EQ(fast.b, slow.b);
    }
  }
}

TEST(ImageSampling, follows_only_base64_data_and_files_of_the_document_folder) {
  const korvi::testing::TempDir dir;
  const std::filesystem::path folder = dir.path();
  const std::vector<std::uint8_t> rgba = halves(2, 2);
  {
    // The temporary stream is destroyed at the end of the statement, which closes the file, so its
    // bytes are written out before any case reads it.
    std::ofstream(folder / "p.png", std::ios::binary) << encode_png_rgba(2, 2, rgba.data());
  }
  // A folder with a picture's name exists but is not a regular file, so it must not decode.
  std::filesystem::create_directory(folder / "dir.png");
  const std::string base64 = png_data_uri(2, 2, rgba.data());
  struct Case {
    std::string href;
    std::string base;
    bool decodes;
  };
  // The third case carries the same valid payload but without the base64 marker, and is refused
  // for that alone.
  const Case cases[] = {
      {base64, "", true},
      {"  " + base64 + "  ", "", true},
      {"data:image/png," + base64.substr(base64.find(',') + 1), "", false},
      {"data:image/png;base64", "", false},
      {"p.png", folder.string(), true},
      {"p.png", "", false},
      {"file://" + (folder / "p.png").string(), "", true},
      {"dir.png", folder.string(), false},
      {"missing.png", folder.string(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_image_href(c.href, c.base) != nullptr, c.decodes) << c.href;
}

TEST(ImageSampling, the_cache_keeps_the_six_last_pictures) {
  std::string body;
  for (int i = 0; i < 7; ++i) {
    std::vector<std::uint8_t> rgba = halves(2, 2);
    // One differing byte gives each picture its own data URI, so the seven references are all
    // distinct.
    rgba[0] = std::uint8_t(i);
    body += "<image id=\"i" + std::to_string(i) + "\" href=\"" + png_data_uri(2, 2, rgba.data()) + "\"/>";
  }
  Fixture f(body);
  std::vector<BitmapRef> first;
  // Holding all seven bitmaps keeps the evicted one alive too, so a newly decoded i0 can't get the
  // old address and the check that they differ means something.
  for (int i = 0; i < 7; ++i) first.push_back(image_bitmap(element(f, ("i" + std::to_string(i)).c_str()), ""));
  // i0 was evicted by i6; i1..i6 are the same objects.
  EXPECT_NE(image_bitmap(element(f, "i6"), ""), nullptr);
  EXPECT_EQ(image_bitmap(element(f, "i6"), ""), first[6]);
  EXPECT_EQ(image_bitmap(element(f, "i2"), ""), first[2]);
  // The entry for i0 is gone, so the picture is decoded again into a new object with the same
  // pixels.
  const BitmapRef again = image_bitmap(element(f, "i0"), "");
  EXPECT_NE(again, first[0]);
  EXPECT_EQ(again->pixels[0], 0);
  EXPECT_EQ(first[0]->pixels[0], 0) << "a caller keeps its bitmap";
}

}  // namespace
}  // namespace svgscene
