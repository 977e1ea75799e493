// A PDF page drawn as SVG by poppler on Cairo's SVG surface.
#include <gtest/gtest.h>

#include "SkiaBridge/pdf-import/pdf_page_svg.h"
#include "SkiaBridge/tests/pdf-import/pdf_test_files.h"

namespace skiabridge {

namespace {

// Converts PDF pages to SVG with pdf_page_to_svg and checks the page number used, the size in
// points and the element counts returned beside the markup. Unreadable input must return false and
// fill the error text. The counting is also tested directly, by giving count_svg_elements a small
// handwritten SVG.
TEST(PdfPageSvg, a_page_converts_with_its_size_its_elements_and_text_as_outlines) {
  const std::string pdf = testing::cairo_pdf(400, 300, 3, testing::draw_sample_page);
  struct Case {
    std::int64_t asked, converted;
  };
  // The page asked for is clamped to the file's range: 0 and -4 give page 1, and 9 gives page 3 of
  // 3.
  for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{0, 1}, Case{-4, 1}, Case{9, 3}}) {
    PdfPageSvg page;
    std::string error;
    ASSERT_TRUE(pdf_page_to_svg(pdf, c.asked, &page, &error)) << error;
    EXPECT_EQ(page.page, c.converted) << c.asked;
    EXPECT_EQ(page.pages, 3);
    EXPECT_DOUBLE_EQ(page.width, 400);
    EXPECT_DOUBLE_EQ(page.height, 300);
    EXPECT_EQ(page.svg.rfind("<?xml", 0), 0u);
    EXPECT_GE(page.stats.paths, 3) << "rectangle, disc, curve and the glyph outlines";
    EXPECT_GE(page.stats.uses, 6) << "each glyph of \"Page N\" is a use of its outline";
    EXPECT_EQ(page.stats.texts, 0);
    EXPECT_GE(page.stats.gradients, 1);
    EXPECT_EQ(page.stats.blob_refs, 0);
  }
}

TEST(PdfPageSvg, a_rotated_page_reports_its_turned_size) {
  // The media box is 200 by 100, so a quarter turn either way swaps the sides and a half turn
  // leaves them.
  for (const auto& [rotate, width, height] : {std::tuple{"/Rotate 90", 100.0, 200.0}, std::tuple{"/Rotate -90", 100.0, 200.0},
                                               std::tuple{"/Rotate 180", 200.0, 100.0}, std::tuple{"", 200.0, 100.0}}) {
    const std::string pdf = testing::pdf_of_pages({testing::PdfPage{"1 0 0 rg 10 10 50 30 re f", "", rotate}});
    PdfPageSvg page;
    std::string error;
    ASSERT_TRUE(pdf_page_to_svg(pdf, 1, &page, &error)) << error;
    EXPECT_DOUBLE_EQ(page.width, width) << rotate;
    EXPECT_DOUBLE_EQ(page.height, height) << rotate;
    EXPECT_EQ(page.stats.paths, 1) << rotate;
  }
}

TEST(PdfPageSvg, unreadable_bytes_are_refused_with_a_sentence) {
  const std::string pdf = testing::cairo_pdf(100, 100, 1, testing::draw_sample_page);
  // The first 300 bytes keep a valid header but lose the end of the file, where the
  // cross-reference data stands.
  for (const std::string& bytes : {std::string(), std::string("%PDF-1.4\n%broken"), std::string("plain text"),
                                   pdf.substr(0, 300)}) {
    PdfPageSvg page;
    std::string error;
    EXPECT_FALSE(pdf_page_to_svg(bytes, 1, &page, &error)) << bytes.size();
    EXPECT_FALSE(error.empty());
  }
}

// A tag name must match whole: the path inside clipPath and the one followed by a line break make
// two, while clipPath and pathology add none. Linear and radial gradients share one count.
TEST(PdfPageSvg, elements_are_counted_by_their_start_tags) {
  const PdfPageSvgStats stats = count_svg_elements(
      "<svg><defs><pattern id='p'/><linearGradient/><radialGradient id='r'/><clipPath id='c'><path d=''/></clipPath>"
      "</defs><path\nd=''/><image href='blob:x'/><use href='#g'/><text>t</text><pathology/></svg>");
  EXPECT_EQ(stats.paths, 2);
  EXPECT_EQ(stats.patterns, 1);
  EXPECT_EQ(stats.gradients, 2);
  EXPECT_EQ(stats.clips, 1);
  EXPECT_EQ(stats.images, 1);
  EXPECT_EQ(stats.uses, 1);
  EXPECT_EQ(stats.texts, 1);
  EXPECT_EQ(stats.blob_refs, 1);
}

}  // namespace

}  // namespace skiabridge
