// Smart-object source readers: the content hash, the decoded-image cache,
// embedded source SVG, the guides layer, SVG sizes and lengths (also under
// a comma-decimal locale).

#include <gtest/gtest.h>

#include <clocale>

#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/smart-object/smart_object_sources.h"
#include "smart_object_test_support.h"
#include "vector-engine/scene/ascii_text.h"

namespace {

using namespace photodoc::smart_object;
using smart_fixtures::bytes_of;

// Zero is reserved for empty input, whether it comes as a null pointer or an empty vector. The
// fixed value for a single letter pins the algorithm, so any change to the hash shows up here.
TEST(SmartObjectSources, content_hash_is_zero_only_for_nothing) {
  EXPECT_EQ(content_hash(nullptr, 0), 0u);
  EXPECT_EQ(content_hash(std::vector<std::uint8_t>{}), 0u);
  EXPECT_EQ(content_hash(bytes_of("a")), 0xaf63dc4c8601ec8cull);
  EXPECT_NE(content_hash(bytes_of("a")), content_hash(bytes_of("b")));
}

TEST(SmartObjectSources, decode_cache_keeps_the_four_latest_and_compares_bytes) {
  std::vector<std::vector<std::uint8_t>> files;
  // The five files differ in width, 3 to 7 pixels, and in blue, 0x30 to 0x34, so each has its own
  // bytes. The shift by 8 leaves the alpha byte at 0xff.
  for (int i = 0; i < 5; ++i) files.push_back(smart_fixtures::make_png(3 + i, 2, 0x102030ff + (i << 8)));
  // The cache is shared by the whole process. Dropping these five by hash makes the decodes below
  // start as misses, and the count taken next allows for images that other tests left behind.
  for (const auto& f : files) forget_decoded(content_hash(f));
  const std::size_t start = decoded_cache_count();
  DecodedImage first;
  for (const auto& f : files) {
    DecodedImage d;
    ASSERT_TRUE(decode_raster(f, "p.png", d, nullptr));
    // The copy shares the decoded surface with the cache, which keeps that surface alive after its
    // entry is evicted.
    if (&f == &files.front()) first = d;
  }
  EXPECT_LE(decoded_cache_count(), kDecodedImageCacheSize);
  EXPECT_GE(decoded_cache_count(), std::min<std::size_t>(kDecodedImageCacheSize, start + 4));
  // The first one was evicted: decoding it again makes a new image, while the
  // record received earlier still holds its pixels.
  DecodedImage again;
  ASSERT_TRUE(decode_raster(files.front(), "p.png", again, nullptr));
  // Comparing addresses is reliable only because the earlier record still holds its surface; had
  // that been freed, the new one could have landed at the same address.
  EXPECT_NE(again.image.get(), first.image.get());
  EXPECT_EQ(cairo_image_surface_get_width(first.image.get()), 3);
  DecodedImage hit;
  ASSERT_TRUE(decode_raster(files.front(), "p.png", hit, nullptr));
  EXPECT_EQ(hit.image.get(), again.image.get());
  const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(hit.image.get()));
  // Cairo stores a pixel as one 32-bit number with alpha on top, so the RGBA value 0x102030ff
  // reads back as 0xff102030. Being opaque, it is not altered by premultiplying.
  EXPECT_EQ(px[0], 0xff102030u);

  std::string error;
  DecodedImage untouched;
  // The odd width is a marker: it must survive both failures below, since a failed decode leaves
  // the caller's record as it was.
  untouched.pixel_width = 77;
  EXPECT_FALSE(decode_raster({}, "divuz.png", untouched, &error));
  EXPECT_EQ(error, "divuz.png: empty file");
  EXPECT_FALSE(decode_raster(bytes_of("not an image at all"), "divuz.png", untouched, &error));
  EXPECT_EQ(error, "divuz.png: not a readable image");
  EXPECT_EQ(untouched.pixel_width, 77);
}

