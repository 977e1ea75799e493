// Image elements: placement, sampling, outline mode and the picture cache.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/image_codecs.h"
#include "vector-engine/tests/png_encoding.h"
#include "vector-engine/tests/render_support.h"

namespace svgscene {
namespace {

using testing::render_body;
using testing::Rendered;

// A 2 x 1 picture: red on the left, blue on the right.
std::string two_pixels() {
  // Each pixel is four bytes in the order red, green, blue, alpha, so the array is one row of two
  // opaque pixels.
  const std::uint8_t rgba[8] = {255, 0, 0, 255, 0, 0, 255, 255};
  return png_data_uri(2, 1, rgba);
}

TEST(ImageDrawing, placement_meet_and_slice) {
  const std::string href = two_pixels();
  // Without preserveAspectRatio the picture is fitted whole and centred: the scale is min(40/2,
  // 40/1) = 20, giving 40 x 20 with empty bands above y 10 and below y 30. The probes at y 5 and y
  // 35 lie in those bands.
  const Rendered meet = render_body("<image x='0' y='0' width='40' height='40' href='" + href + "'/>", 40, 40);
  EXPECT_EQ(meet.alpha(10, 5), 0);
  EXPECT_EQ(meet.pixel(10, 15), 0xFFFF0000u);
  EXPECT_EQ(meet.pixel(30, 25), 0xFF0000FFu);
  EXPECT_EQ(meet.alpha(10, 35), 0);
  // Slicing takes the larger scale, 40, so the picture would be 80 x 40 with blue from x 40 on.
  // The canvas is 80 wide so that a missing clip would show up as blue at x 50.
  const Rendered slice = render_body(
      "<image width='40' height='40' preserveAspectRatio='xMinYMin slice' href='" + href + "'/>", 80, 40);
  // Sliced pictures are clipped to the element's box.
  EXPECT_EQ(slice.alpha(50, 20), 0);
  EXPECT_EQ(slice.pixel(39, 20), 0xFFFF0000u);
  EXPECT_EQ(slice.pixel(30, 39), 0xFFFF0000u);
  EXPECT_EQ(slice.result.images, 1);
}

TEST(ImageDrawing, magnified_pictures_keep_hard_pixels) {
  // The scale is 20, so the colours meet exactly at x 20. Columns 19 and 20 touch that edge, and
  // any smoothing would mix red and blue there.
  const Rendered r = render_body("<image width='40' height='20' href='" + two_pixels() + "'/>", 40, 20,
                                 [](SceneRenderer& s) { s.quality = 2; });
  EXPECT_EQ(r.pixel(19, 10), 0xFFFF0000u);
  EXPECT_EQ(r.pixel(20, 10), 0xFF0000FFu);
}

TEST(ImageDrawing, outline_mode_and_unresolved_pictures) {
  const Rendered outline = render_body("<image x='2' y='2' width='16' height='16' href='" + two_pixels() + "'/>", 20,
                                       20, [](SceneRenderer& s) { s.outline_mode = true; });
  // The box runs from 2 to 18, and at x 6 its diagonals pass through y 6 and y 14, so this probe
  // sees the fill alone.
  EXPECT_NEAR(outline.alpha(6, 10), 128, 1);  // translucent grey inside
  EXPECT_GT(outline.alpha(10, 10), 200);      // the diagonals cross at the centre
  // A picture drawn as an outline still counts as an image in the result.
  EXPECT_EQ(outline.result.images, 1);

  Scene scene(parse_svg(
      "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
      "<image width='10' height='10' href='data:text/plain,hello'/></svg>"));
  SceneRenderer renderer(scene);
  ImageRef surface = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20));
  cairo::Context context(cairo_create(surface.get()));
  cairo_t* cr = context.get();
  // The second frame meets the cache entry left by the first and must still report the picture as
  // unresolved.
  for (int frame = 0; frame < 2; ++frame) {
    const RenderResult result = renderer.render(cr, Rect{});
    EXPECT_EQ(result.unresolved_kinds.at("image-unresolved"), 1);
  }
  context.reset();
  // A picture that can't be shown keeps one entry with an empty image, and the second frame adds
  // no other. The size must be certain before begin() is dereferenced below.
  ASSERT_EQ(renderer.texture_cache.size(), 1u);
  EXPECT_FALSE(renderer.texture_cache.begin()->second.image);
}