TEST(SmartObjectSources, decode_refuses_sizes_beyond_a_plane_before_allocating) {
  // A PNG whose header declares 30721 × 1 pixels over one pixel of data.
  const std::vector<std::uint8_t> small = smart_fixtures::make_png(1, 1, 0);
  // A PNG opens with an 8-byte signature. The IHDR chunk follows with 4 bytes of length, 4 of
  // type, 13 of data at offsets 16 to 28 and 4 of checksum, so the next chunk starts at 33.
  std::vector<std::uint8_t> png(small.begin(), small.begin() + 8);
  std::uint8_t header[13];
  std::copy(small.begin() + 16, small.begin() + 29, header);
  header[0] = 0;
  header[1] = 0;
  // The width is big-endian, and 0x7801 is 30721, one more than the widest plane.
  header[2] = 0x78;
  header[3] = 0x01;
  // The chunk is written anew instead of being patched in place, because its checksum covers the
  // width. With a stale one the file could be refused as damaged before its size is looked at.
  photodoc::png_put_chunk(png, "IHDR", header, sizeof header);
  png.insert(png.end(), small.begin() + 33, small.end());
  std::string error;
  DecodedImage out;
  EXPECT_FALSE(decode_raster(png, "wide.png", out, &error));
  EXPECT_EQ(error, "wide.png: the image size is out of range");
}

TEST(SmartObjectSources, embedded_source_needs_both_markers_and_clean_base64) {
  std::string out;
  const auto wrap = [](const std::string& body) {
    return bytes_of("%PDF-1.4\n%WEXO-SOURCE-SVG-BEGIN\n" + body + "\n%WEXO-SOURCE-SVG-END\n");
  };
  const std::string svg = "<svg width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\"/></svg>";
  std::string encoded = "PHN2ZyB3aWR0aD0iMTAiIGhlaWdodD0iMTAiPjxyZWN0IHdpZHRoPSIxMCIgaGVpZ2h0PSIxMCIvPjwvc3ZnPg==";
  EXPECT_TRUE(embedded_source_svg(wrap(encoded), out));
  EXPECT_EQ(out, svg);
  std::string broken = encoded;
  // The later position is filled first, so the insertion at 10 does not depend on it. Line breaks,
  // tabs and spaces inside the text must not change the result.
  broken.insert(20, "\r\n");
  broken.insert(10, "\t ");
  EXPECT_TRUE(embedded_source_svg(wrap(broken), out));
  EXPECT_EQ(out, svg);
  // Stray characters outside the alphabet are skipped; Base64 that does
  // not make whole groups is refused.
  broken.insert(4, "*");
  EXPECT_TRUE(embedded_source_svg(wrap(broken), out));
  EXPECT_EQ(out, svg);
  // This removes the Z that follows the star. The 64 source bytes encode to 88 characters, and the
  // 87 that remain no longer divide into groups of four.
  broken.erase(5, 1);
  EXPECT_FALSE(embedded_source_svg(wrap(broken), out));
  // Unlike the image decoder, this reader clears its output on failure; the SVG from the
  // successful call before is gone.
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(embedded_source_svg(bytes_of("%WEXO-SOURCE-SVG-BEGIN PHN2"), out));
  EXPECT_FALSE(embedded_source_svg(wrap(""), out));
}

// The guides group holds another group, so the reader has to count nesting. Stopping at the first
// closing tag would leave the path and a stray closing tag in the text.
TEST(SmartObjectSources, guides_layer_goes_with_its_nested_groups) {
  const std::string svg =
      "<svg><g id=\"art\"><rect/></g><g id=\"wexo_guides_layer\"><g><line/></g><path/></g><circle/></svg>";
  EXPECT_EQ(strip_guides_layer(svg), "<svg><g id=\"art\"><rect/></g><circle/></svg>");
  // The name counts only as the value of a real id attribute. A match on the tail of data-id would
  // delete artwork, so this text must come back unchanged.
  const std::string other = "<svg><g data-id=\"wexo_guides_layer\"/></svg>";
  EXPECT_EQ(strip_guides_layer(other), other);
  EXPECT_EQ(strip_guides_layer("<svg/>"), "<svg/>");
}

TEST(SmartObjectSources, svg_sizes_from_lengths_viewbox_content_or_letter) {
  struct Case {
    const char* svg;
    double w, h;
    bool viewbox;
    double scale, ox, oy;
    svgscene::Rect bounds;
  };
  // In the fourth case a 200 by 100 viewBox fits 400 by 400 at scale 2, the smaller of 2 and 4,
  // and is centred: (400 - 200) / 2 gives the y offset of 100. In the fifth the content spans 10.5
  // to 40.5, widened to whole units 10 to 41, so the width is 31. A percentage width falls back to
  // the viewBox, a negative viewBox is ignored, and an empty drawing gets Letter size.
  const Case cases[] = {
      // User units are CSS pixels: 2in is 192 of them, fitted into 144 points.
      {"<svg width=\"2in\" height=\"1in\"/>", 144, 72, true, 0.75, 0, 0, {0, 0, 192, 96}},
      {"<svg width=\"144\" height=\"72px\"/>", 144, 72, false, 1, 0, 0, {0, 0, 144, 72}},
      {"<svg width=\"50%\" viewBox=\"0 0 200 100\"/>", 200, 100, true, 1, 0, 0, {0, 0, 200, 100}},
      {"<svg width=\"400\" height=\"400\" viewBox=\"0,0,200,100\"/>", 400, 400, true, 2, 0, 100, {0, 0, 200, 100}},
      {"<svg><rect x=\"10.5\" y=\"20\" width=\"30\" height=\"40\"/></svg>", 31, 40, true, 1, 0, 0, {10, 20, 41, 60}},
      {"<svg></svg>", 612, 792, false, 1, 0, 0, {0, 0, 612, 792}},
      {"<svg viewBox=\"0 0 -5 10\" width=\"1e3px\" height=\"1e3 px\"/>", 1000, 1000, false, 1, 0, 0,
       {0, 0, 1000, 1000}},
  };
  for (const Case& c : cases) {
    SvgSource s;
    ASSERT_TRUE(load_svg_source(c.svg, s, nullptr)) << c.svg;
    EXPECT_NEAR(s.width_pt, c.w, 1e-9) << c.svg;
    EXPECT_NEAR(s.height_pt, c.h, 1e-9) << c.svg;
    // The flag can be true without a viewBox in the markup: sizes in inches and sizes taken from
    // the content also set it.
    EXPECT_EQ(s.has_viewbox, c.viewbox) << c.svg;
    EXPECT_DOUBLE_EQ(s.scale, c.scale) << c.svg;
    EXPECT_DOUBLE_EQ(s.offset_x, c.ox) << c.svg;
    EXPECT_DOUBLE_EQ(s.offset_y, c.oy) << c.svg;
    EXPECT_NEAR(s.bounds.x0, c.bounds.x0, 1e-9) << c.svg;
    EXPECT_NEAR(s.bounds.x1, c.bounds.x1, 1e-9) << c.svg;
    EXPECT_NEAR(s.bounds.y1, c.bounds.y1, 1e-9) << c.svg;
  }
  SvgSource none;
  std::string error;
  EXPECT_FALSE(load_svg_source("<html/>", none, &error));
  EXPECT_EQ(error, "no <svg> root element");
  SvgSource titled;
  // The title is read with its entity decoded, its CDATA section unwrapped and the outer white
  // space trimmed.
  ASSERT_TRUE(load_svg_source("<svg><title>\n A &amp; <![CDATA[B]]> </title></svg>", titled, nullptr));
  EXPECT_EQ(titled.title, "A & B");
  EXPECT_EQ(svgscene::trim(" \t\n\v\f\r"), "");
}

TEST(SmartObjectSources, lengths_read_the_same_under_a_comma_locale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // The returned text belongs to the C library and may be overwritten by the next setlocale call,
  // so it is copied before the locale changes.
  const std::string saved = old ? old : "C";
  const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  struct Case {
    const char* text;
    double pt;
  };
  // A result of -1 marks a length with no fixed size: relative units, percentages, negative
  // numbers and text without a number. Pixels and bare numbers count one to one as points, and a
  // pica is 12 points.
  const Case cases[] = {{"1e3px", 1000}, {"10 mm", 72 * 10 / 25.4}, {"1.5in", 108}, {"2.54cm", 72},
                        {"3pc", 36},     {"12.5", 12.5},            {"3em", -1},      {"50%", -1},
                        {"", -1},        {"-4pt", -1},              {"2rem", -1},     {"abc", -1}};
  for (const Case& c : cases) EXPECT_NEAR(svg_length_pt(c.text), c.pt, 1e-9) << c.text;
  SvgSource s;
  // A parser that follows the locale would stop at the dot and read 0.5 as 0, so these fractions
  // show that the viewBox is read independently of it.
  ASSERT_TRUE(load_svg_source("<svg viewBox=\"0.5 0.25 100.5 50.25\"/>", s, nullptr));
  EXPECT_DOUBLE_EQ(s.viewbox_width, 100.5);
  EXPECT_DOUBLE_EQ(s.viewbox_y, 0.25);
  // The locale belongs to the whole process, so it is put back for the tests that run later.
  std::setlocale(LC_ALL, saved.c_str());
  // The skip comes last so that the checks above still count on machines without the German
  // locale.
  if (!comma) GTEST_SKIP() << "de_DE.UTF-8 is not installed; read in the C locale only";
}

}  // namespace