TEST(ImageDrawing, texture_stats_describe_the_cache) {
  Scene scene(
      parse_svg("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><image width='4' height='4' href='" +
                two_pixels() + "'/></svg>"));
  SceneRenderer renderer(scene);
  // No frame is rendered here: priming alone must fill the cache that the log line then describes.
  renderer.prime_image_textures();
  EXPECT_EQ(renderer.texture_stats_log(), "images=1 textured=0 ~0MB last=2x1");
}

TEST(ImageDrawing, png_data_uri_round_trips) {
  const std::string uri = two_pixels();
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test.
  EXPECT_EQ(uri.rfind("data:image/png;base64,", 0), 0u);
  const std::uint8_t one[4] = {1, 2, 3, 4};
  EXPECT_FALSE(png_data_uri(1, 1, one).empty());
  // A picture with no width gives an empty string instead of a URI, so callers can test for
  // failure with empty().
  EXPECT_TRUE(png_data_uri(0, 1, one).empty());
}

}  // namespace
}  // namespace svgscene

namespace svgscene {
namespace {

TEST(ImageDrawing, svg_pictures_draw_as_documents_parsed_once) {
  // Only the left half of this 2 x 1 document is painted, and its red comes from the style sheet,
  // not from an attribute on the rect.
  const std::string picture =
      "<svg xmlns='http://www.w3.org/2000/svg' width='2' height='1'><style>.r{fill:red}</style>"
      "<rect class='r' width='1' height='1'/></svg>";
  Scene scene(parse_svg("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                        "<image width='20' height='10' href='data:image/svg+xml;base64," +
                        base64_encode(picture) + "'/></svg>"));
  SceneRenderer renderer(scene);
  ImageRef surface = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20));
  cairo::Context context(cairo_create(surface.get()));
  cairo_t* cr = context.get();
  renderer.render(cr, Rect{});
  ASSERT_EQ(renderer.texture_cache.size(), 1u);
  // Holding a shared pointer keeps the first document alive, so a document parsed anew in the
  // second frame could not reuse its address and pass the comparison below.
  const std::shared_ptr<Scene> parsed = renderer.texture_cache.begin()->second.document;
  ASSERT_TRUE(parsed);
  const RenderResult again = renderer.render(cr, Rect{});
  context.reset();
  EXPECT_EQ(renderer.texture_cache.begin()->second.document, parsed);
  EXPECT_EQ(again.images, 1);
  // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
  cairo_surface_flush(surface.get());
  // The stride is in bytes, so the step to row 5 is made on the byte pointer before the cast to
  // 32-bit pixels.
  const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface.get()) +
                                                           5 * cairo_image_surface_get_stride(surface.get()));
  // At scale 10 the red rect covers x 0 to 10, so column 5 is red and column 15 falls in the
  // document's empty half.
  EXPECT_EQ(row[5], 0xFFFF0000u);  // its style sheet applies
  EXPECT_EQ(row[15] >> 24, 0u);
}

// A picture in UTF-16 or a declared single-byte encoding is read as the
// document it holds.
TEST(ImageDrawing, svg_pictures_in_other_encodings_draw) {
  const std::string ascii =
      "<?xml version='1.0' encoding='UTF-16'?><svg xmlns='http://www.w3.org/2000/svg' width='2' height='1'>"
      "<rect width='1' height='1' fill='#0f0'/></svg>";
  // The bytes FF FE are the mark of little-endian UTF-16. Each ASCII character then becomes its
  // own byte followed by a zero byte.
  std::string utf16 = "\xff\xfe";
  for (char c : ascii) {
    utf16 += c;
    utf16 += '\0';
  }
  // The byte E9 is a letter in ISO-8859-1 but not valid UTF-8 on its own. It stands in both the
  // gradient's id and the reference to it, so the rect turns blue only if both are read alike.
  const std::string latin = "<?xml version='1.0' encoding='ISO-8859-1'?><svg xmlns='http://www.w3.org/2000/svg'"
                            " width='2' height='1'><linearGradient id='gr\xe9'><stop stop-color='#00f'/>"
                            "</linearGradient><rect width='1' height='1' fill='url(#gr\xe9)'/></svg>";
  for (const auto& [picture, argb] : {std::pair{utf16, 0xFF00FF00u}, std::pair{latin, 0xFF0000FFu}}) {
    const Rendered r = render_body("<image width='20' height='10' href='data:image/svg+xml;base64," +
                                   base64_encode(picture) + "'/>");
    EXPECT_EQ(r.pixel(5, 5), argb);
    EXPECT_EQ(r.alpha(15, 5), 0);
  }
}

}  // namespace
}  // namespace svgscene
